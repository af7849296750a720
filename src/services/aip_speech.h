// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our own client of Baidu's speech-recognition service: a token from the OAuth endpoint (the
// same cache as the speech synthesis), then the recording as the service's JSON request.
#include "core/app_config.h"
#include "core/json_fwd.h"
#include "services/baidu_tts_service.h"
#include "services/http_client.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tessomir {

class AipSpeech {
public:
    AipSpeech(QString app_id, QString api_key, QString secret_key, Endpoints endpoints = {},
              std::shared_ptr<HttpClient> http = make_curl_http_client(),
              EpochClock clock = system_epoch_seconds);

    // Sends the whole recording (format e.g. "wav", sample rate) with the options (e.g.
    // {"dev_pid": 1537}) and returns the service's reply mapping: "err_no" 0 on success,
    // "result" the candidate texts. Throws Error when no token is to be had, the request
    // fails or the reply is not a JSON object. Safe to call from any thread.
    Json asr(const QByteArray& speech, const QString& format, int rate, const Json& options = Json::object());

    const QString& app_id() const { return app_id_; }

private:
    QString app_id_;
    BaiduTokenCache tokens_;
    QString asr_base_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace tessomir
