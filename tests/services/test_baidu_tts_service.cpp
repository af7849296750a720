// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/baidu_tts_service.h"
#include "services/cancel_token.h"
#include "services/device_playback.h"

#include "core/speech_text.h"
#include "core/text.h"
#include "support/fake_audio_device.h"
#include "support/fake_baidu_server.h"
#include "support/log_capture.h"
#include "support/platform_traits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tessomir {
namespace {

using test::FakeBaiduServer;
using test::ScriptedReply;
using test::LogCapture;



const QString kApiKey = QStringLiteral("api-key-7f3a");
// The characters +, / and = change under URL encoding, so the plain and encoded forms differ and
// the log tests have to search for both.
const QString kSecret = QStringLiteral("secret-key-91c2+/=");
const QString kToken = QStringLiteral("24.token-5d0e.2592000.abc");

// Plays nothing; records what it was asked to play, whether the file was there, and its bytes.
class FakePlayer : public AudioPlayer {
public:
    // The bytes are copied during play() because the service deletes the file afterwards; the path
    // alone could not be checked later.
    struct Call {
        QString path;
        int timeout;
        QByteArray content;
    };
    // Records the call first, then wakes waiters, runs the hook and hands out the next scripted
    // outcome. A file that cannot be opened is recorded with empty content instead of failing
    // here.
    PlayOutcome play(const QString& path, int timeout_seconds) override {
        std::lock_guard lock(mutex);
        QFile file(path);
        calls.push_back({path, timeout_seconds, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        played.notify_all();
        // Runs with the mutex held, so a hook must not call wait_for_calls() or lock the mutex
        // itself: std::mutex is not recursive and the thread would block on itself.
        if (on_play) on_play();
        // With no script left, a play counts as a success, so tests that do not care about
        // outcomes can leave the queue empty.
        if (outcomes.empty()) return PlayOutcome::played();
        PlayOutcome next = outcomes.front();
        outcomes.pop_front();
        return next;
    }
    // Waits (10 s at most) until n files have been handed to the player.
    bool wait_for_calls(size_t n) {
        std::unique_lock lock(mutex);
        // The predicate is checked before the first wait, so a play that happened earlier is not
        // missed. Returns false if the time runs out.
        return played.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable played;
    // Guarded by the mutex while a job runs; the tests read it directly once the call has returned
    // or the job thread has been joined.
    std::vector<Call> calls;
    std::deque<PlayOutcome> outcomes;
    std::function<void()> on_play;
};

// Fixture that joins the real service to a fake Baidu server, a fake player, a recorded sleep and
// a hand-set clock. The temporary directory is redirected to a private one, so a test can tell
// which audio files the service left behind.
class BaiduTts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_dir.isValid());
        // Saved before the override, because the variable belongs to the whole process and
        // TearDown has to put the old value back for later tests.
        saved_tmpdir = qgetenv(test::temp_dir_variable());
        qputenv(test::temp_dir_variable(), temp_dir.path().toUtf8());
        // Confirms that Qt really follows the variable. Otherwise the service would write
        // elsewhere and the checks for leftover files would pass on an empty directory.
        ASSERT_EQ(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(temp_dir.path()));
    }
    void TearDown() override { qputenv(test::temp_dir_variable(), saved_tmpdir); }

    // Each service starts without a cached token. Its sleep function notes the seconds and returns
    // at once, and its clock reads `now` at every call, so a test can move time forward after
    // construction. Both lambdas hold `this`, so the service must not outlive the fixture.
    std::unique_ptr<BaiduTTSService> make_service() {
        return std::make_unique<BaiduTTSService>(
            kApiKey, kSecret, server.endpoints(), make_curl_http_client(), player,
            [this](double seconds) { sleeps.push_back(seconds); }, [this] { return now; });
    }
    QStringList wav_files_left() const {
        return QDir(temp_dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }
    // Runs text_to_speech and returns the callback's (flag, message).
    std::pair<bool, QString> speak(BaiduTTSService& service, const QString& text, int voice = 4197) {
        // The placeholder makes a callback that never ran show up as a readable mismatch.
        std::pair<bool, QString> result{false, QStringLiteral("<no callback>")};
        // The callback writes to a local by reference, so this helper relies on text_to_speech
        // reporting before it returns.
        service.text_to_speech(text, voice, [&](bool ok, const QString& msg) { result = {ok, msg}; });
        return result;
    }

    QTemporaryDir temp_dir;
    QByteArray saved_tmpdir;
    FakeBaiduServer server;
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::vector<double> sleeps;
    // Moves only when a test changes it, so token expiry does not depend on how long a test takes.
    qint64 now = 1'700'000'000;
};

// Three clauses of 50 characters: each becomes a piece of its own.
QString three_pieces() {
    return QString(50, QChar(0x7532)) + QStringLiteral("。") + QString(50, QChar(0x4E59)) +
           QStringLiteral("。") + QString(50, QChar(0x4E19)) + QStringLiteral("。");
}

TEST_F(BaiduTts, SecondReplyWithinTheTokenLifeSendsNoTokenRequest) {
    server.set_default_token(kToken);
    server.set_default_audio();
    auto service = make_service();
    EXPECT_EQ(speak(*service, QStringLiteral("你好。")), std::make_pair(true, QStringLiteral("播放完成")));
    now += 3600;
    EXPECT_EQ(speak(*service, QStringLiteral("再见。")), std::make_pair(true, QStringLiteral("播放完成")));

    const auto tokens = server.token_requests();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].method, "POST");
    EXPECT_TRUE(tokens[0].body.isEmpty());
    // The keys travel in the query while the body stays empty. Comparing vectors fixes the order
    // of the parameters too.
    const std::vector<std::pair<QByteArray, QByteArray>> expected_query = {
        {"grant_type", "client_credentials"}, {"client_id", kApiKey.toUtf8()}, {"client_secret", kSecret.toUtf8()}};
    EXPECT_EQ(tokens[0].query, expected_query);
    EXPECT_EQ(server.tts_requests().size(), 2u);
}

TEST_F(BaiduTts, TokenIsRenewedThreeHundredSecondsBeforeItRunsOut) {
    // `later` is the time between two syntheses. With a life of 1000 seconds and a margin of 300,
    // the token is still used at 699 and renewed at 1000 - 300 = 700; the last two cases do the
    // same sum from the default of 2592000.
    const struct {
        const char* name;
        std::optional<qint64> expires_in;
        qint64 later;
        size_t token_requests;
    } cases[] = {
        {"just before the margin", 1000, 699, 1},
        {"at the margin", 1000, 700, 2},
        {"default life, just before", std::nullopt, 2592000 - 301, 1},
        {"default life, at the margin", std::nullopt, 2592000 - 300, 2},
    };
    for (const auto& c : cases) {
        // The count below is per case, so old requests are dropped, the clock goes back and a new
        // service starts with no token.
        server.clear_requests();
        server.set_default_token(kToken, c.expires_in);
        server.set_default_audio();
        now = 1'700'000'000;
        auto service = make_service();
        ASSERT_TRUE(service->synthesize(QStringLiteral("一")).has_value()) << c.name;
        now += c.later;
        ASSERT_TRUE(service->synthesize(QStringLiteral("二")).has_value()) << c.name;
        EXPECT_EQ(server.token_requests().size(), c.token_requests) << c.name;
    }
}

// Lifetimes beyond any integer are clamped before conversion (UBSan in the sanitizer build
// catches an overflowing cast or sum), and a huge one still means "valid for a long time".
TEST_F(BaiduTts, HugeOrNegativeTokenLifetimesAreClampedBeforeConversion) {
    const struct {
        const char* expires_in;
        // One year is 31536000 seconds, well past the default life of 2592000, so a count of 1
        // shows that the huge value was kept as a long life and not replaced by the default. The
        // negative and half-second lives lie inside the margin from the start, so the second call
        // asks again.
        size_t token_requests;   // after a second call one year later
    } cases[] = {
        {"1e300", 1},
        {"9223372036854775807", 1},
        {"18446744073709551615", 1},
        {"1.7976931348623157e308", 1},
        {"-9223372036854775808", 2},
        {"-1e300", 2},
        {"0.5", 2},
    };
    for (const auto& c : cases) {
        server.clear_requests();
        // The body is put together as text because values such as 1e300 do not fit the integer
        // that set_default_token takes.
        server.set_default_reply(FakeBaiduServer::kTokenPath,
                                 {200, QByteArray("{\"access_token\": \"") + kToken.toUtf8() + "\", \"expires_in\": " +
                                           c.expires_in + "}"});
        server.set_default_audio();
        now = 1'700'000'000;
        auto service = make_service();
        // Holds for the negative lifetimes too: a token that counts as expired on arrival still
        // serves the piece it was fetched for.
        ASSERT_TRUE(service->synthesize(QStringLiteral("一")).has_value()) << c.expires_in;
        now += 365 * 24 * 3600;
        ASSERT_TRUE(service->synthesize(QStringLiteral("二")).has_value()) << c.expires_in;
        EXPECT_EQ(server.token_requests().size(), c.token_requests) << c.expires_in;
    }
}

TEST_F(BaiduTts, ConcurrentCallersShareOneTokenRequest) {
    server.set_default_reply(FakeBaiduServer::kTokenPath,
                             {200, FakeBaiduServer::token_body(kToken, 2592000), "application/json", 200});
    server.set_default_audio();
    auto service = make_service();
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { ok += service->synthesize(QStringLiteral("并发")).has_value(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 4);
    // Whether a thread arrives during the first fetch or after it, it has to end up with that one
    // token; a check and fetch without common locking could send up to four requests.
    EXPECT_EQ(server.token_requests().size(), 1u);
    // synthesize() leaves its file to the caller, and the threads threw their paths away, so the
    // files are found by listing the directory.
    for (const QString& f : wav_files_left()) QFile::remove(temp_dir.filePath(f));
}

TEST_F(BaiduTts, TokenReplyWithoutAccessTokenFailsThePieceSilently) {
    // A proper JSON object that lacks access_token fails quietly, whereas a body that is not JSON,
    // or not an object, is logged, as the next test shows.
    server.set_default_reply(FakeBaiduServer::kTokenPath,
                             {401, R"({"error":"invalid_client","error_description":"unknown client id"})",
                              "application/json", 0});
    auto service = make_service();
    LogCapture log;
    EXPECT_EQ(speak(*service, QStringLiteral("你好。")), std::make_pair(false, QStringLiteral("第 1 句合成失败")));
    EXPECT_TRUE(log.problems().isEmpty()) << log.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(server.tts_requests().empty());
    EXPECT_TRUE(player->calls.empty());
    // Nothing was cached: the next piece asks again.
    service->synthesize(QStringLiteral("再来"));
    EXPECT_EQ(server.token_requests().size(), 2u);
}

TEST_F(BaiduTts, TokenRequestFailureIsLoggedWithoutTheKeys) {
    const struct {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"not JSON", {500, "<html>upstream error</html>", "text/html", 0}},
        {"JSON but not an object", {200, R"(["a"])", "application/json", 0}},
    };
    for (const auto& c : cases) {
        // One queued reply per case, taken by the single token request that the new service makes.
        server.enqueue(FakeBaiduServer::kTokenPath, c.reply);
        auto service = make_service();
        LogCapture log;
        EXPECT_FALSE(service->synthesize(QStringLiteral("你好")).has_value()) << c.name;
        const QStringList problems = log.problems();
        ASSERT_EQ(problems.size(), 1) << c.name;
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("获取百度 token 失败: "))) << problems[0].toStdString();
    }

    // An unreachable host: the transport error names the URL, which carries both keys.
    Endpoints closed = server.endpoints();
    // Nothing is expected to listen on this port, so the connection fails and the error comes from
    // the transport, not from a reply.
    closed.baidu_oauth = QStringLiteral("http://127.0.0.1:1");
    BaiduTTSService service(kApiKey, kSecret, closed, make_curl_http_client(), player);
    LogCapture log;
    EXPECT_FALSE(service.synthesize(QStringLiteral("你好")).has_value());
    ASSERT_EQ(log.problems().size(), 1);
    const QString line = log.problems()[0];
    EXPECT_TRUE(line.startsWith(QStringLiteral("获取百度 token 失败: "))) << line.toStdString();
    EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
    // In a URL the secret appears encoded, so a search for the plain text alone would miss it.
    EXPECT_FALSE(line.contains(QString::fromLatin1(url_encode(kSecret)))) << line.toStdString();
    EXPECT_FALSE(line.contains(kApiKey)) << line.toStdString();
}

TEST_F(BaiduTts, SynthesisSendsTheFormFieldsInOrder) {
    server.set_default_token(kToken);
    server.reply_audio();
    auto service = make_service();
    // The characters &, =, + and % all have a meaning in a form body; if one were sent unencoded,
    // the decoded "tex" field would come back cut or changed.
    const QString piece = QStringLiteral("你好 & 再见=+%");
    const auto path = service->synthesize(piece, 4195);
    ASSERT_TRUE(path.has_value());
    QFile::remove(*path);

    const auto tts = server.tts_requests();
    ASSERT_EQ(tts.size(), 1u);
    EXPECT_EQ(tts[0].method, "POST");
    EXPECT_TRUE(tts[0].header("Content-Type").value_or("").startsWith("application/x-www-form-urlencoded"));
    // The voice passed to synthesize() ends up in "per". The list is compared as a vector, so a
    // reordered field fails as well as a changed one.
    const std::vector<std::pair<QByteArray, QByteArray>> expected = {
        {"tex", piece.toUtf8()}, {"lan", "zh"}, {"tok", kToken.toUtf8()}, {"ctp", "1"},
        {"per", "4195"},         {"spd", "5"},  {"pit", "5"},             {"vol", "5"},
        {"aue", "6"},            {"cuid", "counseling_app"}};
    EXPECT_EQ(FakeBaiduServer::form_fields(tts[0].body), expected);
}

TEST_F(BaiduTts, WritesTheAudioToATemporaryWavFile) {
    server.set_default_token(kToken);
    // The extra bytes after the sample show that the reply is written through unchanged and not
    // cut to what a WAV reader would accept.
    const QByteArray audio = FakeBaiduServer::sample_wav() + "tail";
    server.reply_audio(audio);
    auto service = make_service();
    const auto path = service->synthesize(QStringLiteral("你好"));
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(temp_dir.path()).absoluteFilePath());
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), audio);
    // Closed before removal, because Windows refuses to delete a file that is still open.
    file.close();
    QFile::remove(*path);
}

TEST_F(BaiduTts, RateLimitIsRetriedOneSecondApartUpToThreeTimes) {
    server.set_default_token(kToken);
    server.reply_tts(429, R"({"err_msg":"qps"})", "application/json");
    server.reply_audio();
    auto service = make_service();
    EXPECT_EQ(speak(*service, QStringLiteral("你好。")), std::make_pair(true, QStringLiteral("播放完成")));
    EXPECT_EQ(server.tts_requests().size(), 2u);
    EXPECT_EQ(sleeps, std::vector<double>{1.0});
    const auto tts = server.tts_requests();
    // The retry repeats the same form, token included.
    EXPECT_EQ(tts[0].body, tts[1].body);

    // Still 429 after the third retry: the piece fails like any other synthesis failure.
    server.clear_requests();
    sleeps.clear();
    // Set as the default so that every attempt meets 429, the retries included.
    server.set_default_reply(FakeBaiduServer::kTtsPath, {429, R"({"err_msg":"qps"})", "application/json", 0});
    LogCapture log;
    EXPECT_EQ(speak(*service, QStringLiteral("你好。")), std::make_pair(false, QStringLiteral("第 1 句合成失败")));
    // One first attempt and three retries make four requests with three waits between them; no
    // wait follows the last failure.
    EXPECT_EQ(server.tts_requests().size(), 4u);
    EXPECT_EQ(sleeps, (std::vector<double>{1.0, 1.0, 1.0}));
    ASSERT_EQ(log.count(QtCriticalMsg), 1);
    EXPECT_TRUE(log.lines(QtCriticalMsg)[0].startsWith(QStringLiteral("语音合成失败: ")));
}

TEST_F(BaiduTts, OnlyExactlyAudioWavCountsAsAudio) {
    server.set_default_token(kToken);
    // 150 Chinese characters and 100 letters take 150 * 3 + 100 = 550 bytes in UTF-8. The logged
    // part is 200 characters, that is 150 Chinese and 50 letters; a cut at 200 bytes would stop
    // after 66 characters, inside the next one.
    const QString body = QString(150, QChar(0x9519)) + QString(100, QLatin1Char('x'));  // 250 characters
    const QByteArray types[] = {"application/json", "audio/x-wav", "audio/wav; charset=binary", "text/plain"};
    auto service = make_service();
    for (const QByteArray& type : types) {
        // The status is 200 each time, so the content type alone decides.
        server.reply_tts(200, body.toUtf8(), type);
        LogCapture log;
        EXPECT_FALSE(service->synthesize(QStringLiteral("你好")).has_value()) << type.constData();
        EXPECT_EQ(log.lines(QtWarningMsg),
                  QStringList{QStringLiteral("TTS 返回非音频内容: ") + text::first_code_points(body, 200)})
            << type.constData();
        EXPECT_EQ(log.count(QtCriticalMsg), 0);
    }
    EXPECT_TRUE(wav_files_left().isEmpty());
}

TEST_F(BaiduTts, SecondOfThreePiecesFailingPlaysNothingAndRemovesTheFirstFile) {
    server.set_default_token(kToken);
    server.reply_audio();
    server.reply_tts(500, R"({"err_no":502,"err_msg":"internal"})", "application/json");
    server.reply_audio();
    auto service = make_service();
    EXPECT_EQ(speak(*service, three_pieces()), std::make_pair(false, QStringLiteral("第 2 句合成失败")));
    EXPECT_EQ(server.tts_requests().size(), 2u);  // the third piece is never asked for
    // The first piece was ready, yet nothing played: text_to_speech makes every piece before it
    // plays one, so a failure cannot stop the speech halfway. speak_pieces works differently and
    // plays while text is still coming.
    EXPECT_TRUE(player->calls.empty());
    EXPECT_TRUE(wav_files_left().isEmpty()) << wav_files_left().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BaiduTts, PlaysAllPiecesInOrderAndLeavesNoFileEvenAfterATimeOut) {
    server.set_default_token(kToken);
    // A different last byte per piece lets the player's record prove the order.
    const QByteArray first = FakeBaiduServer::sample_wav() + "1";
    const QByteArray second = FakeBaiduServer::sample_wav() + "2";
    const QByteArray third = FakeBaiduServer::sample_wav() + "3";
    server.reply_audio(first);
    server.reply_audio(second);
    server.reply_audio(third);
    // Playback trouble does not fail the job: after a time-out and a device error the third piece
    // is still played and the callback reports success.
    player->outcomes = {PlayOutcome::timed_out(), PlayOutcome::failed(QStringLiteral("设备忙")),
                        PlayOutcome::played()};
    auto service = make_service();
    LogCapture log;
    EXPECT_EQ(speak(*service, three_pieces()), std::make_pair(true, QStringLiteral("播放完成")));

    ASSERT_EQ(player->calls.size(), 3u);
    EXPECT_EQ(player->calls[0].content, first);
    EXPECT_EQ(player->calls[1].content, second);
    EXPECT_EQ(player->calls[2].content, third);
    for (const auto& call : player->calls) EXPECT_EQ(call.timeout, 30);
    EXPECT_TRUE(wav_files_left().isEmpty()) << wav_files_left().join(QLatin1Char(' ')).toStdString();

    // A time-out gives a warning of its own plus one with the path; a device error gives a
    // critical line plus a warning with the path. That makes three warnings and one critical line.
    // The file names are known only at run time, so they are taken from the player's record.
    EXPECT_EQ(log.lines(QtWarningMsg),
              (QStringList{QStringLiteral("播放超时（30秒）"), QStringLiteral("播放失败: ") + player->calls[0].path,
                           QStringLiteral("播放失败: ") + player->calls[1].path}));
    EXPECT_EQ(log.lines(QtCriticalMsg), QStringList{QStringLiteral("播放失败: 设备忙")});
}

TEST_F(BaiduTts, AtTheProgramsEndTheRestOfTheReplyIsNotPlayedAndNoFileIsLeft) {
    server.set_default_token(kToken);
    for (int i = 0; i < 3; ++i) server.reply_audio(FakeBaiduServer::sample_wav());
    auto token = std::make_shared<CancelToken>();
    player->on_play = [&] { token->cancel(); };  // the window closes during the first piece
    auto service = make_service();
    {
        // Covers just the call, so the token applies to this job and is gone again before the
        // checks.
        CancelScope scope(token);
        speak(*service, three_pieces());
    }
    // The first play ends normally and the cancel is noticed before the second. By then the later
    // files exist already, so they have to be removed without having been played.
    EXPECT_EQ(player->calls.size(), 1u);
    EXPECT_TRUE(wav_files_left().isEmpty()) << wav_files_left().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BaiduTts, TextWithNothingToSayReportsWhy) {
    server.set_default_token(kToken);
    server.set_default_audio();
    // A stage direction or blanks leave no text at all, while bare punctuation is text that yields
    // no piece, hence the two messages.
    const struct {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("（沉默片刻）"), QStringLiteral("文本为空")},
        {QStringLiteral("   "), QStringLiteral("文本为空")},
        {QStringLiteral("。！？；，、："), QStringLiteral("无有效句子")},
    };
    auto service = make_service();
    for (const auto& c : cases) EXPECT_EQ(speak(*service, c.text), std::make_pair(false, c.message));
    // Not even a token is fetched, so the text is judged before any network use.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(player->calls.empty());
}

TEST_F(BaiduTts, StageDirectionIsNotSpoken) {
    server.set_default_token(kToken);
    server.set_default_audio();
    auto service = make_service();
    speak(*service, QStringLiteral("（温和地看着你）听起来你最近很累。"));
    const auto tts = server.tts_requests();
    ASSERT_EQ(tts.size(), 1u);
    // front() is the "tex" field, as it is sent first. The closing full stop is dropped along with
    // the bracketed direction.
    EXPECT_EQ(FakeBaiduServer::form_fields(tts[0].body).front().second, QStringLiteral("听起来你最近很累").toUtf8());
}

TEST_F(BaiduTts, NoLogLineCarriesTheSecretKeyOrTheToken) {
    // A misbehaving service that echoes the token in an error body.
    server.set_default_token(kToken);
    server.reply_tts(200, (QStringLiteral("bad request, tok=") + kToken).toUtf8(), "text/plain");
    // The second echo carries the token in encoded form and the secret in plain, so hiding just
    // the plain token would not be enough.
    server.reply_tts(200, (QStringLiteral("tok=") + QString::fromLatin1(url_encode(kToken)) + QStringLiteral(" secret=") + kSecret).toUtf8(),
                     "text/plain");
    auto service = make_service();
    LogCapture log;
    speak(*service, QStringLiteral("一。"));
    speak(*service, QStringLiteral("二。"));
    // Checked first, since the loop below would also pass if nothing had been logged.
    ASSERT_EQ(log.count(QtWarningMsg), 2);  // the two non-audio lines
    for (const auto& line : log.all()) {
        EXPECT_FALSE(line.text.contains(kToken)) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(QString::fromLatin1(url_encode(kToken)))) << line.text.toStdString();
        EXPECT_FALSE(line.text.contains(kSecret)) << line.text.toStdString();
    }
}


// The "tex" field of every synthesis request, in order.
QStringList synthesised_texts(const FakeBaiduServer& server) {
    // Covers everything since the last clear_requests(), so a test that compares two runs has to
    // clear in between.
    QStringList out;
    for (const auto& r : server.tts_requests()) {
        for (const auto& [name, value] : FakeBaiduServer::form_fields(r.body))
            if (name == "tex") out << QString::fromUtf8(value);
    }
    return out;
}

TEST_F(BaiduTts, AStreamedReplyIsSynthesisedPieceByPieceExactlyAsTheWholeReply) {
    server.set_default_token(kToken);
    server.set_default_audio();
    const QString reply = QStringLiteral("（点头）我明白。") + three_pieces() + QStringLiteral("你愿意多说一点吗？");
    auto whole = make_service();
    ASSERT_EQ(speak(*whole, reply), std::make_pair(true, QStringLiteral("播放完成")));
    const QStringList expected = synthesised_texts(server);
    // Ties the baseline to the splitter, so the streamed run is measured against the real split
    // and not merely against another run.
    ASSERT_EQ(expected, BaiduTTSService::_split_text(clean_text(reply)));
    const auto whole_plays = player->calls.size();
    server.clear_requests();

    // The pieces are fed as they become final, three characters at a time, while the job runs.
    auto streamed = make_service();
    // Declared before the thread and used by it through a reference, so it has to live until the
    // join.
    SpeechQueue queue;
    std::pair<bool, QString> result{false, QStringLiteral("<no callback>")};
    std::thread job([&] { streamed->speak_pieces(queue, 4197, [&](bool ok, const QString& m) { result = {ok, m}; }); });
    IncrementalSplit split;
    // Steps of three cut across the text's structure: the first is （点头 and the closing bracket
    // arrives with the second, so the splitter must hold back an unfinished direction. mid()
    // shortens the last step at the end of the text.
    for (qsizetype at = 0; at < reply.size(); at += 3)
        for (const QString& piece : split.append(reply.mid(at, 3))) queue.push(piece);
    // finish() gives out what was held back, and close() then tells the job that no more will
    // come; without it the job would go on waiting and join() would hang.
    for (const QString& piece : split.finish()) queue.push(piece);
    queue.close();
    job.join();

    EXPECT_EQ(result, std::make_pair(true, QStringLiteral("播放完成")));
    EXPECT_EQ(synthesised_texts(server), expected);
    ASSERT_EQ(player->calls.size(), whole_plays * 2);
    // Both services share one player, so the streamed plays follow the first run's in the record,
    // starting at index whole_plays.
    for (size_t i = 0; i < whole_plays; ++i) EXPECT_EQ(player->calls[whole_plays + i].content, player->calls[i].content);
    EXPECT_TRUE(wav_files_left().isEmpty());
}

TEST_F(BaiduTts, TheFirstPieceIsPlayedBeforeTheReplyHasEnded) {
    server.set_default_token(kToken);
    server.set_default_audio();
    auto service = make_service();
    SpeechQueue queue;
    std::thread job([&] { service->speak_pieces(queue, 4197); });
    queue.push(QStringLiteral("第一句"));
    // Played while the queue is still open: the rest of the reply has not come yet.
    EXPECT_TRUE(player->wait_for_calls(1));
    queue.push(QStringLiteral("第二句"));
    queue.close();
    job.join();
    EXPECT_EQ(player->calls.size(), 2u);
}

TEST_F(BaiduTts, AStreamedPieceThatFailsEndsTheSpeechAndLeavesNoFile) {
    server.set_default_token(kToken);
    server.reply_audio();
    server.reply_tts(500, "busy", "text/plain");
    auto service = make_service();
    SpeechQueue queue;
    queue.push(QStringLiteral("一"));
    queue.push(QStringLiteral("二"));
    queue.push(QStringLiteral("三"));
    // The queue is filled and closed in advance, so speak_pieces can run on the test's own thread
    // without waiting for input.
    queue.close();
    std::pair<bool, QString> result;
    service->speak_pieces(queue, 4197, [&](bool ok, const QString& m) { result = {ok, m}; });
    // Pieces are counted from 1 in the order they were queued, as in text_to_speech. The third is
    // not requested.
    EXPECT_EQ(result, std::make_pair(false, QStringLiteral("第 2 句合成失败")));
    EXPECT_EQ(server.tts_requests().size(), 2u);
    EXPECT_TRUE(wav_files_left().isEmpty());
}

TEST_F(BaiduTts, AnAbortedStreamStopsWithoutAReport) {
    server.set_default_token(kToken);
    server.set_default_audio();
    auto service = make_service();
    SpeechQueue queue;
    bool reported = false;
    std::thread job([&] { service->speak_pieces(queue, 4197, [&](bool, const QString&) { reported = true; }); });
    // May come before or after the job starts to wait; the outcome must be the same. Where close()
    // lets the job finish and report, abort() ends it with no callback.
    queue.abort();
    job.join();
    // A plain bool is enough, because join() orders the job's write before this read.
    EXPECT_FALSE(reported);
    EXPECT_TRUE(server.tts_requests().empty());
}

// The program ends while a streamed reply waits on a sound server that stopped answering: its
// playback, on a thread of the job's own, is cancelled with the job, and no file is left.
TEST_F(BaiduTts, AStreamedReplyOnAFrozenSoundServerEndsWithTheJob) {
    server.set_default_token(kToken);
    server.set_default_audio();
    auto sound = std::make_shared<test::FakeSoundServer>();
    // Set before the job starts, so the first attempt to open the device is the one that hangs.
    sound->freeze_open = true;
    auto frozen = std::make_shared<DevicePlayer>(test::fake_audio_device(sound),
                                                 std::make_shared<test::ManualDeviceClock>(0, sound));
    BaiduTTSService service(kApiKey, kSecret, server.endpoints(), make_curl_http_client(), frozen, [](double) {},
                            [this] { return now; });
    SpeechQueue queue;
    queue.push(QStringLiteral("第一句"));
    queue.push(QStringLiteral("第二句"));
    queue.close();
    auto token = std::make_shared<CancelToken>();
    std::thread job([&] {
        CancelScope scope(token);
        service.speak_pieces(queue, 4197);
    });
    // Cancelling earlier could stop the job before it reached the device, and the test would pass
    // without touching the frozen case.
    sound->wait_frozen();
    token->cancel();
    // Has to return while the sound server is still frozen; the thaw comes afterwards, so a job
    // that waited for the device would hang here.
    job.join();
    EXPECT_TRUE(wav_files_left().isEmpty()) << wav_files_left().join(QLatin1Char(' ')).toStdString();
    // Releases the playback left behind in the frozen open, then waits for it to close so that it
    // does not run on into the next test.
    sound->thaw();
    sound->wait_closed(1);
}

}  // namespace
}  // namespace tessomir
