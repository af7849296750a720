// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_baidu_server.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "core/wav.h"

#include <QList>

namespace tessomir::test {

// Turns token, synthesis and recognition replies into scripted HTTP replies, told apart by path
// alone because all hosts share one base URL. The reply methods queue an answer for one request;
// the set_default methods store what a path sends whenever its queue is empty. JSON is serialised
// when the reply is scripted, so a later change to the caller's Json has no effect.
Endpoints FakeBaiduServer::endpoints() const {
    Endpoints e;
    e.baidu_oauth = base_url();
    e.baidu_tts = base_url();
    e.baidu_asr = base_url();
    return e;
}

QByteArray FakeBaiduServer::token_body(const QString& token, std::optional<qint64> expires_in) {
    Json body = Json::object();
    body["access_token"] = to_std(token);
    // Tests the optional, not the number, so an expires_in of 0 is still written.
    if (expires_in) body["expires_in"] = *expires_in;
    body["scope"] = "audio_tts_post";
    return QByteArray::fromStdString(dump_line(body));
}

void FakeBaiduServer::reply_token(const QString& token, std::optional<qint64> expires_in) {
    enqueue(kTokenPath, {200, token_body(token, expires_in), "application/json", 0});
}

void FakeBaiduServer::set_default_token(const QString& token, std::optional<qint64> expires_in) {
    set_default_reply(kTokenPath, {200, token_body(token, expires_in), "application/json", 0});
}

void FakeBaiduServer::reply_audio(const QByteArray& wav) { enqueue(kTtsPath, {200, wav, "audio/wav", 0}); }

void FakeBaiduServer::set_default_audio(const QByteArray& wav) {
    set_default_reply(kTtsPath, {200, wav, "audio/wav", 0});
}

void FakeBaiduServer::reply_tts(int status, const QByteArray& body, const QByteArray& content_type) {
    enqueue(kTtsPath, {status, body, content_type, 0});
}

void FakeBaiduServer::reply_asr(const Json& reply) {
    enqueue(kAsrPath, {200, QByteArray::fromStdString(dump_line(reply)), "application/json", 0});
}

void FakeBaiduServer::set_default_asr(const Json& reply) {
    set_default_reply(kAsrPath, {200, QByteArray::fromStdString(dump_line(reply)), "application/json", 0});
}

std::vector<std::pair<QByteArray, QByteArray>> FakeBaiduServer::form_fields(const QByteArray& body) {
    auto decode = [](QByteArray raw) {
        // Must run before percent-decoding, so that an encoded plus survives: "a%2Bb+c" becomes
        // "a+b c".
        raw.replace('+', ' ');
        return QByteArray::fromPercentEncoding(raw);
    };
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty()) continue;
        // Splitting precedes decoding and stops at the first '=', so "k=a=b%26" gives "k" and
        // "a=b&".
        const qsizetype eq = part.indexOf('=');
        out.emplace_back(decode(part.left(eq)), eq < 0 ? QByteArray() : decode(part.mid(eq + 1)));
    }
    return out;
}

// 3200 bytes are 1600 two-byte samples, which last 0.1 s at 16000 Hz.
QByteArray FakeBaiduServer::sample_wav() { return make_wav(QByteArray(3200, '\0')); }

}  // namespace tessomir::test
