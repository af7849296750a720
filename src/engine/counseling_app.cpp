// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the fresh-conversation core, add_message, the send-and-reply exchange and the
// settings the toolbar changes.
#include "engine/counseling_app.h"

#include "core/speech_text.h"
#include "engine/reply_stream.h"
#include "services/speech_queue.h"

#include "core/constants.h"
#include "core/custom_therapies.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/paths.h"
#include "core/qt_strings.h"
#include "core/text.h"
#include "engine/prompts.h"
#include "engine/speech_job.h"
#include "engine/startup_notices.h"
#include "engine/texts.h"
#include "services/network_error_text.h"

namespace tessomir {

struct CounselingApp::StreamedReply {
    StreamedReply(Scheduler& scheduler, StreamCard card, int request_serial, bool typing)
        : serial(request_serial), show_typing_hint(typing), card(scheduler, std::move(card)) {}
    int serial;
    bool show_typing_hint;
    ReplyStream card;
    IncrementalSplit pieces;
    std::shared_ptr<SpeechQueue> speech;   // set once the first piece has gone to speech
    bool speech_declined = false;          // voice output was off when the first piece was ready
};

}  // namespace tessomir

namespace tessomir {

namespace {
QString data_path(const AppContext& c, const char* name) { return data_file(c.data_dir, name); }
}  // namespace

// What push-to-talk and supervision ask of the window and the conversation.
class CounselingApp::Link final : public PushToTalkHost, public SupervisionHost {
public:
    explicit Link(CounselingApp& app) : app_(app) {}
    // ---- PushToTalkHost ----
    void show_talk_button(bool recording) override {
        app_.is_recording_ = recording;
        app_.view_.show_talk_button(recording);
    }
    void show_error(const QString& title, const QString& text) override { app_.view_.show_error(title, text); }
    void append_system_line(const QString& text) override { app_.add_message(QStringLiteral("system_display"), text); }
    bool has_chat_client() const override { return app_.ai_service_ != nullptr; }
    void send_user_message(const QString& text) override {
        app_.add_message(QStringLiteral("user"), text);
        // A spoken message joins the path of a typed one after the checks of send_message; false
        // leaves out the typing hint.
        app_.submit_chat_request(false);
    }
    void focus_transcript() override { app_.view_.focus_transcript(); }

    // ---- SupervisionHost ----
    const std::vector<ConversationMessage>& messages() const override { return app_.messages_; }
    const QString& role() const override { return app_.role_; }
    const QString& therapy_approach() const override { return app_.therapy_approach_; }
    std::shared_ptr<DeepSeekService> ai_service() const override { return app_.ai_service_; }
    int conversation_generation() const override { return app_.conversation_generation_; }
    bool stream_replies() const override { return app_.stream_replies_; }
    void set_analysis(int index, const Json& result) override { app_.store_analysis(index, result); }

private:
    CounselingApp& app_;
};

// Builds in a fixed order: the stores or their background load, the services, the availability,
// the two helpers over link_, the widgets, then the opening conversation. The helpers and widgets
// must exist before that last step, which calls supervision_ and draws into the view.
CounselingApp::CounselingApp(View& view, Scheduler& scheduler, WorkerPool& pool, AppContext context)
    : view_(view),
      gate_(std::make_shared<DeferringScheduler>(scheduler)),
      scheduler_(*gate_),
      pool_(pool),
      context_(std::move(context)),
      config_(data_file(context_.data_dir, CONFIG_FILE),
              context_.key_file.isEmpty() ? SecretBox::default_key_file() : context_.key_file),
      // Read here, in the order of the data files, when the stores do not load in the background.
      clients_(context_.load_in_background
                   ? nullptr
                   : std::make_unique<ClientLibrary>(data_path(context_, CLIENTS_FILE),
                                                     data_path(context_, CLIENT_MODE_SESSIONS_FILE))),
      therapies_(data_path(context_, CUSTOM_THERAPIES_FILE)),
      history_(context_.home_dir),
      self_(std::make_shared<CounselingApp*>(this)) {
    if (!context_.http) context_.http = make_curl_http_client();
    // First, so the workers read while the window is being built.
    if (context_.load_in_background) start_loads();
    init_services();
    role_ = Role::CLIENT;
    therapy_approach_ = DEFAULT_THERAPY;
    history_.ensure_dir();
    // In the background the audio capture reads as unavailable until the probe has answered.
    availability_ = probe_availability(audio_probe_ ? [] { return AudioCaptureStatus::LibraryMissing; }
                                                    : context_.audio_probe);
    // The app id decides whether a client is tried. A constructor that throws leaves baidu_client_
    // null, and push-to-talk then gets no recognizer.
    if (availability_.speech_sdk && !config_.baidu_app_id.isEmpty()) {
        try {
            baidu_client_ = std::make_shared<AipSpeech>(config_.baidu_app_id, config_.baidu_api_key,
                                                        config_.baidu_secret_key, config_.endpoints, context_.http);
        } catch (const std::exception& e) {
            qCWarning(lcEngine).noquote() << QStringLiteral("百度语音客户端初始化失败: ") + QString::fromUtf8(e.what());
        }
    }
    link_ = std::make_unique<Link>(*this);
    supervision_ = std::make_unique<Supervision>(*link_, view_, gate_, pool_);
    PushToTalkOptions talk;
    talk.speech_sdk_available = availability_.speech_sdk;
    talk.audio_capture = availability_.audio_capture_status;
    if (baidu_client_) talk.recognizer = make_recognizer(baidu_client_);
    talk.make_source = context_.audio_source;
    talk.sleeper = context_.sleeper;
    // A press judged before the probe has answered waits for it.
    if (audio_probe_) talk.await_audio_probe = [this] { apply_audio_probe(); };
    push_to_talk_ = std::make_unique<PushToTalk>(scheduler_, *link_, std::move(talk));

    view_.create_widgets(*this);
    widgets_built_ = true;
    // The opening conversation: a reset with nothing to ask, which need not wait for the stores.
    open_fresh_conversation();
    // With a background load the notices are posted by apply_loaded_stores instead, so they are
    // posted once either way.
    if (!stores_load_) post_startup_notices();
    if (config_.deepseek_key.isEmpty()) {
        std::weak_ptr<CounselingApp*> alive = self_;
        // Runs later, when the app may already be gone, so it holds only a weak handle and locks
        // it first.
        scheduler_.single_shot(100, [alive] {
            auto app = alive.lock();
            if (!app) return;
            CounselingApp& self = **app;
            if (self.stores_loaded()) {
                self.view_.show_api_dialog();
                return;
            }
            // The boxes for unreadable files come before the settings dialog, as when the
            // stores were read before the window: the load is applied now (its boxes are
            // posted) and the dialog is posted behind them.
            self.library();
            self.scheduler_.post([alive] {
                if (auto later = alive.lock()) (*later)->view_.show_api_dialog();
            });
        });
    }
}

CounselingApp::~CounselingApp() {
    // A streamed reply's speech job waits for pieces that will never come.
    if (streamed_reply_ && streamed_reply_->speech) streamed_reply_->speech->abort();
    // Requests still out and retry pauses end now, so the pool's threads are free at exit.
    pool_.cancel_all();
    cancel_timer_job();
    self_.reset();
    push_to_talk_.reset();   // before the host it calls
    supervision_.reset();
}

namespace {
// Returned while clients_ is null, so the accessors below can give out a reference without naming
// a temporary.
const std::vector<std::shared_ptr<ClientProfile>> kNoClients;
const std::shared_ptr<ClientProfile> kNoClient;
}  // namespace

const std::vector<std::shared_ptr<ClientProfile>>& CounselingApp::clients() const {
    return clients_ ? clients_->clients() : kNoClients;
}

const std::shared_ptr<ClientProfile>& CounselingApp::current_client() const {
    return clients_ ? clients_->current_client() : kNoClient;
}

const std::shared_ptr<ClientProfile>& CounselingApp::current_client_used() const {
    return clients_ ? clients_->current_client_used() : kNoClient;
}

QString CounselingApp::client_button_label() const {
    return clients_ ? clients_->client_button_label() : texts::CLIENT_BUTTON_NONE;
}

// Makes two once-only tasks for the pool, whose results the UI thread can also ask for early:
// library() takes the store load and apply_audio_probe() the probe.
void CounselingApp::start_loads() {
    const QString clients_file = data_path(context_, CLIENTS_FILE);
    const QString rounds_file = data_path(context_, CLIENT_MODE_SESSIONS_FILE);
    stores_load_ = std::make_shared<OnceTask<std::unique_ptr<ClientLibrary>>>(
        [clients_file, rounds_file] { return std::make_unique<ClientLibrary>(clients_file, rounds_file); });
    // The probe is made now, so a press waits for it, but submitted only after the first paint.
    const std::function<AudioCaptureStatus()> probe = context_.audio_probe;
    audio_probe_ = std::make_shared<OnceTask<AudioCaptureStatus>>(
        [probe] { return probe ? probe() : AudioCaptureStatus::LibraryMissing; });
    submit_and_apply(stores_load_, [](CounselingApp& app) { app.library(); });
}

// Runs the task on the pool, then posts apply to the scheduler, so the app is changed there and
// not on the worker. apply must cope with a result taken earlier: library() checks clients_ and
// apply_audio_probe() checks audio_probe_.
template <typename Result>
void CounselingApp::submit_and_apply(std::shared_ptr<OnceTask<Result>> task, void (*apply)(CounselingApp&)) {
    // The job does its work unless the UI thread needed it first, then has the result applied;
    // a job cancelled at the end never runs, and nobody is left waiting for it.
    std::weak_ptr<CounselingApp*> alive = self_;
    // A shared copy, so the gate still exists when a job finishes after the app's end.
    std::shared_ptr<Scheduler> scheduler = gate_;
    pool_.submit([task = std::move(task), alive, scheduler, apply] {
        task->run();
        scheduler->post([alive, apply] {
            if (auto app = alive.lock()) apply(**app);
        });
    });
}

void CounselingApp::on_window_painted() {
    // Nothing left to probe after the constructor's start, or after a press that ran the probe.
    if (!audio_probe_ || audio_probe_submitted_) return;
    // Needed besides audio_probe_, which stays set while the probe is out: without the flag a
    // second paint would submit it again.
    audio_probe_submitted_ = true;
    submit_and_apply(audio_probe_, [](CounselingApp& app) { app.apply_audio_probe(); });
}

// Applies the load if that has not happened yet, so the first caller may have to wait for the
// files to be read; later calls just return the library. While clients_ is null stores_load_ must
// be set, which holds because the constructor does one or the other.
ClientLibrary& CounselingApp::library() {
    if (!clients_) apply_loaded_stores(stores_load_->take());
    return *clients_;
}

// clients_ is set first: the prompt and button label below read it, and a nested library() call
// then returns at once instead of taking the load twice.
void CounselingApp::apply_loaded_stores(std::unique_ptr<ClientLibrary> loaded) {
    clients_ = std::move(loaded);
    if (system_entry_before_load_) {
        // Still the opening conversation: every replacement of it waits for the stores first.
        system_entry_before_load_ = false;
        // The entry is rebuilt in place, so the indexes of later messages and their records stay
        // as they are.
        if (!messages_.empty() && messages_.front().role == QLatin1String("system")) {
            messages_.front().content = build_system_prompt() + system_continuation_;
        }
    }
    if (widgets_built_) {
        update_client_btn_label();
        view_.update_status();
    }
    post_startup_notices();
    if (context_.on_stores_loaded) context_.on_stores_loaded();
}

void CounselingApp::apply_audio_probe() {
    // Reached from the pool job and from a press that needs the answer now. Whichever comes first
    // takes the result and resets audio_probe_, so the other returns here.
    if (!audio_probe_) return;
    const AudioCaptureStatus status = audio_probe_->take();
    audio_probe_.reset();
    availability_.audio_capture_status = status;
    availability_.audio_capture = status == AudioCaptureStatus::Available;
    // The constructor gave push-to-talk only a provisional LibraryMissing, so the real status must
    // be passed on as well as stored in availability_.
    push_to_talk_->set_audio_capture(status);
}

void CounselingApp::post_startup_notices() {
    std::weak_ptr<CounselingApp*> alive = self_;
    scheduler_.post([alive] {
        if (auto app = alive.lock()) show_startup_notices((*app)->view_, (*app)->config_);
    });
}

void CounselingApp::init_services() {
    if (!config_.deepseek_key.isEmpty()) {
        ChatEndpoint endpoint{config_.endpoints.deepseek, config_.endpoints.chat_model};
        ai_service_ = std::make_shared<DeepSeekService>(config_.deepseek_key, context_.http, endpoint,
                                                       context_.sleeper);
    }
    if (!config_.baidu_api_key.isEmpty() && !config_.baidu_secret_key.isEmpty()) {
        tts_service_ = std::make_shared<BaiduTTSService>(config_.baidu_api_key, config_.baidu_secret_key,
                                                        config_.endpoints, context_.http,
                                                        context_.audio_player ? context_.audio_player() : nullptr,
                                                        context_.sleeper);
    }
}

bool CounselingApp::has_active_conversation() const {
    for (const auto& m : messages_) {
        if (m.role == QLatin1String("user") || m.role == QLatin1String("assistant")) return true;
    }
    return false;
}

QString CounselingApp::build_system_prompt() const {
    // Only the opening conversation is built before the stores are loaded; its system entry is
    // rebuilt with the rounds when they arrive.
    const QString prompt = tessomir::build_system_prompt(
        role_, therapy_approach_, current_client_used().get(),
        clients_ ? clients_->client_mode_store().get_all() : std::vector<std::shared_ptr<Session>>{},
        client_background_);
    return role_ == Role::COUNSELOR ? with_client_style(prompt, client_style_) : prompt;
}

void CounselingApp::set_client_style(const QString& style) {
    // Going through the table turns an unknown name into the default one, so the name stored here
    // has an entry.
    client_style_ = tessomir::client_style(style).name;
    if (role_ == Role::COUNSELOR) {
        // Only the first system entry is restyled, in place, so the conversation goes on and the
        // next request carries the new style.
        for (ConversationMessage& m : messages_) {
            if (m.role == QLatin1String("system")) {
                m.content = restyle_system_entry(m.content, system_continuation_, client_style_);
                break;
            }
        }
    }
    view_.update_status();
}

QString CounselingApp::build_welcome_message() const {
    return tessomir::build_welcome_message(role_, therapy_approach_, current_client_used().get(),
                                           client_background_);
}

RandomBackground CounselingApp::generate_random_client_background() {
    return tessomir::generate_random_client_background(context_.random);
}

void CounselingApp::open_fresh_conversation() {
    ai_client_voice_.reset();
    if (role_ == Role::COUNSELOR && current_client()) {
        library().use_client(current_client());
        ai_client_voice_ = voice_for_client_gender(current_client()->gender);
    } else {
        if (clients_) clients_->use_client(nullptr);   // before the load nothing is in use
        if (role_ == Role::COUNSELOR) {
            client_background_ = generate_random_client_background();
            ai_client_voice_ = voice_for_client_gender(client_background_->gender);
        } else {
            client_background_.reset();
        }
    }
    replace_conversation();
    conversation_role_ = role_;
    system_continuation_.clear();
    system_entry_before_load_ = !stores_loaded();
    messages_.push_back({QStringLiteral("system"), build_system_prompt(), Json(""), text::now_timestamp()});
    const QString welcome = build_welcome_message();
    messages_.push_back({QStringLiteral("system_display"), welcome, Json(""), text::now_timestamp()});
    view_.refresh_display(false);
    view_.clear_supervisor();
    save_message_to_history(texts::WELCOME_LOG_ROLE, welcome, QString());
    supervision_->clear_supervisor_chat_history();
    reset_session_timer();
}

void CounselingApp::replace_conversation() {
    drop_streamed_reply();
    ++conversation_generation_;
    supervision_->forget_analyses();
    messages_.clear();
    round_record_of_.clear();
}

void CounselingApp::clear_round_records() {
    current_session_messages_.clear();
    // The live messages keep their analyses but no longer have a record to mirror them in.
    round_record_of_.clear();
}

// Writes the result to the live message and, if it has one, to its round record; index must be a
// valid position in messages_. The map can be shorter than the list, because it grows only when a
// spoken message is recorded.
void CounselingApp::store_analysis(int index, const Json& result) {
    messages_[index].analysis = result;
    // The saved round keeps the analysis too, in the record of this very message only.
    if (index < static_cast<int>(round_record_of_.size())) {
        const int record = round_record_of_[index];
        if (record >= 0 && record < static_cast<int>(current_session_messages_.size())) {
            Json& entry = current_session_messages_[record];
            // The record must still be this message's (records emptied behind our back do not
            // hand the analysis to a later message's record).
            if (entry.value("timestamp", std::string()) == to_std(messages_[index].timestamp) &&
                entry.value("content", std::string()) == to_std(messages_[index].content)) {
                entry["analysis"] = result;
            }
        }
    }
}

void CounselingApp::save_message_to_history(const QString& entry_role, const QString& content,
                                            const QString& analysis) const {
    history_.append(entry_role, content, analysis, therapy_approach_, role_);
}

void CounselingApp::add_message(const QString& entry_role, const QString& content) {
    append_message(entry_role, content, true);
}

void CounselingApp::append_message(const QString& entry_role, const QString& content, bool speak) {
    if (entry_role == QLatin1String("user")) {
        start_session_timer();
    }
    ConversationMessage entry{entry_role, content, Json(), text::now_timestamp()};
    messages_.push_back(entry);
    const int index = static_cast<int>(messages_.size()) - 1;
    view_.insert_message_to_display(index, entry.role, entry.content, entry.analysis);
    save_message_to_history(entry_role, content, QString());
    const bool spoken = entry_role == QLatin1String("user") || entry_role == QLatin1String("assistant");
    // A round holds only messages of the role its conversation was opened in, and a counsellor's
    // round only those with the client the conversation was built from: messages of a random
    // client, or of the old conversation after a role switch, belong to no client.
    if (spoken && role_ == conversation_role_ && (role_ == Role::CLIENT || current_client_used())) {
        Json record = Json::object();
        record["speaker"] = to_std(speaker_word(role_, entry_role));
        record["content"] = to_std(content);
        record["analysis"] = nullptr;
        record["timestamp"] = to_std(entry.timestamp);
        current_session_messages_.push_back(std::move(record));
        round_record_of_.resize(messages_.size(), -1);
        round_record_of_[index] = static_cast<int>(current_session_messages_.size()) - 1;
    }
    if (real_time_analysis_ && is_counselor_message(role_, entry_role)) {
        submit_analysis(index);
    }
    if (speak && entry_role == QLatin1String("assistant") && voice_output_enabled_) {
        submit_speech(content);
    }
}

void CounselingApp::set_font_preset(const QString& preset) {
    // The file is written only when the preset changes. A failed save shows a hint and leaves the
    // new preset in force for this run.
    if (config_.font_preset != preset) {
        config_.font_preset = preset;
        QString error;
        if (!config_.save(&error)) view_.flash_hint(texts::SETTINGS_SAVE_FAILED.arg(error), 4000);
    }
}

TherapyListChange CounselingApp::add_custom_therapy(const QString& name) {
    TherapyListChange change = therapies_.add(name);
    report_therapy_write(change);
    return change;
}

TherapyListChange CounselingApp::delete_custom_therapy(const QString& name) {
    TherapyListChange change = therapies_.remove(name);
    report_therapy_write(change);
    return change;
}

void CounselingApp::report_therapy_write(const TherapyListChange& change) {
    if (!change.save_error.isEmpty()) view_.flash_hint(texts::THERAPIES_SAVE_FAILED.arg(change.save_error), 4000);
}

void CounselingApp::submit_speech(const QString& content) {
    // The voice is fixed now and passed as a number, so changing the role or gender later does not
    // affect a reply already queued.
    const int voice = choose_voice(role_, counselor_gender_, ai_client_voice_);
    pool_.submit(make_speech_job(tts_service_, content, voice));
}

void CounselingApp::send_message() {
    // One request at a time: submit_chat_request sets the flag and end_chat_request clears it. A
    // send in between is ignored and its text stays in the box.
    if (is_processing_) return;
    view_.clear_placeholder();
    const QString text = view_.input_text().trimmed();
    if (text.isEmpty()) return;
    if (!ai_service_) {
        add_message(QStringLiteral("system_display"), texts::NO_API_KEY);
        return;
    }
    view_.clear_input();
    add_message(QStringLiteral("user"), text);
    submit_chat_request(true);
}

void CounselingApp::submit_chat_request(bool show_typing_hint) {
    library();   // the system entry is final once the stores are loaded
    is_processing_ = true;
    view_.set_input_locked(true);
    if (show_typing_hint) view_.set_hint(texts::TYPING);
    std::vector<ChatMessage> request;
    for (const auto& m : messages_) {
        if (m.role == QLatin1String("system") || m.role == QLatin1String("user") ||
            m.role == QLatin1String("assistant")) {
            request.push_back({m.role, m.content});
        }
    }
    std::shared_ptr<DeepSeekService> service = ai_service_;
    std::weak_ptr<CounselingApp*> alive = self_;
    std::shared_ptr<Scheduler> scheduler = gate_;
    const int generation = conversation_generation_;
    const int serial = ++chat_request_serial_;
    const bool stream = stream_replies_;
    drop_streamed_reply();   // one streaming card at a time: an earlier request's shows whole
    if (stream) {
        View& view = view_;
        streamed_reply_ = std::make_unique<StreamedReply>(
            scheduler_,
            StreamCard{[&view] { view.start_streaming_card(QStringLiteral("assistant")); },
                       [&view](const QString& text) { view.append_streaming_text(text); },
                       [&view] { view.finish_streaming_card(); }, [&view] { view.discard_streaming_card(); }},
            serial, show_typing_hint);
    }
    pool_.submit([service, request = std::move(request), alive, scheduler, generation, serial, stream] {
        std::function<void()> outcome;
        try {
            const QString reply = ask_chat(
                *service, request, stream, scheduler,
                [alive, serial](const QString& delta) {
                    if (auto app = alive.lock()) (*app)->on_reply_delta(serial, delta);
                },
                [alive, serial] {
                    if (auto app = alive.lock()) (*app)->on_reply_discarded(serial);
                });
            outcome = [alive, generation, serial, reply] {
                if (auto app = alive.lock()) (*app)->on_api_response(generation, serial, reply);
            };
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("API请求错误: ") + network_error_text(QString::fromUtf8(e.what()));
            outcome = [alive, generation, serial, text] {
                if (auto app = alive.lock()) (*app)->on_api_error(generation, serial, text);
            };
        }
        scheduler->post(std::move(outcome));
    });
}

void CounselingApp::on_reply_delta(int serial, const QString& delta) {
    // A delta of a conversation that was replaced, or of an earlier request, has no card.
    if (!streamed_reply_ || streamed_reply_->serial != serial) return;
    StreamedReply& reply = *streamed_reply_;
    if (reply.card.add(delta) && reply.show_typing_hint) view_.clear_hint();
    if (reply.speech_declined) return;
    const QStringList pieces = reply.pieces.append(delta);
    if (pieces.isEmpty()) return;
    if (!reply.speech) {
        // Speech starts with the first piece when voice output is on then; otherwise the
        // complete reply is spoken whole if voice output is on by its end, as before.
        if (!voice_output_enabled_ || !tts_service_) {
            reply.speech_declined = true;
            return;
        }
        reply.speech = std::make_shared<SpeechQueue>();
        const int voice = choose_voice(role_, counselor_gender_, ai_client_voice_);
        pool_.submit(make_streamed_speech_job(tts_service_, reply.speech, voice));
    }
    for (const QString& piece : pieces) reply.speech->push(piece);
}

void CounselingApp::on_reply_discarded(int serial) {
    if (!streamed_reply_ || streamed_reply_->serial != serial) return;
    StreamedReply& reply = *streamed_reply_;
    reply.card.discard();
    reply.pieces = IncrementalSplit();
    if (reply.speech) {
        reply.speech->abort();
        reply.speech.reset();
    }
    // The retry is waited for as the first attempt was.
    if (reply.show_typing_hint) view_.set_hint(texts::TYPING);
}

void CounselingApp::drop_streamed_reply() {
    if (!streamed_reply_) return;
    streamed_reply_->card.discard();
    if (streamed_reply_->speech) streamed_reply_->speech->abort();
    streamed_reply_.reset();
}

bool CounselingApp::finish_streamed_reply(int serial, const QString& reply) {
    if (!streamed_reply_ || streamed_reply_->serial != serial) return false;
    std::unique_ptr<StreamedReply> streamed = std::move(streamed_reply_);
    streamed->card.finish();
    const std::shared_ptr<SpeechQueue> speech = streamed->speech;
    if (!speech) return false;
    if (!reply.startsWith(streamed->pieces.text())) {
        // Not the text that was spoken (cannot happen with one stream): spoken whole instead.
        speech->abort();
        return false;
    }
    streamed->pieces.append(reply.mid(streamed->pieces.text().size()));
    for (const QString& piece : streamed->pieces.finish()) speech->push(piece);
    speech->close();
    return true;
}

void CounselingApp::on_api_response(int generation, int serial, const QString& reply) {
    const bool spoken = finish_streamed_reply(serial, reply);
    // A reply to a conversation that was replaced meanwhile belongs to nobody now.
    if (generation == conversation_generation_) append_message(QStringLiteral("assistant"), reply, !spoken);
    end_chat_request();
}

void CounselingApp::on_api_error(int generation, int serial, const QString& text) {
    if (streamed_reply_ && streamed_reply_->serial == serial) drop_streamed_reply();
    if (generation == conversation_generation_) add_message(QStringLiteral("system_display"), QStringLiteral("错误: ") + text);
    end_chat_request();
}

void CounselingApp::end_chat_request() {
    is_processing_ = false;
    view_.set_input_locked(false);
    view_.clear_hint();
}

}  // namespace tessomir
