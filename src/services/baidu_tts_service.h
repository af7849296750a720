// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spoken replies through Baidu's REST text-to-speech service: clean the text, cut it into
// pieces, synthesise every piece into a temporary WAV file, then play them in order.
// Also the OAuth access-token cache that the speech-recognition client shares.
#include "core/app_config.h"
#include "services/audio_player.h"
#include "services/deepseek_service.h"  // Sleeper, real_sleep
#include "services/http_client.h"
#include "services/speech_queue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tessomir {

// Seconds since the epoch; tests pass a virtual clock.
using EpochClock = std::function<qint64()>;
qint64 system_epoch_seconds();

// The access token of one API key pair, cached until 300 s before it runs out. The lock is
// held across the token request, so concurrent callers wait for one request instead of
// making several.
class BaiduTokenCache {
public:
    BaiduTokenCache(QString api_key, QString secret_key, QString oauth_base,
                    std::shared_ptr<HttpClient> http, EpochClock clock = system_epoch_seconds);

    // The cached token while it is valid, else a fresh one; nullopt when the reply carries
    // none (not logged) or the request failed (error "获取百度 token 失败: {e}").
    std::optional<QString> get();

    // The text with both keys and the given token masked; every log line goes through it.
    QString redact(QString text, const std::optional<QString>& token = std::nullopt) const;

private:
    struct TokenCache {
        std::optional<QString> token;
        qint64 expire = 0;
    };

    QString api_key_;
    QString secret_key_;
    QString oauth_base_;
    std::shared_ptr<HttpClient> http_;
    EpochClock clock_;
    std::mutex _lock;
    TokenCache _token_cache;
};

// Called with (success, message) at the end of text_to_speech.
using SpeechCallback = std::function<void(bool ok, const QString& message)>;

class BaiduTTSService {
public:
    // At most this many further requests after status 429, one second apart.
    static constexpr int kMaxRateLimitRetries = 3;
    static constexpr int kDefaultPlayTimeoutSeconds = 30;

    BaiduTTSService(QString api_key, QString secret_key, Endpoints endpoints = {},
                    std::shared_ptr<HttpClient> http = make_curl_http_client(),
                    std::shared_ptr<AudioPlayer> player = make_audio_player(),
                    Sleeper sleeper = real_sleep, EpochClock clock = system_epoch_seconds);

    // Path of a new temporary ".wav" file holding the piece, or nullopt on failure (logged).
    std::optional<QString> synthesize(const QString& text, int voice = 0);
    // Plays one file to its end; false on failure or time-out (logged).
    bool play_audio(const QString& path, int timeout_seconds = kDefaultPlayTimeoutSeconds);
    // The whole reply: clean, cut, synthesise every piece, then play them; every temporary
    // file is deleted. Runs on the calling thread; the callback gets the outcome.
    void text_to_speech(const QString& text, int voice = 0, const SpeechCallback& callback = {});

    // A reply still being written: its pieces (already cleaned and cut, see IncrementalSplit)
    // are synthesised as they come and played in order on a thread of its own, the next ones
    // synthesised while one plays and the text still arrives. A piece that fails to synthesise ends the speech ("第 {n} 句合成失败"),
    // its unplayed files deleted; an aborted queue stops after the piece playing. Runs on the
    // calling thread until the queue is closed and played, or aborted.
    void speak_pieces(SpeechQueue& queue, int voice = 0, const SpeechCallback& callback = {});

    static QStringList _split_text(const QString& text, int max_length = 80);

private:
    std::optional<QString> _get_token() { return tokens_.get(); }

    BaiduTokenCache tokens_;
    QString tts_base_;
    std::shared_ptr<HttpClient> http_;
    std::shared_ptr<AudioPlayer> player_;
    Sleeper sleeper_;
};

}  // namespace tessomir
