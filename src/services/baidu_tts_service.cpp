// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/baidu_tts_service.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/speech_text.h"
#include "core/text.h"
#include "services/cancel_token.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <thread>
#include <cstdint>

namespace tessomir {
namespace {

constexpr int kTokenTimeoutMs = 10000;
constexpr int kSynthesisTimeoutMs = 15000;
constexpr qint64 kDefaultTokenLifeSeconds = 2592000;
constexpr qint64 kTokenRefreshMarginSeconds = 300;
const QByteArray kWavContentType = "audio/wav";
const QByteArray kCallerId = "counseling_app";

// Request paths are appended with their own leading slash, so a base that kept its slash would
// produce a double one.
QString strip_trailing_slash(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

// A new file in the system's temporary directory that outlives this call.
QString write_temporary_wav(const QByteArray& audio) {
    QString path;
    {
        // Gone before the rewrite: on Windows its handle would keep the file from being replaced.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tessomir-tts-XXXXXX.wav"));
        file.setAutoRemove(false);
        if (!file.open()) throw Error(QStringLiteral("无法创建临时文件: %1").arg(file.errorString()));
        path = file.fileName();
    }
    try {
        write_file_atomic(path, audio);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

// The lifetime in seconds, clamped before any conversion: a double of 1e300 or an integer
// near INT64_MAX must neither overflow the cast nor the expiry sum. Ten years is "forever".
qint64 clamp_lifetime(const Json& expires_in) {
    constexpr qint64 kLongest = qint64(10) * 365 * 24 * 3600;
    // Tested first because is_number_integer() is also true for unsigned values: one above
    // INT64_MAX would turn negative in the signed branch and be clamped to 0 instead of the cap.
    if (expires_in.is_number_unsigned()) {
        return qint64(std::min<std::uint64_t>(expires_in.get<std::uint64_t>(), std::uint64_t(kLongest)));
    }
    if (expires_in.is_number_integer()) {
        return std::clamp<qint64>(expires_in.get<qint64>(), 0, kLongest);
    }
    const double seconds = expires_in.get<double>();
    if (!(seconds > 0)) return 0;   // negative, zero or NaN
    // Fractions are cut off, so 3600.7 becomes 3600, while 1e300 meets the cap without ever being
    // cast.
    return seconds >= double(kLongest) ? kLongest : qint64(seconds);
}

}  // namespace

qint64 system_epoch_seconds() { return QDateTime::currentSecsSinceEpoch(); }

BaiduTokenCache::BaiduTokenCache(QString api_key, QString secret_key, QString oauth_base,
                                 std::shared_ptr<HttpClient> http, EpochClock clock)
    : api_key_(std::move(api_key)),
      secret_key_(std::move(secret_key)),
      oauth_base_(strip_trailing_slash(std::move(oauth_base))),
      http_(std::move(http)),
      clock_(std::move(clock)) {}

std::optional<QString> BaiduTokenCache::get() {
    std::lock_guard lock(_lock);
    // The stored expiry already has the refresh margin taken off, so a plain comparison with the
    // clock is enough.
    if (_token_cache.token && clock_() < _token_cache.expire) return _token_cache.token;
    try {
        HttpRequest request;
        request.url = oauth_base_ + QStringLiteral("/oauth/2.0/token?grant_type=client_credentials") +
                      QStringLiteral("&client_id=") + QString::fromLatin1(url_encode(api_key_)) +
                      QStringLiteral("&client_secret=") + QString::fromLatin1(url_encode(secret_key_));
        request.timeout_ms = kTokenTimeoutMs;
        // Read as JSON whatever the status: the service explains refusals in the body.
        const Json reply = parse_json(http_->post(request).body);
        if (!reply.is_object()) throw Error(QStringLiteral("令牌回复不是 JSON 对象"));
        // Leaves the cache as it was, so the next call asks the service again.
        if (!reply.contains("access_token")) return std::nullopt;
        const QString token = json_text(reply["access_token"]);
        qint64 lifetime = kDefaultTokenLifeSeconds;
        if (reply.contains("expires_in")) {
            if (!reply["expires_in"].is_number()) throw Error(QStringLiteral("expires_in 不是数字"));
            lifetime = clamp_lifetime(reply["expires_in"]);
        }
        _token_cache.token = token;
        // With the default lifetime of 2592000 s the token is reused for 2591700 s. A lifetime of
        // 300 s or less gives an expiry that is not in the future, so the token is used for this
        // call and the next get() requests another.
        _token_cache.expire = clock_() + lifetime - kTokenRefreshMarginSeconds;
        return token;
    } catch (const std::exception& e) {
        qCCritical(lcSpeech).noquote()
            << QStringLiteral("获取百度 token 失败: ") +
                   redact(QString::fromUtf8(e.what()), _token_cache.token);
        return std::nullopt;
    }
}

QString BaiduTokenCache::redact(QString text, const std::optional<QString>& token) const {
    const QString mask = QStringLiteral("***");
    auto hide = [&](const QString& secret) {
        // An empty search string matches at every position, so replacing it would scatter the mask
        // through the whole text.
        if (secret.isEmpty()) return;
        text.replace(secret, mask);
        // Also its percent-encoded form, as it appears inside a URL or a form body.
        const QString encoded = QString::fromLatin1(url_encode(secret));
        if (encoded != secret) text.replace(encoded, mask);
    };
    hide(secret_key_);
    hide(api_key_);
    if (token) hide(*token);
    return text;
}

// The token cache and this service share one HTTP client. http is copied into tokens_ first and
// moved into http_ only afterwards; this relies on tokens_ being declared before http_.
BaiduTTSService::BaiduTTSService(QString api_key, QString secret_key, Endpoints endpoints,
                                 std::shared_ptr<HttpClient> http,
                                 std::shared_ptr<AudioPlayer> player, Sleeper sleeper,
                                 EpochClock clock)
    : tokens_(std::move(api_key), std::move(secret_key), endpoints.baidu_oauth, http, std::move(clock)),
      tts_base_(strip_trailing_slash(endpoints.baidu_tts)),
      http_(std::move(http)),
      player_(std::move(player)),
      sleeper_(std::move(sleeper)) {}

std::optional<QString> BaiduTTSService::synthesize(const QString& text, int voice) {
    // Asked for again with each piece: normally this is answered from the cache, and a token that
    // nears its expiry during a long reply is replaced between two pieces.
    const std::optional<QString> token = _get_token();
    if (!token) return std::nullopt;
    try {
        // The form fields in the service's documented order.
        QByteArray body;
        body += "tex=" + url_encode(text);
        body += "&lan=zh";
        body += "&tok=" + url_encode(*token);
        body += "&ctp=1";
        body += "&per=" + QByteArray::number(voice);
        body += "&spd=5&pit=5&vol=5";
        body += "&aue=6";
        body += "&cuid=" + kCallerId;

        HttpRequest request;
        request.url = tts_base_ + QStringLiteral("/text2audio");
        request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}};
        request.body = body;
        request.timeout_ms = kSynthesisTimeoutMs;
        request.max_reply_bytes = kMaxAudioReplyBytes;

        HttpResponse response = http_->post(request);
        // Retries 1, 2 and 3 each pause and post again. If the fourth request also gets 429, retry
        // is 4 and the loop throws before another pause, so at most four requests go out.
        for (int retry = 1; response.status == 429; ++retry) {
            if (retry > kMaxRateLimitRetries)
                throw Error(QStringLiteral("请求过于频繁（HTTP 429），已重试 %1 次").arg(kMaxRateLimitRetries));
            sleeper_(1.0);
            response = http_->post(request);
        }
        // The content type, not the HTTP status, decides whether the body is audio. Anything else
        // is taken as a message from the service and logged, cut to 200 code points.
        if (response.content_type == kWavContentType) return write_temporary_wav(response.body);

        const QString head = text::first_code_points(QString::fromUtf8(response.body), 200);
        qCWarning(lcSpeech).noquote() << QStringLiteral("TTS 返回非音频内容: ") + tokens_.redact(head, token);
        return std::nullopt;
    } catch (const std::exception& e) {
        qCCritical(lcSpeech).noquote()
            << QStringLiteral("语音合成失败: ") + tokens_.redact(QString::fromUtf8(e.what()), token);
        return std::nullopt;
    }
}

bool BaiduTTSService::play_audio(const QString& path, int timeout_seconds) {
    PlayOutcome outcome;
    try {
        // A missing player or a throwing one is folded into a Failed outcome, so the switch below
        // is the single place that logs and picks the result.
        outcome = player_ ? player_->play(path, timeout_seconds)
                          : PlayOutcome::failed(QStringLiteral("没有可用的播放器"));
    } catch (const std::exception& e) {
        outcome = PlayOutcome::failed(QString::fromUtf8(e.what()));
    }
    switch (outcome.kind) {
    case PlayOutcome::Played:
        return true;
    case PlayOutcome::TimedOut:
        qCWarning(lcSpeech).noquote() << QStringLiteral("播放超时（%1秒）").arg(timeout_seconds);
        return false;
    case PlayOutcome::Failed:
        qCCritical(lcSpeech).noquote() << QStringLiteral("播放失败: ") + outcome.error;
        return false;
    }
    return false;
}

void BaiduTTSService::text_to_speech(const QString& text, int voice, const SpeechCallback& callback) {
    auto report = [&](bool ok, const QString& message) {
        if (callback) callback(ok, message);
    };
    const QString cleaned = clean_text(text);
    if (cleaned.isEmpty()) {
        report(false, QStringLiteral("文本为空"));
        return;
    }
    const QStringList pieces = _split_text(cleaned);
    if (pieces.isEmpty()) {
        report(false, QStringLiteral("无有效句子"));
        return;
    }

    // Everything is synthesised before anything is played: a reply is spoken whole or not at all.
    QStringList files;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const std::optional<QString> path = synthesize(pieces[i], voice);
        if (!path) {
            for (const QString& made : files) QFile::remove(made);
            report(false, QStringLiteral("第 %1 句合成失败").arg(i + 1));
            return;
        }
        files << *path;
    }
    for (const QString& path : files) {
        if (job_cancelled()) {  // the program ends: nothing more is played, no file is left
            QFile::remove(path);
            continue;
        }
        const bool played = play_audio(path);
        QFile::remove(path);
        if (!played) qCWarning(lcSpeech).noquote() << QStringLiteral("播放失败: ") + path;
    }
    report(true, QStringLiteral("播放完成"));
}

void BaiduTTSService::speak_pieces(SpeechQueue& queue, int voice, const SpeechCallback& callback) {
    // Synthesis here, playback on a thread of its own: the next piece is synthesised while one
    // plays, so the pieces follow each other without the synthesis time between them.
    SpeechQueue files;   // synthesised, not yet played
    // The playback is cancelled with the job (the program's end), as the synthesis is.
    std::thread playing([&, job = current_cancel_token()] {
        CancelScope scope(job);
        while (const std::optional<QString> path = files.take()) {
            if (job_cancelled()) {  // nothing more is played, no file is left
                QFile::remove(*path);
                continue;
            }
            const bool played = play_audio(*path);
            QFile::remove(*path);
            if (!played) qCWarning(lcSpeech).noquote() << QStringLiteral("播放失败: ") + *path;
            // A failed piece or an aborted reply stops the playback after the piece playing.
            if (queue.aborted()) break;
        }
    });
    int synthesised = 0;
    bool failed = false;
    while (const std::optional<QString> piece = queue.take()) {
        ++synthesised;
        const std::optional<QString> path = synthesize(*piece, voice);
        if (!path) {
            failed = true;
            queue.abort();
            break;
        }
        files.push(*path);
        if (queue.aborted()) break;
    }
    const bool stopped = failed || queue.aborted();
    if (stopped) files.abort();
    files.close();
    playing.join();
    // Files the playback did not reach.
    for (std::optional<QString> left = files.drain_one(); left; left = files.drain_one()) QFile::remove(*left);
    if (failed && callback) callback(false, QStringLiteral("第 %1 句合成失败").arg(synthesised));
    if (!stopped && callback) callback(true, QStringLiteral("播放完成"));
}

QStringList BaiduTTSService::_split_text(const QString& text, int max_length) {
    return split_text(text, max_length);
}

}  // namespace tessomir
