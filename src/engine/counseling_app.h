#pragma once
// The conversation engine: the one application object. It owns the live conversation, the
// round in progress, the role, therapy and current client, the service clients and the
// stores. It reaches the window only through View and time/threads only through Scheduler
// and WorkerPool. Every operation runs on the UI thread; jobs get copies and post results.
#include "core/app_config.h"
#include "core/conversation.h"
#include "core/daily_log.h"
#include "core/json_fwd.h"
#include "core/records.h"
#include "core/stores.h"
#include "engine/availability.h"
#include "engine/push_to_talk.h"
#include "engine/random_background.h"
#include "engine/scheduler.h"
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
#include <set>
#include <vector>

namespace tessomir {

struct AppContext {
    QString data_dir;                    // the four data files live here
    QString home_dir;                    // the daily log goes under it
    QString key_file;                    // SecretBox key file
    std::shared_ptr<HttpClient> http;    // shared by all services
    Sleeper sleeper = real_sleep;        // chat pauses and retry delays
    RandomInt random = default_random_int();   // draws of the random client background
    std::function<bool()> audio_probe = audio_capture_available;   // probed once at start
    AudioSourceFactory audio_source = make_portaudio_source;        // push-to-talk capture
};

class CounselingApp {
public:
    // Runs the start-up sequence: settings, services, stores, therapies, state, log, then
    // view.create_widgets(*this), the first reset, and view.show_api_dialog() 100 ms later
    // (through the Scheduler) when no chat key is set.
    CounselingApp(View& view, Scheduler& scheduler, WorkerPool& pool, AppContext context);
    ~CounselingApp();
    CounselingApp(const CounselingApp&) = delete;
    CounselingApp& operator=(const CounselingApp&) = delete;

    // ---- state (UI thread) ----
    AppConfig config;
    std::shared_ptr<DeepSeekService> ai_service;          // absent without a chat key
    std::shared_ptr<BaiduTTSService> tts_service;         // absent without both Baidu keys
    std::shared_ptr<AipSpeech> baidu_client;              // speech recognition, made once at start
    std::unique_ptr<ClientRepository> client_repo;
    std::vector<std::shared_ptr<ClientProfile>> clients;
    std::shared_ptr<ClientProfile> current_client;
    std::shared_ptr<ClientProfile> current_client_used;
    std::optional<RandomBackground> client_background;
    std::unique_ptr<ClientModeSessionStore> client_mode_store;
    QStringList custom_therapies;
    QStringList all_therapies;
    QString role;
    QString therapy_approach;
    QString counselor_gender = QStringLiteral("女");
    std::optional<int> ai_client_voice;
    bool real_time_analysis = false;
    bool voice_output_enabled = false;
    int chat_font_size = 16;
    int supervisor_font_size = 14;
    bool show_suggestion = true;
    std::vector<ConversationMessage> messages;
    std::vector<Json> current_session_messages;           // round records of the round in progress
    bool is_processing = false;
    bool is_recording = false;                            // mirrors push_to_talk, which owns the stop signal
    DailyLog history;                                     // the daily conversation log
    const QString& history_file() const { return history.path(); }
    QStringList supervisor_chat_history;
    QHash<QString, QString> quote_map;                    // quote token -> full passage
    Availability availability;
    // The space bar and the talk button; the window forwards its key and button events here.
    std::unique_ptr<PushToTalk> push_to_talk;
    // Identity of the live conversation: bumped whenever messages is replaced, so late
    // analysis results never land in a later conversation.
    int conversation_generation = 0;

    // ---- conversation ----
    void init_services();
    bool has_active_conversation() const;
    QString build_system_prompt() const;
    QString build_welcome_message() const;
    void add_message(const QString& role, const QString& content);
    void send_message();
    RandomBackground generate_random_client_background();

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
    bool timer_running() const { return session_start_.has_value(); }

    // ---- supervision ----
    void submit_analysis(int index);
    bool analysis_in_flight(int index) const { return analyzing_.count(index) > 0; }
    // The colour an analysis icon tag ("analysis_{n}") should have now.
    QString analysis_icon_color(const QString& tag) const;
    // Click on the icon of message n: starts its analysis unless analysed or in flight.
    void on_analysis_click(int index);

    // ---- supervisor questions and quotes ----
    void supervisor_send();
    void quote_selected_text();
    // A deleted quote token leaves the map.
    void forget_quote(const QString& token);

private:
    void open_fresh_conversation();
    void save_message_to_history(const QString& role, const QString& content,
                                 const QString& analysis) const;
    void submit_chat_request(bool show_typing_hint);
    void on_api_response(const QString& reply);
    void on_api_error(const QString& text);
    void submit_speech(const QString& content);

    bool save_current_session_with_progress();
    bool save_client_mode_session_with_progress();
    bool run_with_progress(bool (CounselingApp::*save)());
    bool save_current_session();
    bool save_client_mode_session();
    std::pair<QString, Json> summarize_round() const;
    std::vector<SessionMessage> round_messages() const;
    bool save_layer_for_reset();
    void follow_client_voice(const std::shared_ptr<ClientProfile>& profile);

    void reset_session_timer();
    void start_session_timer();
    void tick_session_timer();
    void cancel_timer_job();

    void apply_analysis(int generation, int index, const Json& result);
    void analysis_failed(int generation, const QString& fault);
    void end_analysis(int generation, int index, bool produced_result);
    void refresh_after_analysis(int index);

    // Posts fn to the UI thread; it is dropped if the application is gone by then.
    void post_to_ui(std::function<void(CounselingApp&)> fn);

    View& view_;
    Scheduler& scheduler_;
    WorkerPool& pool_;
    AppContext context_;
    std::optional<QDateTime> session_start_;
    std::optional<int> timer_after_id_;
    std::set<int> analyzing_;
    std::shared_ptr<CounselingApp*> self_;
    class TalkHost;
    std::unique_ptr<TalkHost> talk_host_;
};

}  // namespace tessomir
