// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/push_to_talk.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/wav.h"

#include <mutex>
#include <random>
#include <thread>

namespace tessomir {
namespace {

// Turns a held key or button into a chat message: it records, recognises the sound and hands the
// text to the host. Key events are first freed of keyboard repeats, then meet the button's events
// in on_start_recording and on_stop_recording. Each recording gets a stop flag of its own and a
// thread that reads blocks until the flag is set, builds a WAV and asks the recogniser up to
// kRecognitionAttempts times. That thread touches no field of PushToTalk; what it has to report
// goes through the Gate to the UI thread, where the fields are read and changed.
const QString kMissingDependencyTitle = QStringLiteral("缺少依赖");
const QString kMissingSpeechSdk = QStringLiteral("未安装百度语音识别 SDK，无法使用语音输入。");
const QString kMissingAudioCapture = QStringLiteral("未安装音频录制库 PortAudio，无法录音。");
const QString kNoInputDevice =
    QStringLiteral("未找到麦克风（录音输入设备），无法录音。请连接麦克风后重新启动程序。");
const QString kNoRecognitionClient = QStringLiteral("请先配置百度语音API。");
const QString kNoChatClient = QStringLiteral("错误：请先设置 API Key（点击⚙ API设置）。");
const QString kMicrophoneTitle = QStringLiteral("错误");
const QString kMicrophoneFailed = QStringLiteral("麦克风打开失败: ");
const QString kRecognitionRejected = QStringLiteral("语音识别失败，请重试");
const QString kRecognitionError = QStringLiteral("语音识别错误: ");

// A reply counts as accepted only with a numeric err_no of 0; a missing one or the text "0" is a
// rejection, which the capture's loop tries again.
bool accepted(const Json& reply) {
    return reply.is_object() && !reply.empty() && reply.contains("err_no") && reply["err_no"].is_number() &&
           reply["err_no"] == 0;
}

// The first candidate text of an accepted reply; throws when there is none to use.
QString first_candidate(const Json& reply) {
    const auto result = reply.find("result");
    // The throw lands in the attempt loop's catch, so an accepted reply without text is retried
    // like a failed request.
    if (result == reply.end() || !result->is_array() || result->empty() || !(*result)[0].is_string())
        throw Error(QStringLiteral("识别结果中没有文本"));
    return to_qstring((*result)[0].get<std::string>());
}

}  // namespace

// Posts from capture threads to the UI thread for as long as the PushToTalk lives.
class PushToTalk::Gate : public std::enable_shared_from_this<Gate> {
public:
    // A Gate must be held by a shared_ptr, since post() calls shared_from_this().
    Gate(Scheduler& scheduler, PushToTalk& owner) : scheduler_(&scheduler), owner_(&owner) {}

    void post(std::function<void(PushToTalk&)> fn) {
        std::lock_guard lock(mutex_);
        if (!scheduler_) return;
        // The scheduler must queue the function and not run it inside post(): the mutex is still
        // held here, and the function locks it again. The captured pointer keeps the Gate alive
        // until the queued function has run, even if the PushToTalk is gone by then.
        scheduler_->post([self = shared_from_this(), fn = std::move(fn)] {
            PushToTalk* owner;
            {
                // The owner is looked up again when the function runs, since close() may have come
                // after the post. The lock ends before fn is called, because fn may open a box or
                // post again, which needs the same mutex.
                std::lock_guard lock(self->mutex_);
                owner = self->owner_;
            }
            if (owner) fn(*owner);
        });
    }
    // Later posts are dropped, and functions already queued find no owner and do nothing. The lock
    // also makes this wait for a post in progress, so the scheduler is not used afterwards.
    void close() {
        std::lock_guard lock(mutex_);
        scheduler_ = nullptr;
        owner_ = nullptr;
    }

private:
    std::mutex mutex_;
    Scheduler* scheduler_;
    PushToTalk* owner_;
};

namespace {

// The thread's own copies of what it needs, so that it never reads options_, which belongs to the
// UI thread.
struct Capture {
    std::shared_ptr<std::atomic<bool>> stop;
    AudioSourceFactory make_source;
    Recognizer recognize;
    Sleeper sleep;
    FractionSource fraction;
};

}  // namespace

Recognizer make_recognizer(std::shared_ptr<AipSpeech> client) {
    // An empty Recognizer is how on_start_recording learns that there is no client.
    if (!client) return {};
    return [client = std::move(client)](const QByteArray& wav) {
        // The rate is written out here while the WAV is built with AudioSource::kSampleRate, so
        // the two have to agree.
        return client->asr(wav, QStringLiteral("wav"), 16000, Json{{"dev_pid", 1537}});
    };
}

double random_fraction() {
    // One engine per thread, seeded on first use, so capture threads that overlap need no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Climbs from the focused object through its parents: a viewport whose parent is a listed box
// gives false. With no focus the loop does not run and the space bar records; null boxes are
// skipped.
bool space_bar_records(const QObject* focus, std::initializer_list<const QObject*> text_boxes) {
    for (const QObject* at = focus; at; at = at->parent())
        for (const QObject* box : text_boxes)
            if (box && at == box) return false;
    return true;
}

// The Gate only stores the address of the unfinished object. The first stop flag belongs to no
// recording; it is there so that the destructor can set it without a null test.
PushToTalk::PushToTalk(Scheduler& scheduler, PushToTalkHost& host, PushToTalkOptions options)
    : scheduler_(scheduler),
      host_(host),
      options_(std::move(options)),
      gate_(std::make_shared<Gate>(scheduler, *this)),
      recording_stop_event_(std::make_shared<std::atomic<bool>>(false)) {}

// The order matters: the pending timer holds this object's address and goes first, the stop flag
// and the cancel signal then let the threads end, and the joins come last because they would
// otherwise wait for a recording nobody stops. Closing the gate before them drops whatever a
// thread still posts.
PushToTalk::~PushToTalk() {
    cancel_pending_stop();
    recording_stop_event_->store(true);
    gate_->close();
    // The capture ends within one block; a recognition request or its pause ends at once.
    cancel_->cancel();
    for (OwnedThread& t : threads_) {
        if (t.thread.joinable()) t.thread.join();
    }
}

void PushToTalk::start_owned_thread(std::function<void()> body) {
    // Finished threads are joined here, so the list does not grow with every recording. Their flag
    // is set as the last step, so the join hardly holds up the UI thread.
    std::erase_if(threads_, [](OwnedThread& t) {
        if (!t.done->load()) return false;
        t.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<const CancelToken> token = cancel_;
    threads_.push_back({std::thread([token, done, body = std::move(body)] {
                            {
                                CancelScope scope(token);
                                body();
                            }
                            // Set after the scope has closed, so that nothing but the thread's
                            // return is left. An exception leaving body would end the program, so
                            // body has to handle its own failures.
                            done->store(true);
                        }),
                        done});
}

bool PushToTalk::check_audio_dependencies() const {
    return options_.speech_sdk_available && options_.audio_capture == AudioCaptureStatus::Available;
}

// Suppose a release at 1000 has started the gap timer. A press also stamped 1000 cancels the timer
// and the recording goes on; one stamped 1015 ends the old recording and starts a new one. If the
// timer has already fired, the press stamped 1000 is swallowed without starting anything.
bool PushToTalk::on_key_press(bool records, bool auto_repeat, unsigned long timestamp) {
    if (!records) return false;
    if (auto_repeat) return true;
    const bool repeats_release = timestamp != 0 && timestamp == released_at_;
    if (pending_stop_) {
        cancel_pending_stop();
        // The hold goes on, unless the timestamps show a release and a new press.
        if (timestamp == 0 || released_at_ == 0 || repeats_release) return true;
        on_stop_recording();
    } else if (repeats_release) {
        return true;  // handled late, but the same hold: its recording has already ended
    }
    if (!is_recording_) on_start_recording();
    return true;
}

bool PushToTalk::on_key_release(bool records, bool auto_repeat, unsigned long timestamp) {
    if (!records) return false;
    if (auto_repeat) return true;
    released_at_ = timestamp;
    // A second release during the gap leaves the first timer running, so the end is not put off
    // and no timer's id is lost.
    if (is_recording_ && !pending_stop_) {
        pending_stop_ = scheduler_.single_shot(kRepeatGapMs, [this] {
            // The timer has fired, so its id is cleared before on_stop_recording, which would
            // otherwise cancel a spent timer.
            pending_stop_.reset();
            on_stop_recording();
        });
    }
    return true;
}

void PushToTalk::cancel_pending_stop() {
    if (!pending_stop_) return;
    scheduler_.cancel(*pending_stop_);
    pending_stop_.reset();
}

void PushToTalk::on_start_recording() {
    if (options_.await_audio_probe) {
        const std::function<void()> await = std::move(options_.await_audio_probe);
        // A moved-from std::function is not sure to be empty, so it is cleared explicitly, and
        // before the call: the probe is awaited once, and later presses go straight to the checks.
        options_.await_audio_probe = nullptr;
        await();
    }
    if (!options_.speech_sdk_available) {
        show_error_after_event(kMissingDependencyTitle, kMissingSpeechSdk);
        return;
    }
    if (options_.audio_capture != AudioCaptureStatus::Available) {
        // Devices are probed once at start, so a microphone plugged in later needs a restart.
        show_error_after_event(kMissingDependencyTitle, options_.audio_capture == AudioCaptureStatus::NoInputDevice
                                                            ? kNoInputDevice
                                                            : kMissingAudioCapture);
        return;
    }
    if (!options_.recognizer) {
        host_.append_system_line(kNoRecognitionClient);
        return;
    }
    // The button and the space bar can be held together; the second must not replace the stop flag
    // that ends the first one's capture.
    if (is_recording_) return;

    is_recording_ = true;
    // A new flag instead of resetting the old one: the previous thread may not have seen its stop
    // yet and would go on recording if the flag turned false again. The pointer also identifies
    // the recording in end_capture_state.
    recording_stop_event_ = std::make_shared<std::atomic<bool>>(false);
    host_.show_talk_button(true);

    Capture capture{recording_stop_event_, options_.make_source, options_.recognizer, options_.sleeper,
                    options_.fraction};
    auto body = [capture = std::move(capture), gate = gate_] {
        const StopSignal stop = capture.stop;
        // The release and the program's end (the thread's cancel signal, read by the source)
        // end every wait on the device.
        const AudioSource::Stop released = [stop] { return stop->load(); };
        std::unique_ptr<AudioSource> source;
        try {
            source = capture.make_source();
            if (!source->open(released)) {
                source->close();
                return;  // released before the microphone answered: nothing to recognise
            }
        } catch (const std::exception& e) {
            // source is still null when make_source itself threw.
            if (source) source->close();
            const QString why = QString::fromUtf8(e.what());
            gate->post([stop, why](PushToTalk& self) {
                // The button goes back to idle before the box opens, so it does not show a
                // recording for as long as the box stays up.
                self.end_capture_state(stop);
                self.host_.show_error(kMicrophoneTitle, kMicrophoneFailed + why);
            });
            return;
        }

        QByteArray pcm;
        bool read_failed = false;
        // The stop signal is tested before every block, so a release ends the capture within one.
        while (!stop->load()) {
            try {
                const QByteArray block = source->read_block(released);
                if (block.isEmpty()) break;  // released while the block was awaited
                pcm += block;
            } catch (const std::exception&) {
                // Blocks read before the failure are kept and still go to recognition; only an
                // empty recording is dropped below.
                read_failed = true;
                break;
            }
        }
        // Closed before recognition starts, so the microphone is not held during the requests and
        // the pauses between them.
        source->close();
        if (read_failed) gate->post([stop](PushToTalk& self) { self.end_capture_state(stop); });
        if (pcm.isEmpty()) return;  // released at once: nothing to recognise
        if (job_cancelled()) return;  // stopped by the program's end: nobody waits for the text

        const QByteArray wav = make_wav(pcm, {AudioSource::kChannels, AudioSource::kSampleRate,
                                              AudioSource::kSampleWidth});
        // Only the last attempt decides the final line: an error followed by two rejections
        // reports a rejection, while two rejections followed by an error report that error's text.
        bool last_was_rejection = false;
        QString last_error;
        for (int attempt = 1; attempt <= kRecognitionAttempts; ++attempt) {
            try {
                const Json reply = capture.recognize(wav);
                if (accepted(reply)) {
                    const QString text = first_candidate(reply);
                    gate->post([text](PushToTalk& self) { self.send_voice_text(text); });
                    return;
                }
                last_was_rejection = true;
            } catch (const std::exception& e) {
                last_was_rejection = false;
                last_error = QString::fromUtf8(e.what());
            }
            // The pause lies between 1.0 and 2.0, for example 1.25 for a fraction of 0.25. None
            // follows the last attempt, so the failure is reported without delay.
            if (attempt < kRecognitionAttempts) capture.sleep(1.0 + capture.fraction());
        }
        const QString line = last_was_rejection ? kRecognitionRejected : kRecognitionError + last_error;
        gate->post([line](PushToTalk& self) { self.host_.append_system_line(line); });
    };
    // An injected starter gets the body without the cancel token, and the destructor does not join
    // its thread; the stop flag and the closed gate are what still reach it.
    if (options_.start_thread) {
        options_.start_thread(std::move(body));
    } else {
        start_owned_thread(std::move(body));
    }
}

void PushToTalk::show_error_after_event(const QString& title, const QString& text) {
    // A modal box opened inside the press's handling would run its own event loop while the
    // button still waits for that press; it opens once the press has been handled.
    gate_->post([title, text](PushToTalk& self) { self.host_.show_error(title, text); });
}

void PushToTalk::on_stop_recording() {
    // Also done when the button ends the recording during the space bar's gap, since the old timer
    // could otherwise stop a recording started just after. The call only sets the flag and does
    // not wait for the thread; a repeated call changes nothing.
    cancel_pending_stop();
    if (!is_recording_) return;
    is_recording_ = false;
    recording_stop_event_->store(true);
    host_.show_talk_button(false);
}

void PushToTalk::end_capture_state(const StopSignal& capture) {
    // A late failure of an earlier capture carries another flag and must not end the recording now
    // running. After a release the state is already idle, and the button is not touched twice.
    if (capture != recording_stop_event_ || !is_recording_) return;
    is_recording_ = false;
    host_.show_talk_button(false);
}

void PushToTalk::send_voice_text(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    // Tested when the text arrives, not when the key is pressed. Without a client the recognised
    // text is dropped and only the notice appears.
    if (!host_.has_chat_client()) {
        host_.append_system_line(kNoChatClient);
        return;
    }
    host_.send_user_message(trimmed);
    // The next space-bar press records again instead of typing a blank.
    host_.focus_transcript();
}

}  // namespace tessomir
