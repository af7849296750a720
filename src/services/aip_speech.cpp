// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/aip_speech.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"

namespace tessomir {
namespace {

// Sends a recording to Baidu's speech recognition as one JSON POST and returns the parsed reply.
// Each call asks the token cache first and stops there if it has no token. Errors from the request
// or the parsing are rethrown with their text redacted.
constexpr int kRecognitionTimeoutMs = 60000;
const char* const kCallerId = "counseling_app";

}  // namespace

// Members are initialised in declaration order, so tokens_ receives http before http_ moves it
// away. Declaring http_ ahead of tokens_ would hand the cache an empty pointer.
AipSpeech::AipSpeech(QString app_id, QString api_key, QString secret_key, Endpoints endpoints,
                     std::shared_ptr<HttpClient> http, EpochClock clock)
    : app_id_(std::move(app_id)),
      tokens_(std::move(api_key), std::move(secret_key), endpoints.baidu_oauth, http, std::move(clock)),
      asr_base_(endpoints.baidu_asr),
      http_(std::move(http)) {
    while (asr_base_.endsWith(QLatin1Char('/'))) asr_base_.chop(1);
}

Json AipSpeech::asr(const QByteArray& speech, const QString& format, int rate, const Json& options) {
    const std::optional<QString> token = tokens_.get();
    if (!token) throw Error(QStringLiteral("无法获取百度访问令牌"));

    Json request = Json::object();
    request["format"] = to_std(format);
    request["rate"] = rate;
    request["channel"] = 1;
    request["cuid"] = kCallerId;
    request["token"] = to_std(*token);
    // Merged after the defaults, so an option with the same key replaces the value set above.
    if (options.is_object())
        for (const auto& [key, value] : options.items()) request[key] = value;
    // Set after the options, so these two always describe the actual recording. "len" counts the
    // raw bytes, not the longer Base64 text: 3 bytes give 4 characters but a "len" of 3.
    request["speech"] = speech.toBase64().toStdString();
    request["len"] = speech.size();

    HttpRequest http_request;
    http_request.url = asr_base_ + QStringLiteral("/server_api");
    http_request.headers = {{"Content-Type", "application/json"}};
    http_request.body = QByteArray::fromStdString(dump_line(request));
    http_request.timeout_ms = kRecognitionTimeoutMs;
    try {
        const Json reply = parse_json(http_->post(http_request).body);
        if (!reply.is_object()) throw Error(QStringLiteral("识别服务的回复不是 JSON 对象"));
        return reply;
    } catch (const std::exception& e) {
        // The text reaches the transcript ("语音识别错误: {e}"): no key or token in it.
        throw Error(tokens_.redact(QString::fromUtf8(e.what()), token));
    }
}

}  // namespace tessomir
