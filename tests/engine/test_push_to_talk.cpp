// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/json.h"
#include "engine/push_to_talk.h"

#include "core/wav.h"
#include "services/device_capture.h"
#include "support/fake_audio_device.h"
#include "support/fake_baidu_server.h"
#include "support/eventually.h"
#include "support/manual_scheduler.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

namespace tessomir {
namespace {

using test::ManualScheduler;

// One text of a host call: the tables below spell theirs as UTF-8 literals, the host passes QStrings.
struct CallText {
    // Lets {} in a table row stand for an argument the call does not have; it compares as empty
    // text.
    CallText() = default;
    // Left implicit so that a plain literal converts by itself. The tables hold Chinese text,
    // hence the UTF-8 decoding.
    CallText(const char* utf8) : text(QString::fromUtf8(utf8)) {}
    CallText(QString s) : text(std::move(s)) {}
    QString text;
};

// One recorded call: its kind, then up to two arguments, with unused ones left empty.
struct HostCall {
    // Each parameter is a CallText, so one row can mix literals, QStrings and {}.
    HostCall(CallText what_, CallText a_, CallText b_)
        : what(std::move(what_.text)), a(std::move(a_.text)), b(std::move(b_.text)) {}
    QString what;
    QString a;
    QString b;
    // Memberwise equality lets whole vectors of calls be compared, which checks their order and
    // number as well as their texts.
    bool operator==(const HostCall&) const = default;
};
// GoogleTest finds this operator when a comparison fails and prints readable calls in place of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const HostCall& c) {
    return os << c.what.toStdString() << "(" << c.a.toStdString() << ", " << c.b.toStdString() << ")";
}

// Writes every visible effect into one list, so a test can check the order between different
// kinds, such as the button going idle before the text is sent. The query has_chat_client leaves
// no entry.
class FakeHost : public PushToTalkHost {
public:
    void show_talk_button(bool recording) override {
        calls.push_back({QStringLiteral("button"), recording ? QStringLiteral("recording") : QStringLiteral("idle"), {}});
    }
    void show_error(const QString& title, const QString& text) override {
        calls.push_back({QStringLiteral("error"), title, text});
    }
    void append_system_line(const QString& text) override { calls.push_back({QStringLiteral("line"), text, {}}); }
    bool has_chat_client() const override { return chat_client; }
    void send_user_message(const QString& text) override { calls.push_back({QStringLiteral("send"), text, {}}); }
    void focus_transcript() override { calls.push_back({QStringLiteral("focus"), {}, {}}); }

    // Picks the calls of one kind in their original order, for tests where the others do not
    // matter.
    std::vector<HostCall> of(const char* what) const {
        std::vector<HostCall> out;
        for (const auto& c : calls)
            if (c.what == QLatin1String(what)) out.push_back(c);
        return out;
    }
    bool chat_client = true;
    std::vector<HostCall> calls;
};

// A microphone with a script: block n (from 0) is the letter 'a' + n repeated; a hook runs after
// each block with the number read so far (the test releases the key from it, as the UI thread
// would while the capture waits for the next block); a read or the open can fail.
struct SourceScript {
    std::function<void(int reads_so_far)> after_read;
    // The value 2 lets blocks 0 and 1 through and makes the third read throw; -1 never matches,
    // since the count starts at 0.
    int fail_at_read = -1;  // 0-based
    // Empty means that the device opens; otherwise this is the text of the thrown error.
    QString open_error;
    // Counts delivered blocks only: a failing read throws before the count goes up.
    int reads = 0;
    bool opened = false;
    bool closed = false;
};

// Shares its script with the test, which can therefore still read the counts and flags after the
// capture has destroyed the source.
class FakeSource : public AudioSource {
public:
    explicit FakeSource(std::shared_ptr<SourceScript> script) : s_(std::move(script)) {}
    bool open(const Stop&) override {
        if (!s_->open_error.isEmpty()) throw Error(s_->open_error);
        s_->opened = true;
        return true;
    }
    QByteArray read_block(const Stop&) override {
        if (s_->reads == s_->fail_at_read) throw Error(QStringLiteral("Host error"));
        // Taken before the increment, so the first block is made of 'a' while the hook is told 1.
        const int n = s_->reads++;
        // Runs before the block is returned. A stop given from the hook therefore still keeps this
        // block: stopping at a count of 3 yields three blocks, not two.
        if (s_->after_read) s_->after_read(s_->reads);
        return QByteArray(kFramesPerBlock * kSampleWidth, char('a' + n));
    }
    void close() override { s_->closed = true; }

private:
    std::shared_ptr<SourceScript> s_;
};

using Reply = std::variant<Json, QString>;  // a mapping, or the text of a thrown failure

// Runs push-to-talk on the test's thread alone. Starting a recording only queues the capture's
// body in threads; run_captures executes the queued bodies and then the work they posted to the
// scheduler, and only then does the host see the results. Key gaps pass when a test advances the
// scheduler. A test thus decides the order of events that would race in the real program.
class Ptt : public ::testing::Test {
protected:
    // The callbacks capture the fixture and use its queues, so the object must not outlive the
    // test. Without with_recognizer the function stays empty, which is the state of a program with
    // no recognition client.
    std::unique_ptr<PushToTalk> make(bool sdk = true, AudioCaptureStatus audio = AudioCaptureStatus::Available,
                                     bool with_recognizer = true) {
        PushToTalkOptions o;
        o.speech_sdk_available = sdk;
        o.audio_capture = audio;
        if (with_recognizer)
            o.recognizer = [this](const QByteArray& wav) -> Json {
                // Stored before the reply is chosen, so attempts that are rejected or throw are
                // counted too.
                sent_wavs.push_back(wav);
                // An attempt with no planned reply succeeds with a default text.
                if (replies.empty()) return Json::parse(R"({"err_no":0,"result":["默认"]})");
                Reply r = replies.front();
                replies.pop_front();
                // A text in the queue plays a transport failure and is thrown; a Json is returned
                // as the service's answer.
                if (auto* failure = std::get_if<QString>(&r)) throw Error(*failure);
                return std::get<Json>(r);
            };
        o.make_source = [this]() -> std::unique_ptr<AudioSource> {
            // Captures take the planned scripts in the order their threads open the device.
            if (planned.empty()) {
                // An unscripted source has no hook and no failure, so its blocks do not run out. A
                // test must have stopped the recording before it runs such a capture.
                scripts.push_back(std::make_shared<SourceScript>());
            } else {
                scripts.push_back(planned.front());
                planned.pop_front();
            }
            return std::make_unique<FakeSource>(scripts.back());
        };
        // Notes the requested pause and returns at once, so retries cost no real time.
        o.sleeper = [this](double s) { sleeps.push_back(s); };
        // Fixed in place of a random number, which makes the pauses predictable: 1.25 with this
        // value.
        o.fraction = [] { return 0.25; };
        // Nothing runs yet; the size of the queue therefore tells how many recordings were
        // started.
        o.start_thread = [this](std::function<void()> body) { threads.push_back(std::move(body)); };
        return std::make_unique<PushToTalk>(scheduler, host, std::move(o));
    }
    // Runs the pending capture threads in order, then what they posted to the UI thread.
    void run_captures() {
        // Each body leaves the queue before it runs, so the queue is consistent if that body were
        // to start another capture.
        while (!threads.empty()) {
            auto body = std::move(threads.front());
            threads.pop_front();
            body();
        }
        scheduler.run_posted();
    }

    ManualScheduler scheduler;
    FakeHost host;
    std::deque<std::function<void()>> threads;
    // The scripts already handed to a source, in the order of opening; planned holds those still
    // to come.
    std::vector<std::shared_ptr<SourceScript>> scripts;
    std::deque<std::shared_ptr<SourceScript>> planned;
    std::deque<Reply> replies;
    std::vector<QByteArray> sent_wavs;
    std::vector<double> sleeps;
};

// An answer that arrives but carries an error code. It counts as a failed attempt without an
// exception, which leads to a different final line than a thrown failure.
const Json kRejected = Json::parse(R"({"err_no":3301,"err_msg":"speech quality error."})");
Json accepted(const char* text) { return Json{{"err_no", 0}, {"result", Json::array({text})}}; }

// The capture body runs only after the recording has ended. It still makes a source and closes it,
// but reads no block, and an empty recording is not sent for recognition.
TEST_F(Ptt, PressAndReleaseBeforeTheFirstBlockSendsAndShowsNothing) {
    auto ptt = make();
    EXPECT_TRUE(ptt->on_key_press(true));
    EXPECT_TRUE(ptt->is_recording());
    EXPECT_TRUE(ptt->on_key_release(true));
    // A key release ends the recording only once this gap has passed without a press.
    scheduler.advance(PushToTalk::kRepeatGapMs);
    EXPECT_FALSE(ptt->is_recording());
    run_captures();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0]->reads, 0);
    EXPECT_TRUE(scripts[0]->closed);
    EXPECT_TRUE(sent_wavs.empty());
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"button", "recording", {}}, {"button", "idle", {}}}));
}

// One event of the space bar as the window receives it, then the virtual time until the next.
struct SpaceKey {
    bool press;
    bool auto_repeat;
    unsigned long timestamp;  // ms, 0 when the platform gives none
    // Moves the scheduler's clock, which is independent of the timestamps. With 0 the next event
    // is handled at once even if its timestamp is 500 ms later, as happens when events wait in the
    // queue.
    int then_ms = 0;
};
constexpr bool P = true, R = false;

// In every row the key is physically held from the first press to the last release, so whatever
// repeats come between, there must be one recording.
TEST_F(Ptt, AHeldSpaceBarMakesOneRecording) {
    // Windows repeats presses; X11 repeats release/press pairs of one timestamp, flagged as
    // auto-repeat when the toolkit sees the press before it hands on the release, else not.
    const int gap = PushToTalk::kRepeatGapMs;
    const struct {
        const char* name;
        std::vector<SpaceKey> events;
        // Checked right after the last event and before the gap has passed, when even the final
        // release has not yet ended the recording. It is false only where an earlier gap ran out.
        bool recording_until_the_last_release = true;
    } cases[] = {
        {"repeated presses", {{P, false, 100}, {P, true, 600}, {P, true, 633}, {R, false, 900}}},
        {"repeated pairs", {{P, false, 100}, {R, true, 600}, {P, true, 600}, {R, true, 633}, {P, true, 633}, {R, false, 900}}},
        {"unflagged repeats", {{P, false, 100}, {P, false, 600}, {P, false, 633}, {R, false, 900}}},
        {"unflagged pairs", {{P, false, 100}, {R, false, 600}, {P, false, 600}, {R, false, 633}, {P, false, 633}, {R, false, 900}}},
        {"unflagged pairs without timestamps", {{P, false, 0}, {R, false, 0}, {P, false, 0}, {R, false, 0}, {P, false, 0}, {R, false, 0}}},
        {"unflagged pairs, a press a little late", {{P, false, 100}, {R, false, 600, gap - 1}, {P, false, 600}, {R, false, 900}}},
        // Handled after the gap (a busy event loop): the recording has ended, no new one starts.
        {"unflagged pair, the press handled very late", {{P, false, 100}, {R, false, 600, 5 * gap}, {P, false, 600}, {R, false, 900}}, false},
    };
    for (const auto& c : cases) {
        // Bodies are counted, not run, in this test; clearing them keeps one row's count out of
        // the next.
        threads.clear();
        host.calls.clear();
        auto ptt = make();
        for (const SpaceKey& k : c.events) {
            // Repeats must report true as well: the key is taken although it changes nothing.
            EXPECT_TRUE(k.press ? ptt->on_key_press(true, k.auto_repeat, k.timestamp)
                                : ptt->on_key_release(true, k.auto_repeat, k.timestamp))
                << c.name;
            scheduler.advance(k.then_ms);
        }
        EXPECT_EQ(ptt->is_recording(), c.recording_until_the_last_release) << c.name;
        // Lets the last release take effect. The button must have changed exactly twice, so no
        // repeat made it flicker.
        scheduler.advance(gap);
        EXPECT_EQ(threads.size(), 1u) << c.name;
        EXPECT_EQ(host.calls, (std::vector<HostCall>{{"button", "recording", {}}, {"button", "idle", {}}})) << c.name;
        EXPECT_FALSE(ptt->is_recording()) << c.name;
    }
}

// The opposite of the held key: a real release followed by a real press must give a second
// recording. Equal timestamps mark a repeat, as with 600 and 600 above, while 600 and 610 are two
// separate actions even though only 10 ms pass.
TEST_F(Ptt, AReleaseEndsTheRecordingOnceNoPressFollowsAndANewPressRecordsAgain) {
    const int gap = PushToTalk::kRepeatGapMs;
    const struct {
        const char* name;
        std::vector<SpaceKey> events;
        size_t recordings;
    } cases[] = {
        {"two holds", {{P, false, 100}, {R, false, 600, gap}, {P, false, 700}, {R, false, 900, gap}}, 2},
        // Pressed again within the gap, but the timestamps tell a new press from a repeat.
        {"a quick second press", {{P, false, 100}, {R, false, 600, 10}, {P, false, 610}, {R, false, 900, gap}}, 2},
        {"a press without timestamps after the gap", {{P, false, 0}, {R, false, 0, gap}, {P, false, 0}, {R, false, 0, gap}}, 2},
    };
    for (const auto& c : cases) {
        threads.clear();
        auto ptt = make();
        for (const SpaceKey& k : c.events) {
            k.press ? ptt->on_key_press(true, k.auto_repeat, k.timestamp)
                    : ptt->on_key_release(true, k.auto_repeat, k.timestamp);
            scheduler.advance(k.then_ms);
        }
        EXPECT_EQ(threads.size(), c.recordings) << c.name;
        EXPECT_FALSE(ptt->is_recording()) << c.name;
    }

    // The recording goes on for the gap after the release, then ends.
    auto ptt = make();
    ptt->on_key_press(true, false, 100);
    ptt->on_key_release(true, false, 900);
    // One millisecond short of the gap the recording still goes on; the next advance reaches the
    // limit exactly.
    scheduler.advance(gap - 1);
    EXPECT_TRUE(ptt->is_recording());
    scheduler.advance(1);
    EXPECT_FALSE(ptt->is_recording());
}

// The argument false says that the key is not for recording. The handlers then return false, which
// leaves the event to the text box.
TEST_F(Ptt, SpaceInATextBoxTypesABlank) {
    auto ptt = make();
    EXPECT_FALSE(ptt->on_key_press(false));
    EXPECT_FALSE(ptt->on_key_release(false));
    EXPECT_TRUE(threads.empty());
    EXPECT_TRUE(host.calls.empty());
}

TEST(SpaceBarRecords, NotWhileTheFocusIsInOneOfTheTextBoxes) {
    // Plain objects are enough, since the question is answered from the parent chain. The window
    // owns the others, so they are deleted with it.
    QObject window;
    auto* input_box = new QObject(&window);
    auto* input_viewport = new QObject(input_box);
    auto* question_box = new QObject(&window);
    auto* question_viewport = new QObject(question_box);
    auto* transcript = new QObject(&window);
    auto* transcript_viewport = new QObject(transcript);
    const struct {
        const char* name;
        const QObject* focus;
        bool records;
    } cases[] = {
        {"input box", input_box, false},
        {"inside the input box", input_viewport, false},
        {"question box", question_box, false},
        {"inside the question box", question_viewport, false},
        {"transcript", transcript, true},
        {"inside the transcript", transcript_viewport, true},
        {"main window", &window, true},
        {"no focus", nullptr, true},
    };
    // The list names only the two boxes, not their viewports, so a focus inside a box must be
    // found through its parents. The transcript is not listed, and the space bar records there.
    for (const auto& c : cases)
        EXPECT_EQ(space_bar_records(c.focus, {input_box, question_box}), c.records) << c.name;
}

TEST_F(Ptt, TheStopSignalIsTestedBeforeEveryBlock) {
    auto ptt = make();
    auto first = std::make_shared<SourceScript>();
    auto second = std::make_shared<SourceScript>();
    planned = {first, second};
    // Stops the second recording from inside its third read. The reference to ptt is valid because
    // the capture runs before the test ends.
    second->after_read = [&](int reads) {
        if (reads == 3) ptt->on_stop_recording();
    };
    // A quick release and press: the first capture's thread has not run yet when the second
    // starts. Each has its own stop signal, so the first ends at once and the second records
    // three blocks and stops before a fourth.
    ptt->on_start_recording();
    // Unlike a key release, this call ends the recording without waiting for the gap, so the next
    // start is accepted at once.
    ptt->on_stop_recording();
    ptt->on_start_recording();
    run_captures();
    EXPECT_EQ(first->reads, 0);
    EXPECT_EQ(second->reads, 3);
    EXPECT_TRUE(first->closed && second->closed);
    ASSERT_EQ(sent_wavs.size(), 1u);
    // A header of 44 bytes plus three blocks of 2048 gives 6188.
    EXPECT_EQ(sent_wavs[0].size(), 44 + 3 * 2048);
}

// The audio is packed once and every attempt must carry the same bytes, so a retry cannot lose or
// repeat a block.
TEST_F(Ptt, RecognitionRetriesSendTheIdenticalWav) {
    auto ptt = make();
    auto script = std::make_shared<SourceScript>();
    planned = {script};
    script->after_read = [&](int reads) {
        if (reads == 2) ptt->on_stop_recording();
    };
    // Two refusals and then a success use up all three attempts.
    replies = {kRejected, kRejected, accepted("我最近睡不好")};
    ptt->on_start_recording();
    run_captures();

    const QByteArray pcm = QByteArray(2048, 'a') + QByteArray(2048, 'b');
    const QByteArray expected = make_wav(pcm);
    ASSERT_EQ(sent_wavs.size(), 3u);
    for (const QByteArray& wav : sent_wavs) EXPECT_EQ(wav, expected);
    // 16-bit mono 16000 Hz PCM.
    EXPECT_EQ(expected.left(4), "RIFF");
    // In a standard WAV header these 16 bytes from offset 20 are the format fields, so the check
    // does not depend on the length of the recording.
    EXPECT_EQ(expected.mid(20, 16).toHex(), QByteArray("01000100803e0000007d000002001000"));
    // Three attempts have two pauses between them; there is none after the last.
    EXPECT_EQ(sleeps, (std::vector<double>{1.25, 1.25}));
    EXPECT_EQ(host.of("send"), (std::vector<HostCall>{{"send", "我最近睡不好", {}}}));
    EXPECT_EQ(host.calls.back(), (HostCall{"focus", {}, {}}));
}

// Earlier outcomes are forgotten: after two time-outs and a refusal the user reads the general
// message, and after two refusals and a time-out the time-out's text.
TEST_F(Ptt, TheThirdAttemptDecidesTheLine) {
    // Here the service reports success but gives no text. This has its own message, and a number
    // in place of the text, as in the last reply of that row, is treated the same way.
    const Json empty_result = Json::parse(R"({"err_no":0,"result":[]})");
    const struct {
        const char* name;
        std::vector<Reply> replies;
        QString line;
    } cases[] = {
        {"rejected three times", {kRejected, kRejected, kRejected}, QStringLiteral("语音识别失败，请重试")},
        {"absent and empty replies", {Json(), Json::object(), Json::array()}, QStringLiteral("语音识别失败，请重试")},
        {"failed three times", {QStringLiteral("超时"), QStringLiteral("超时"), QStringLiteral("连接被拒绝")},
         QStringLiteral("语音识别错误: 连接被拒绝")},
        {"failures then a rejection", {QStringLiteral("超时"), QStringLiteral("超时"), kRejected},
         QStringLiteral("语音识别失败，请重试")},
        {"a rejection then failures", {kRejected, kRejected, QStringLiteral("超时")}, QStringLiteral("语音识别错误: 超时")},
        {"no usable result", {empty_result, empty_result, Json::parse(R"({"err_no":0,"result":[7]})")},
         QStringLiteral("语音识别错误: 识别结果中没有文本")},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        sleeps.clear();
        sent_wavs.clear();
        replies.assign(c.replies.begin(), c.replies.end());
        auto ptt = make();
        auto script = std::make_shared<SourceScript>();
        // Stops after one block, because a recording without blocks would never reach the
        // recognizer.
        script->after_read = [&](int reads) {
            if (reads == 1) ptt->on_stop_recording();
        };
        planned = {script};
        ptt->on_start_recording();
        run_captures();
        // The number of attempts and pauses is the same whether they were refused, threw or had no
        // text.
        EXPECT_EQ(sent_wavs.size(), 3u) << c.name;
        EXPECT_EQ(sleeps.size(), 2u) << c.name;
        EXPECT_EQ(host.of("line"), (std::vector<HostCall>{{"line", c.line, {}}})) << c.name;
        EXPECT_TRUE(host.of("send").empty()) << c.name;
    }
}

// No one calls stop here: the failed third read ends the recording by itself, and the two blocks
// before it are still recognised and sent.
TEST_F(Ptt, AReadFailureEndsTheRecordingWithoutABoxAndKeepsTheBlocks) {
    auto ptt = make();
    auto script = std::make_shared<SourceScript>();
    script->fail_at_read = 2;
    planned = {script};
    replies = {accepted("你好")};
    ptt->on_start_recording();
    run_captures();
    EXPECT_FALSE(ptt->is_recording());
    EXPECT_TRUE(script->closed);
    EXPECT_TRUE(host.of("error").empty());
    ASSERT_EQ(sent_wavs.size(), 1u);
    EXPECT_EQ(sent_wavs[0], make_wav(QByteArray(2048, 'a') + QByteArray(2048, 'b')));
    // The button goes idle before the recognised text is sent.
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"button", "recording", {}},
                                                  {"button", "idle", {}},
                                                  {"send", "你好", {}},
                                                  {"focus", {}, {}}}));
}

// With no audio at all the recording is taken back: the button goes idle first, then the box
// appears with the device's own message.
TEST_F(Ptt, MicrophoneThatCannotBeOpenedEndsTheRecordingWithAnErrorBox) {
    auto ptt = make();
    auto script = std::make_shared<SourceScript>();
    script->open_error = QStringLiteral("Invalid device");
    planned = {script};
    ptt->on_start_recording();
    run_captures();
    EXPECT_FALSE(ptt->is_recording());
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"button", "recording", {}},
                                                  {"button", "idle", {}},
                                                  {"error", "错误", "麦克风打开失败: Invalid device"}}));
}

TEST_F(Ptt, ALateFailureNoticeNeverEndsALaterRecording) {
    auto ptt = make();
    auto failing = std::make_shared<SourceScript>();
    failing->open_error = QStringLiteral("busy");
    planned = {failing};
    ptt->on_start_recording();
    // Released and pressed again before the first capture's thread got to open the device.
    auto first = std::move(threads.front());
    threads.pop_front();
    // The first recording is already over for the window, although its capture has not started.
    // Its failure will arrive while the second recording is on.
    ptt->on_stop_recording();
    ptt->on_start_recording();
    // Only the first body runs; the second stays queued, so nothing but the late notice could end
    // the second recording.
    first();
    scheduler.run_posted();
    EXPECT_TRUE(ptt->is_recording());
    EXPECT_EQ(host.calls.back(), (HostCall{"error", "错误", "麦克风打开失败: busy"}));
    // The box is shown all the same, but no idle button may follow the second press.
    EXPECT_EQ(host.of("button").back(), (HostCall{"button", "recording", {}}));
}

// Each row asks twice, by a key press and by a direct start, and expects the same message both
// times, so the check is not remembered from the first. The release between them adds nothing.
TEST_F(Ptt, EveryPressChecksTheDependenciesAndTheClient) {
    const struct {
        const char* name;
        bool sdk;
        AudioCaptureStatus audio;
        bool recognizer;
        HostCall shown;
    } cases[] = {
        {"no speech SDK", false, AudioCaptureStatus::Available, true,
         {"error", "缺少依赖", "未安装百度语音识别 SDK，无法使用语音输入。"}},
        {"no audio capture", true, AudioCaptureStatus::LibraryMissing, true,
         {"error", "缺少依赖", "未安装音频录制库 PortAudio，无法录音。"}},
        // The library is there; what is missing is the microphone, and the box says so.
        {"no microphone", true, AudioCaptureStatus::NoInputDevice, true,
         {"error", "缺少依赖", "未找到麦克风（录音输入设备），无法录音。请连接麦克风后重新启动程序。"}},
        {"no recognition client", true, AudioCaptureStatus::Available, false, {"line", "请先配置百度语音API。", {}}},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        auto ptt = make(c.sdk, c.audio, c.recognizer);
        // Covers the SDK and the audio capture only: it is true in the last row, where the
        // recognizer is absent. Asking shows nothing by itself, or the count of calls below would
        // be higher.
        EXPECT_EQ(ptt->check_audio_dependencies(), c.sdk && c.audio == AudioCaptureStatus::Available) << c.name;
        ptt->on_key_press(true);
        ptt->on_key_release(true);
        ptt->on_start_recording();
        // A box opens only after the press that asked for it has been handled.
        if (c.shown.what == QStringLiteral("error")) {
            // Applies to boxes only; the system line of the last row may be written at once.
            EXPECT_TRUE(host.calls.empty()) << c.name;
        }
        scheduler.run_posted();
        EXPECT_EQ(host.calls, (std::vector<HostCall>{c.shown, c.shown})) << c.name;  // the button never changes
        EXPECT_TRUE(threads.empty()) << c.name;
        EXPECT_FALSE(ptt->is_recording()) << c.name;
    }
}

// The ideographic space U+3000 counts as blank too. Blank text leaves no trace, not even a change
// of focus, and without a chat client a hint replaces the message.
TEST_F(Ptt, RecognisedTextIsSentTrimmedAndBlankTextNotAtAll) {
    const struct {
        const char* name;
        QString text;
        bool chat_client;
        std::vector<HostCall> calls;
    } cases[] = {
        {"text", QStringLiteral("  我想聊聊工作 \n"), true, {{"send", "我想聊聊工作", {}}, {"focus", {}, {}}}},
        {"blank", QStringLiteral(" \t\u3000"), true, {}},
        {"no chat client", QStringLiteral("你好"), false, {{"line", "错误：请先设置 API Key（点击⚙ API设置）。", {}}}},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        host.chat_client = c.chat_client;
        auto ptt = make();
        ptt->send_voice_text(c.text);
        EXPECT_EQ(host.calls, c.calls) << c.name;
    }
}

TEST_F(Ptt, ACaptureOutlivingItsOwnerPostsNothing) {
    auto ptt = make();
    auto script = std::make_shared<SourceScript>();
    script->open_error = QStringLiteral("gone");
    planned = {script};
    ptt->on_start_recording();
    // The queued body runs after its owner is gone, so it must not depend on the owner being
    // alive. The button keeps its last state, as no idle call can reach the host.
    ptt.reset();
    run_captures();  // its failure notice and error box have no one to go to
    EXPECT_EQ(host.calls, (std::vector<HostCall>{{"button", "recording", {}}}));
}

TEST_F(Ptt, ResultsArriveThroughTheSchedulerFromARealThread) {
    // Guards reads and recognised, which the capture thread changes while the test's thread waits
    // on them.
    std::mutex mutex;
    std::condition_variable cv;
    int reads = 0;
    bool recognised = false;
    PushToTalkOptions o;
    o.audio_capture = AudioCaptureStatus::Available;
    o.recognizer = [&](const QByteArray&) {
        std::lock_guard lock(mutex);
        recognised = true;
        cv.notify_all();
        return accepted("线程");
    };
    // Returns blocks of silence as fast as it is asked and reports each read, so the test can wait
    // for real progress instead of sleeping.
    struct CountingSource : AudioSource {
        std::function<void()> on_read;
        bool open(const Stop&) override { return true; }
        QByteArray read_block(const Stop&) override {
            on_read();
            return QByteArray(kFramesPerBlock * kSampleWidth, '\0');
        }
        void close() override {}
    };
    o.make_source = [&]() -> std::unique_ptr<AudioSource> {
        auto source = std::make_unique<CountingSource>();
        source->on_read = [&] {
            std::lock_guard lock(mutex);
            ++reads;
            cv.notify_all();
        };
        return source;
    };
    o.sleeper = [](double) {};
    // Declared after the mutex, the condition and the flags, so it is destroyed before them: its
    // capture thread uses them by reference.
    PushToTalk ptt(scheduler, host, std::move(o));  // the production thread starter
    ptt.on_start_recording();
    {
        std::unique_lock lock(mutex);
        // Two reads guarantee that there is audio to recognise when the stop comes.
        cv.wait(lock, [&] { return reads >= 2; });
    }
    ptt.on_stop_recording();
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return recognised; });
    }
    // The post follows the recognition on the capture thread; wait for it to land.
    while (scheduler.pending_posts() == 0) std::this_thread::yield();
    EXPECT_TRUE(host.of("send").empty());  // nothing applied off the UI thread
    // The host call happens here, on the test's thread, which plays the UI thread.
    scheduler.run_posted();
    EXPECT_EQ(host.of("send"), (std::vector<HostCall>{{"send", "线程", {}}}));
}

TEST(MakeRecognizer, SendsTheWholeRecordingAsWavAt16000WithDevPid1537) {
    test::FakeBaiduServer server;
    server.set_default_token(QStringLiteral("tok"));
    server.set_default_asr(accepted("你好"));
    auto client = std::make_shared<AipSpeech>(QStringLiteral("1"), QStringLiteral("k"), QStringLiteral("s"),
                                              server.endpoints());
    // A null client gives an empty function, so PushToTalk sees no recognition client and shows
    // its hint instead of calling into nothing.
    EXPECT_FALSE(make_recognizer(nullptr));
    const QByteArray wav = make_wav(QByteArray(4096, '\x01'));
    EXPECT_EQ(make_recognizer(client)(wav), accepted("你好"));
    const Json body = parse_json(server.asr_requests().at(0).body);
    EXPECT_EQ(body["format"], "wav");
    EXPECT_EQ(body["rate"], 16000);
    EXPECT_EQ(body["dev_pid"], 1537);
    // The declared length covers the whole WAV, header included: 44 + 4096 = 4140 bytes here.
    EXPECT_EQ(body["len"], wav.size());
}

}  // namespace
}  // namespace tessomir

namespace tessomir {
namespace {

// A microphone that delivers a block every 10 ms (its pace) until the capture stops reading.
class PacedSource : public AudioSource {
public:
    explicit PacedSource(std::atomic<int>& blocks) : blocks_(blocks) {}
    bool open(const Stop&) override { return true; }
    QByteArray read_block(const Stop&) override {
        // The pause keeps the recording small while the test's thread looks at the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++blocks_;
        return QByteArray(kFramesPerBlock * kSampleWidth, 'a');
    }
    void close() override {}

private:
    // Increased on the capture thread and read by the test. The counter must outlive the thread,
    // which holds because the owner joins it first.
    std::atomic<int>& blocks_;
};

// Ends push-to-talk at two moments. After a release the thread sits in a recognition request and
// has to be cancelled; without one it is still reading blocks and has to stop without sending
// them.
TEST(PushToTalkThreads, TheOwnedCaptureThreadIsStoppedAndJoinedWithinTheRecognitionWait) {
    for (const bool released : {true, false}) {   // recognising, or still recording, at the end
        test::ManualScheduler scheduler;
        FakeHost host;
        std::atomic<int> blocks{0};
        std::atomic<bool> recognising{false};
        std::atomic<bool> saw_cancel{false};
        PushToTalkOptions o;
        o.audio_capture = AudioCaptureStatus::Available;
        o.make_source = [&blocks] { return std::make_unique<PacedSource>(blocks); };
        // A recognition request whose reply would take an hour; it waits as a transfer would,
        // so only the cancel of the end lets the thread go.
        o.recognizer = [&](const QByteArray&) -> Json {
            recognising = true;
            // The token belongs to the running thread, and the wait must return true when it is
            // cancelled. The flag therefore tells a cancelled wait from one that ran out or had no
            // token.
            const CancelToken* token = current_cancel_token();
            if (token && token->wait_for(3600.0)) saw_cancel = true;
            throw Error(QStringLiteral("cancelled"));
        };
        o.sleeper = real_sleep;   // the pauses between attempts
        auto ptt = std::make_unique<PushToTalk>(scheduler, host, std::move(o));
        ptt->on_start_recording();
        // At 10 ms a block this takes at least 60 ms of real time.
        ASSERT_TRUE(test::eventually([&] { return blocks >= 6; }));   // some audio recorded
        if (released) {
            ptt->on_stop_recording();
            ASSERT_TRUE(test::eventually([&] { return recognising.load(); }));
        }
        ptt.reset();   // joins the capture thread
        // Read after the join, so the values are final. In the unreleased round both are false,
        // because the recognizer was never called.
        EXPECT_EQ(saw_cancel.load(), released);
        EXPECT_EQ(recognising.load(), released);   // a recording cut by the end is not sent
        scheduler.run_posted();   // whatever the thread posted goes nowhere
        EXPECT_TRUE(host.of("line").empty());
    }
}

// A sound server that stops answering while a capture waits on it: the end of push-to-talk
// (the program's exit) does not wait for it.
TEST(PushToTalkThreads, TheEndDoesNotWaitForAFrozenMicrophone) {
    // The three points where a capture can hang in the sound server: opening the device, waiting
    // for a block, and closing it.
    enum class Freeze { Open, Input, Close };
    for (const Freeze freeze : {Freeze::Open, Freeze::Input, Freeze::Close}) {
        SCOPED_TRACE(int(freeze));
        test::ManualScheduler scheduler;
        FakeHost host;
        // Shared between the test, the clock and the device, because a device stuck in the server
        // still needs it after push-to-talk is gone.
        auto server = std::make_shared<test::FakeSoundServer>();
        server->freeze_open = freeze == Freeze::Open;
        server->withhold = freeze == Freeze::Input;
        server->freeze_close = freeze == Freeze::Close;
        auto clock = std::make_shared<test::ManualDeviceClock>(0, server);  // the time-out never comes
        PushToTalkOptions o;
        o.audio_capture = AudioCaptureStatus::Available;
        std::atomic<int> recognitions{0};
        // Holds references to locals of this round, which works because the capture thread that
        // calls it is joined before they go.
        o.recognizer = [&](const QByteArray&) -> Json {
            ++recognitions;
            return accepted("x");
        };
        // Captures the server and clock by value, so the source's side keeps them alive on its
        // own.
        o.make_source = [server, clock] {
            return std::make_unique<DeviceSource>(test::fake_audio_device(server), clock);
        };
        auto ptt = std::make_unique<PushToTalk>(scheduler, host, std::move(o));
        ptt->on_start_recording();
        // Each branch waits until the capture is really stuck at the chosen point; ending earlier
        // would test an ordinary stop.
        if (freeze == Freeze::Input) {
            while (clock->pauses() == 0) std::this_thread::yield();  // waiting for a block
        } else if (freeze == Freeze::Close) {
            while ([&] {
                // The count is a field of the server guarded by its mutex, so it is read under the
                // lock. Two reads make sure there is audio to recognise.
                std::lock_guard lock(server->mutex);
                return server->reads < 2;
            }()) {
                std::this_thread::yield();
            }
            ptt->on_stop_recording();
            // The device is now stuck in closing, and the recognition awaited next must happen
            // regardless.
            server->wait_frozen();
            while (recognitions.load() == 0) std::this_thread::yield();
        } else {
            server->wait_frozen();
        }
        // Must return while the server is still frozen. The thaw comes only afterwards, so an end
        // that waited for the microphone would hang here.
        ptt.reset();  // joins the capture thread
        server->thaw();
        // The device closes only after the thaw; waiting for it keeps one round's leftover work
        // from running into the next.
        server->wait_closed(1);
        scheduler.run_posted();
        // Holds in the Close round too, where the recognition did give a text: its post arrives
        // after the owner has gone and is dropped.
        EXPECT_TRUE(host.of("send").empty());
        // Released, a recording is recognised without waiting for the microphone to close;
        // cut by the end, it is not recognised.
        EXPECT_EQ(recognitions.load(), freeze == Freeze::Close ? 1 : 0);
    }
}

}  // namespace
}  // namespace tessomir
