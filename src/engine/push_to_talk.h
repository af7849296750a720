// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Push-to-talk: holding the talk button or the space bar records from the microphone; the
// release ends the recording, which is recognised on the capture's own thread and sent like a
// typed message. The UI thread owns every field here; a capture thread owns its stream and
// blocks, reads only its own stop signal and posts everything else back.
#include "core/json_fwd.h"
#include "engine/scheduler.h"
#include "services/aip_speech.h"
#include "services/audio_capture.h"
#include "services/cancel_token.h"
#include "services/deepseek_service.h"  // Sleeper, real_sleep

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tessomir {

namespace talk_button {
inline const QString IDLE_TEXT = QStringLiteral("🎤 按住说话");
inline const QString RECORDING_TEXT = QStringLiteral("🎤 录音中...");
inline const QString RECORDING_COLOR = QStringLiteral("#E74C3C");
}  // namespace talk_button

// What push-to-talk asks of the window and the conversation; called on the UI thread only.
class PushToTalkHost {
public:
    virtual ~PushToTalkHost() = default;
    // recording: talk_button::RECORDING_TEXT in RECORDING_COLOR; else IDLE_TEXT in the idle colour.
    virtual void show_talk_button(bool recording) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // A "system_display" line in the transcript.
    virtual void append_system_line(const QString& text) = 0;
    virtual bool has_chat_client() const = 0;
    // Adds the text as a "user" message and submits the chat request as the send flow does,
    // without the typing hint and without checking for a pending reply.
    virtual void send_user_message(const QString& text) = 0;
    // Keyboard focus to the transcript view, or to the main window when that fails.
    virtual void focus_transcript() = 0;
};

// Recognises one whole WAV recording; returns the service's reply mapping, throws on failure.
using Recognizer = std::function<Json(const QByteArray& wav)>;
// The recognition call of push-to-talk: format "wav", rate 16000, {"dev_pid": 1537}.
Recognizer make_recognizer(std::shared_ptr<AipSpeech> client);

// Runs a capture on a thread of its own. Empty (production): a thread PushToTalk owns; its
// end stops the capture, cancels the recognition's request and pauses, and joins the thread.
using ThreadStarter = std::function<void(std::function<void()>)>;

// Uniform in [0, 1): the random part of the pause between recognition attempts.
using FractionSource = std::function<double()>;
double random_fraction();

struct PushToTalkOptions {
    bool speech_sdk_available = true;
    AudioCaptureStatus audio_capture = AudioCaptureStatus::LibraryMissing;
    // Set while start-up still probes the audio system: called before a press is judged, it
    // waits for the probe and hands its outcome to set_audio_capture.
    std::function<void()> await_audio_probe;
    Recognizer recognizer;  // empty when there is no recognition client
    AudioSourceFactory make_source = make_portaudio_source;
    Sleeper sleeper = real_sleep;
    FractionSource fraction = random_fraction;
    ThreadStarter start_thread;
};

// The space bar records unless the keyboard focus is in one of the text boxes: the box itself
// or anything inside it (a text edit's viewport).
bool space_bar_records(const QObject* focus, std::initializer_list<const QObject*> text_boxes);

class PushToTalk {
public:
    static constexpr int kRecognitionAttempts = 3;

    PushToTalk(Scheduler& scheduler, PushToTalkHost& host, PushToTalkOptions options);
    // Stops the recording, cancels what the capture threads wait for and joins them; a
    // capture thread of an injected starter still running afterwards posts nothing.
    ~PushToTalk();
    PushToTalk(const PushToTalk&) = delete;
    PushToTalk& operator=(const PushToTalk&) = delete;

    // Between an unflagged release and the press that repeats it: a release whose press has
    // not come within this time ends the recording. Below one 64 ms block, so a real release
    // records at most one block more.
    static constexpr int kRepeatGapMs = 40;

    // The space bar. `records` is space_bar_records(...) for the current focus. Returns true
    // when the key is consumed; false lets it through so a blank is typed. One hold is one
    // recording: auto-repeated events start or stop nothing, and neither does a release
    // followed at once by a press of the key (an X server's repeat that the toolkit did not
    // flag): "at once" is within kRepeatGapMs, or with the release's own timestamp (the
    // events' time in ms, 0 when unknown) however late the press is handled.
    bool on_key_press(bool records, bool auto_repeat = false, unsigned long timestamp = 0);
    bool on_key_release(bool records, bool auto_repeat = false, unsigned long timestamp = 0);

    // The talk button's press and release.
    void on_start_recording();
    void on_stop_recording();

    bool check_audio_dependencies() const;
    // The audio probe's outcome, when start-up learns it after construction.
    void set_audio_capture(AudioCaptureStatus status) { options_.audio_capture = status; }
    bool is_recording() const { return is_recording_; }

    // The recognised text, on the UI thread: trimmed; blank sends nothing.
    void send_voice_text(const QString& text);

private:
    class Gate;
    using StopSignal = std::shared_ptr<std::atomic<bool>>;

    // The box of a missing dependency, posted so that it opens after the press event.
    void show_error_after_event(const QString& title, const QString& text);
    // Ends the recording state after a capture failure, only while it is the current capture.
    void end_capture_state(const StopSignal& capture);

    // Starts `body` on a thread of our own (joining the ones that have finished).
    void start_owned_thread(std::function<void()> body);

    struct OwnedThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void cancel_pending_stop();

    Scheduler& scheduler_;
    PushToTalkHost& host_;
    PushToTalkOptions options_;
    std::shared_ptr<Gate> gate_;
    bool is_recording_ = false;
    StopSignal recording_stop_event_;
    std::optional<int> pending_stop_;       // the space bar's release, until its gap has passed
    unsigned long released_at_ = 0;         // the space bar's last release, 0 when unknown
    std::shared_ptr<CancelToken> cancel_ = std::make_shared<CancelToken>();
    std::vector<OwnedThread> threads_;
};

}  // namespace tessomir
