// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation engine: the one application object the window talks to. It owns the live
// conversation, the round in progress, the role and therapy, and the service clients; the
// client profiles live in ClientLibrary, the supervisor's side in Supervision, the therapy
// approaches in TherapyList. It reaches the window only through View and time/threads only
// through Scheduler and WorkerPool. Every operation runs on the UI thread; jobs get copies
// and post results.
#include "core/app_config.h"
#include "core/conversation.h"
#include "core/daily_log.h"
#include "core/json_fwd.h"
#include "core/records.h"
#include "core/stores.h"
#include "engine/analysis_rules.h"
#include "engine/availability.h"
#include "engine/cancellable_pool.h"
#include "engine/client_library.h"
#include "engine/client_styles.h"
#include "engine/deferring_scheduler.h"
#include "engine/once_task.h"
#include "engine/push_to_talk.h"
#include "engine/random_background.h"
#include "engine/scheduler.h"
#include "engine/supervision.h"
#include "engine/therapy_list.h"
#include "engine/view.h"
#include "services/aip_speech.h"
#include "services/audio_capture.h"
#include "services/baidu_tts_service.h"
#include "services/deepseek_service.h"
#include "services/http_client.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tessomir {

struct AppContext {
    QString data_dir;                    // the four data files live here
    QString home_dir;                    // the daily log goes under it
    QString key_file;                    // SecretBox key file
    std::shared_ptr<HttpClient> http;    // shared by all services
    Sleeper sleeper = real_sleep;        // chat pauses and retry delays
    RandomInt random = default_random_int();   // draws of the random client background
    std::function<AudioCaptureStatus()> audio_probe = probe_audio_capture;   // probed once at start
    AudioSourceFactory audio_source = make_portaudio_source;        // push-to-talk capture
    // The player of spoken replies, made with each speech service.
    std::function<std::shared_ptr<AudioPlayer>()> audio_player = make_audio_player;
    // The client profiles and the client-mode rounds are read on the worker pool while the
    // window is built, so the first paint never waits for them; the audio probe goes to the
    // pool once the window has been painted (on_window_painted), so PortAudio's scan of the
    // sound devices does not compete with building and painting it. Off: both done in the
    // constructor before the window is built (the tests' start, whose state is the same).
    bool load_in_background = true;
    // Called on the UI thread right after the stores loaded in the background have been
    // applied (the start-up bench times it).
    std::function<void()> on_stores_loaded;
};

class CounselingApp {
public:
    // Runs the start-up sequence: settings, services, therapies, state, log, then
    // view.create_widgets(*this), the first reset, and view.show_api_dialog() 100 ms later
    // (through the Scheduler) when no chat key is set. The two record stores load on the
    // worker pool meanwhile, the audio probe after the window's first paint (see
    // AppContext::load_in_background); their results are applied on the UI thread when they
    // arrive, or earlier, waiting for them, by the first operation that needs them.
    CounselingApp(View& view, Scheduler& scheduler, WorkerPool& pool, AppContext context);
    ~CounselingApp();
    CounselingApp(const CounselingApp&) = delete;
    CounselingApp& operator=(const CounselingApp&) = delete;

    // ---- state, read-only (UI thread) ----
    const AppConfig& config() const { return config_; }
    const std::shared_ptr<DeepSeekService>& ai_service() const { return ai_service_; }   // absent without a chat key
    const std::shared_ptr<BaiduTTSService>& tts_service() const { return tts_service_; }  // absent without both Baidu keys
    const std::shared_ptr<AipSpeech>& baidu_client() const { return baidu_client_; }      // recognition, made once at start
    // The loaded profiles and the current client as applied so far: empty and none until
    // stores_loaded() (the window draws them; every engine operation that uses the stores
    // waits for the load first).
    const std::vector<std::shared_ptr<ClientProfile>>& clients() const;
    const std::shared_ptr<ClientProfile>& current_client() const;
    const std::shared_ptr<ClientProfile>& current_client_used() const;
    // The stores' load has been applied.
    bool stores_loaded() const { return clients_ != nullptr; }
    // The audio probe's outcome has been applied to availability() and push-to-talk.
    bool audio_probed() const { return audio_probe_ == nullptr; }
    const std::optional<RandomBackground>& client_background() const { return client_background_; }
    const QStringList& custom_therapies() const { return therapies_.custom_therapies(); }
    const QStringList& all_therapies() const { return therapies_.all_therapies(); }
    const QString& role() const { return role_; }
    const QString& therapy_approach() const { return therapy_approach_; }
    const QString& counselor_gender() const { return counselor_gender_; }
    const std::optional<int>& ai_client_voice() const { return ai_client_voice_; }
    bool real_time_analysis() const { return real_time_analysis_; }
    bool voice_output_enabled() const { return voice_output_enabled_; }
    const std::vector<ConversationMessage>& messages() const { return messages_; }
    // Round records of the round in progress.
    const std::vector<Json>& current_session_messages() const { return current_session_messages_; }
    bool is_processing() const { return is_processing_; }
    bool is_recording() const { return is_recording_; }    // mirrors push-to-talk, which owns the stop signal
    const DailyLog& history() const { return history_; }   // the daily conversation log
    const QString& history_file() const { return history_.path(); }
    const Supervision& supervision() const { return *supervision_; }
    const QStringList& supervisor_chat_history() const { return supervision_->supervisor_chat_history(); }
    const QHash<QString, QString>& quote_map() const { return supervision_->quote_map(); }   // token -> passage
    // Audio capture reads as unavailable until audio_probed().
    const Availability& availability() const { return availability_; }
    // Identity of the live conversation: bumped whenever messages are replaced, so late
    // analysis results never land in a later conversation.
    int conversation_generation() const { return conversation_generation_; }
    bool timer_running() const { return session_start_.has_value(); }

    // ---- what the window's dialogs and controls edit in place ----
    // The settings: the API dialog and the sash memory change and save them.
    AppConfig& config() { return config_; }
    // Both wait for the stores' load when it has not been applied yet.
    ClientRepository& client_repo() { return library().client_repo(); }
    ClientModeSessionStore& client_mode_store() { return library().client_mode_store(); }
    // The space bar and the talk button; the window forwards its key and button events here.
    PushToTalk& push_to_talk() { return *push_to_talk_; }

    // The window has been painted for the first time: in the background start the audio
    // probe goes to the worker pool now. Only its first call counts; after a push-to-talk
    // press that already ran the probe, and in the start that probed in the constructor, it
    // does nothing.
    void on_window_painted();

    // ---- conversation ----
    void init_services();
    // The settings dialog's "测试连接": one minimal chat request with the given key and
    // endpoints on the worker pool; `done` gets the Chinese result line on the UI thread
    // (dropped once the engine is gone). Defined in engine/connection_test.cpp.
    void test_chat_connection(const QString& key, const Endpoints& endpoints,
                              std::function<void(bool ok, const QString& result)> done);
    bool has_active_conversation() const;
    // In role "咨询师" it carries the chosen client style's paragraph at its end.
    QString build_system_prompt() const;
    QString build_welcome_message() const;
    void add_message(const QString& role, const QString& content);
    void send_message();
    RandomBackground generate_random_client_background();
    void set_real_time_analysis(bool on) { real_time_analysis_ = on; }
    void set_voice_output(bool on) { voice_output_enabled_ = on; }
    // Replies of the conversation and the supervisor's answers are streamed into their cards
    // ("stream": true) or asked for whole, as before (off, the default here; the window turns
    // it on from its own setting).
    void set_stream_replies(bool on) { stream_replies_ = on; }
    bool stream_replies() const { return stream_replies_; }
    // Remembers the chosen font preset in the settings (written only when it changed).
    void set_font_preset(const QString& preset);
    // The AI client's conversation style ("默认" or a name of client_styles(); an unknown name
    // counts as "默认"). In role "咨询师" the live system entry's style paragraph is replaced
    // at once, so the next request carries it; the transcript gets no line.
    void set_client_style(const QString& style);
    const QString& client_style() const { return client_style_; }

    // Stops every job at its next network wait or retry pause (the program is closing).
    void cancel_jobs() { pool_.cancel_all(); }
    // A job of the window's dialogs (the material upload's extraction) on the worker pool.
    void submit_job(std::function<void()> job) { pool_.submit(std::move(job)); }

    // ---- closing the window ----
    // Whether the window may close now. A round with messages no saved round holds is not
    // dropped silently: "本轮对话尚未保存，是否保存后退出？" with 保存 (the save of 结束咨询,
    // summary and all; a failed save keeps the window), 不保存 and 取消. During a save the
    // answer is no, and the window is closed (asked again) once the save is over.
    bool confirm_close();

    // ---- round lifecycle ----
    // Returns false when the reset stopped (a No, or a save that failed).
    bool reset_conversation(bool skip_confirm = false);
    void end_session();
    void set_role(const QString& new_role);
    void set_therapy(const QString& therapy);
    void on_gender_change(const QString& gender_word);
    // By value: a save inside reloads the store and replaces `clients`.
    void select_client(std::shared_ptr<ClientProfile> profile);
    void refresh_client_list();
    void update_client_btn_label();
    QString client_button_label() const;
    // `round` is copied at once; `profile` is the profile it belongs to, or null.
    void load_session(const Session* round, std::shared_ptr<ClientProfile> profile);

    // ---- custom therapies ----
    // The dialog's text: a new name is appended to the custom list and written to its file.
    TherapyListChange add_custom_therapy(const QString& name);
    bool is_custom_therapy(const QString& name) const { return therapies_.is_custom(name); }
    // Deletes a custom approach from the list and its file; a built-in one is refused.
    TherapyListChange delete_custom_therapy(const QString& name);

    // ---- supervision ----
    void submit_analysis(int index) { supervision_->submit_analysis(index); }
    bool analysis_in_flight(int index) const { return supervision_->analysis_in_flight(index); }
    // What message n's analysis icon shows now.
    AnalysisIconState analysis_icon_state(int index) const { return supervision_->analysis_icon_state(index); }
    // Click on the icon of message n: starts its analysis unless analysed or in flight.
    void on_analysis_click(int index) { supervision_->on_analysis_click(index); }

    // ---- supervisor questions and quotes ----
    void supervisor_send() { supervision_->supervisor_send(); }
    void quote_selected_text() { supervision_->quote_selected_text(); }
    // A deleted quote token leaves the map.
    void forget_quote(const QString& token) { supervision_->forget_quote(token); }

private:
    friend struct CounselingAppTestPeer;   // tests/engine/engine_harness.h

    // The stores, their load applied first (waiting for it when needed).
    ClientLibrary& library();
    void start_loads();
    // Runs `task` on the worker pool, then `apply` on the UI thread while the engine lives.
    template <typename Result>
    void submit_and_apply(std::shared_ptr<OnceTask<Result>> task, void (*apply)(CounselingApp&));
    // The loaded stores reach the engine and the window: the current client, the opening
    // conversation's system entry (built before the load), the client button, the status and
    // the start-up notices.
    void apply_loaded_stores(std::unique_ptr<ClientLibrary> library);
    // The audio probe's outcome reaches availability() and push-to-talk (waiting for it).
    void apply_audio_probe();
    // The boxes for what start-up could not read, once the stores have been read.
    void post_startup_notices();
    void open_fresh_conversation();
    void replace_conversation();
    // Empties the round records; the live messages then have no record any more.
    void clear_round_records();
    // An analysis result for live message `index`: on the message and on its round record.
    void store_analysis(int index, const Json& result);
    void save_message_to_history(const QString& role, const QString& content,
                                 const QString& analysis) const;
    void submit_chat_request(bool show_typing_hint);
    // Both take the generation the request was made in.
    void on_api_response(int generation, int serial, const QString& reply);
    void on_api_error(int generation, int serial, const QString& text);
    void end_chat_request();
    void submit_speech(const QString& content);
    // add_message, with the speech job left out when the reply was already spoken as it came.
    void append_message(const QString& role, const QString& content, bool speak);
    // A streamed reply of request `serial`: the next delta, and the text of an attempt that failed.
    void on_reply_delta(int serial, const QString& delta);
    void on_reply_discarded(int serial);
    // The reply being streamed goes (its card, its speech) when its conversation is replaced.
    void drop_streamed_reply();
    // Closes request `serial`'s streamed card before its complete reply is added; true when
    // the reply was spoken piece by piece as it came (its speech now gets the last pieces).
    bool finish_streamed_reply(int serial, const QString& reply);

    bool save_current_session_with_progress();
    bool save_client_mode_session_with_progress();
    bool run_with_progress(bool (CounselingApp::*save)());
    bool save_current_session();
    bool save_client_mode_session();
    // Asks for the summary on the worker pool while the progress dialog waits for it.
    std::pair<QString, Json> summarize_round();
    std::vector<SessionMessage> round_messages() const;
    bool save_layer_for_reset();
    // The round records have a destination: the client-mode store, or the current client.
    bool round_has_destination() const;
    // Saves the round records to their destination, with the progress dialog.
    bool save_round_with_progress();
    void report_therapy_write(const TherapyListChange& change);
    void follow_client_voice(const std::shared_ptr<ClientProfile>& profile);

    void reset_session_timer();
    void start_session_timer();
    void tick_session_timer();
    void cancel_timer_job();

    View& view_;
    // Every result and timer of the engine goes through it; a save holds results back. Shared
    // with the jobs, which may post after the engine is gone.
    std::shared_ptr<DeferringScheduler> gate_;
    DeferringScheduler& scheduler_;
    // Every job of the engine runs through it; the destructor cancels them all.
    CancellablePool pool_;
    AppContext context_;

    AppConfig config_;
    std::shared_ptr<DeepSeekService> ai_service_;
    std::shared_ptr<BaiduTTSService> tts_service_;
    std::shared_ptr<AipSpeech> baidu_client_;
    // Null until the load is applied; reached through library().
    std::unique_ptr<ClientLibrary> clients_;
    std::shared_ptr<OnceTask<std::unique_ptr<ClientLibrary>>> stores_load_;
    std::shared_ptr<OnceTask<AudioCaptureStatus>> audio_probe_;   // null once applied
    bool audio_probe_submitted_ = false;   // handed to the pool (after the first paint)
    // The live system entry was built without the client-mode rounds (the opening conversation
    // while the stores load); it is rebuilt when they arrive.
    bool system_entry_before_load_ = false;
    bool widgets_built_ = false;
    std::optional<RandomBackground> client_background_;
    TherapyList therapies_;
    QString role_;
    QString therapy_approach_;
    QString counselor_gender_ = QStringLiteral("女");
    std::optional<int> ai_client_voice_;
    bool real_time_analysis_ = false;
    bool voice_output_enabled_ = false;
    bool stream_replies_ = false;
    // The conversation reply being streamed, while its request runs; null otherwise.
    struct StreamedReply;
    std::unique_ptr<StreamedReply> streamed_reply_;
    int chat_request_serial_ = 0;
    std::vector<ConversationMessage> messages_;
    std::vector<Json> current_session_messages_;
    // The role the live conversation was opened in. Its round records belong to that role's
    // destination (the client-mode store, or the client the conversation was built from),
    // whatever the role is switched to before they are saved.
    QString conversation_role_;
    // For each live message, the index of its round record, or -1 (system lines, messages of
    // a loaded round, a counsellor conversation without a client); shorter when the tail has none.
    std::vector<int> round_record_of_;
    bool is_processing_ = false;
    bool is_recording_ = false;
    bool saving_ = false;                // a save with progress runs
    bool close_after_save_ = false;      // the window asked to close during it
    DailyLog history_;
    Availability availability_;
    int conversation_generation_ = 0;

    QString client_style_ = DEFAULT_CLIENT_STYLE;
    QString system_continuation_;   // a loaded round's continuation text ending the system entry
    std::optional<QDateTime> session_start_;
    std::optional<int> timer_after_id_;
    std::shared_ptr<CounselingApp*> self_;
    class Link;
    std::unique_ptr<Link> link_;
    std::unique_ptr<Supervision> supervision_;
    std::unique_ptr<PushToTalk> push_to_talk_;
};

}  // namespace tessomir
