// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the readers of the services' HTTP replies: the speech token, the speech
// synthesis (a JSON refusal instead of audio), the recognition reply and the chat-completions
// reply. The bytes arrive as the body of every reply; nothing may crash, hang or leak, and a
// token or text is only ever returned from a well-formed reply.
#include "services/aip_speech.h"
#include "services/baidu_tts_service.h"
#include "services/deepseek_service.h"

#include <QFile>
#include <QString>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Answers every request with the fuzz input as a JSON body.
class ReplayHttp final : public tessomir::HttpClient {
public:
    QByteArray body;
    tessomir::HttpResponse post(const tessomir::HttpRequest&) override {
        return {200, body, "application/json"};
    }
};

class SilentPlayer final : public tessomir::AudioPlayer {
public:
    tessomir::PlayOutcome play(const QString&, int) override { return tessomir::PlayOutcome::played(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    auto http = std::make_shared<ReplayHttp>();
    http->body = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto clock = [] { return qint64(1'700'000'000); };

    tessomir::BaiduTokenCache tokens(QStringLiteral("api"), QStringLiteral("secret"),
                                     QStringLiteral("http://127.0.0.1:1"), http, clock);
    (void)tokens.get();

    tessomir::BaiduTTSService tts(QStringLiteral("api"), QStringLiteral("secret"), {}, http,
                                  std::make_shared<SilentPlayer>(), [](double) {}, clock);
    if (const auto path = tts.synthesize(QStringLiteral("你好"))) QFile::remove(*path);

    tessomir::AipSpeech speech(QStringLiteral("1"), QStringLiteral("api"), QStringLiteral("secret"), {}, http, clock);
    try {
        (void)speech.asr(QByteArray(64, '\0'), QStringLiteral("wav"), 16000);
    } catch (const std::exception&) {
    }

    // The chat client retries a failed attempt; the sleeper makes the waits free.
    tessomir::DeepSeekService chat(QStringLiteral("sk-fuzz"), http, {}, [](double) {});
    try {
        (void)chat.chat({{QStringLiteral("user"), QStringLiteral("你好")}});
    } catch (const std::exception&) {
    }
    return 0;
}
