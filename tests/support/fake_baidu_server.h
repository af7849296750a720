// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Baidu's OAuth, text-to-speech and speech-recognition endpoints on loopback, all three on one
// FakeHttpServer. Point every Baidu host of Endpoints at it with endpoints().
#include "fake_http_server.h"

#include "core/app_config.h"
#include "core/json_fwd.h"

#include <optional>

namespace tessomir::test {

class FakeBaiduServer : public FakeHttpServer {
public:
    static constexpr const char* kTokenPath = "/oauth/2.0/token";
    static constexpr const char* kTtsPath = "/text2audio";
    static constexpr const char* kAsrPath = "/server_api";

    // Endpoints whose three Baidu hosts are this server.
    Endpoints endpoints() const;

    // A token reply; expires_in nullopt leaves the member out.
    void reply_token(const QString& token, std::optional<qint64> expires_in = 2592000);
    void set_default_token(const QString& token, std::optional<qint64> expires_in = 2592000);
    static QByteArray token_body(const QString& token, std::optional<qint64> expires_in);

    // A synthesis reply of "audio/wav" (a short valid WAV file unless given).
    void reply_audio(const QByteArray& wav = sample_wav());
    void set_default_audio(const QByteArray& wav = sample_wav());
    // Any other synthesis reply.
    void reply_tts(int status, const QByteArray& body, const QByteArray& content_type);

    void reply_asr(const Json& reply);
    void set_default_asr(const Json& reply);

    std::vector<RecordedRequest> token_requests() const { return requests_to(kTokenPath); }
    std::vector<RecordedRequest> tts_requests() const { return requests_to(kTtsPath); }
    std::vector<RecordedRequest> asr_requests() const { return requests_to(kAsrPath); }

    // The name=value pairs of a form body, percent-decoded, in order.
    static std::vector<std::pair<QByteArray, QByteArray>> form_fields(const QByteArray& body);
    // 0.1 s of silence, 16-bit mono 16000 Hz.
    static QByteArray sample_wav();
};

}  // namespace tessomir::test
