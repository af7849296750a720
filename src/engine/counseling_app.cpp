// Start-up, the fresh-conversation core, add_message and the send-and-reply exchange.
#include "engine/counseling_app.h"

#include "core/constants.h"
#include "core/custom_therapies.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/paths.h"
#include "core/qt_strings.h"
#include "core/text.h"
#include "engine/prompts.h"
#include "engine/speech_job.h"
#include "engine/texts.h"

namespace tessomir {

namespace {
QString data_path(const AppContext& c, const char* name) { return data_file(c.data_dir, name); }
}  // namespace

// What push-to-talk asks of the window and the conversation.
class CounselingApp::TalkHost final : public PushToTalkHost {
public:
    explicit TalkHost(CounselingApp& app) : app_(app) {}
    void show_talk_button(bool recording) override {
        app_.is_recording = recording;
        app_.view_.show_talk_button(recording);
    }
    void show_error(const QString& title, const QString& text) override { app_.view_.show_error(title, text); }
    void append_system_line(const QString& text) override { app_.add_message(QStringLiteral("system_display"), text); }
    bool has_chat_client() const override { return app_.ai_service != nullptr; }
    void send_user_message(const QString& text) override {
        app_.add_message(QStringLiteral("user"), text);
        app_.submit_chat_request(false);
    }
    void focus_transcript() override { app_.view_.focus_transcript(); }

private:
    CounselingApp& app_;
};

CounselingApp::CounselingApp(View& view, Scheduler& scheduler, WorkerPool& pool, AppContext context)
    : config(data_file(context.data_dir, CONFIG_FILE),
             context.key_file.isEmpty() ? SecretBox::default_key_file() : context.key_file),
      history(context.home_dir),
      view_(view),
      scheduler_(scheduler),
      pool_(pool),
      context_(std::move(context)),
      self_(std::make_shared<CounselingApp*>(this)) {
    if (!context_.http) context_.http = make_curl_http_client();
    init_services();
    client_repo = std::make_unique<ClientRepository>(data_path(context_, CLIENTS_FILE));
    clients = client_repo->get_all();
    current_client = clients.empty() ? nullptr : clients.front();
    client_mode_store = std::make_unique<ClientModeSessionStore>(data_path(context_, CLIENT_MODE_SESSIONS_FILE));
    custom_therapies = load_custom_therapies(data_path(context_, CUSTOM_THERAPIES_FILE));
    all_therapies = DEFAULT_THERAPIES + custom_therapies;
    role = Role::CLIENT;
    therapy_approach = DEFAULT_THERAPY;
    history.ensure_dir();
    availability = probe_availability(context_.audio_probe);
    if (availability.speech_sdk && !config.baidu_app_id.isEmpty()) {
        try {
            baidu_client = std::make_shared<AipSpeech>(config.baidu_app_id, config.baidu_api_key,
                                                       config.baidu_secret_key, config.endpoints, context_.http);
        } catch (const std::exception& e) {
            qCWarning(lcEngine).noquote() << QStringLiteral("百度语音客户端初始化失败: ") + QString::fromUtf8(e.what());
        }
    }
    talk_host_ = std::make_unique<TalkHost>(*this);
    PushToTalkOptions talk;
    talk.speech_sdk_available = availability.speech_sdk;
    talk.audio_capture_available = availability.audio_capture;
    if (baidu_client) talk.recognizer = make_recognizer(baidu_client);
    talk.make_source = context_.audio_source;
    talk.sleeper = context_.sleeper;
    push_to_talk = std::make_unique<PushToTalk>(scheduler_, *talk_host_, std::move(talk));

    view_.create_widgets(*this);
    reset_conversation();
    if (config.deepseek_key.isEmpty()) {
        View* v = &view_;
        std::weak_ptr<CounselingApp*> alive = self_;
        scheduler_.single_shot(100, [v, alive] {
            if (!alive.expired()) v->show_api_dialog();
        });
    }
}

CounselingApp::~CounselingApp() {
    cancel_timer_job();
    self_.reset();
    push_to_talk.reset();   // before the host it calls
}

void CounselingApp::post_to_ui(std::function<void(CounselingApp&)> fn) {
    std::weak_ptr<CounselingApp*> alive = self_;
    scheduler_.post([alive, fn = std::move(fn)] {
        if (auto app = alive.lock()) fn(**app);
    });
}

void CounselingApp::init_services() {
    if (!config.deepseek_key.isEmpty()) {
        ChatEndpoint endpoint{config.endpoints.deepseek, config.endpoints.chat_model};
        ai_service = std::make_shared<DeepSeekService>(config.deepseek_key, context_.http, endpoint,
                                                       context_.sleeper);
    }
    if (!config.baidu_api_key.isEmpty() && !config.baidu_secret_key.isEmpty()) {
        tts_service = std::make_shared<BaiduTTSService>(config.baidu_api_key, config.baidu_secret_key,
                                                        config.endpoints, context_.http, make_audio_player(),
                                                        context_.sleeper);
    }
}

bool CounselingApp::has_active_conversation() const {
    for (const auto& m : messages) {
        if (m.role == QLatin1String("user") || m.role == QLatin1String("assistant")) return true;
    }
    return false;
}

QString CounselingApp::build_system_prompt() const {
    return tessomir::build_system_prompt(role, therapy_approach, current_client_used.get(),
                                         client_mode_store->get_all());
}

QString CounselingApp::build_welcome_message() const {
    return tessomir::build_welcome_message(role, therapy_approach, current_client_used.get(),
                                           client_background);
}

RandomBackground CounselingApp::generate_random_client_background() {
    return tessomir::generate_random_client_background(context_.random);
}

void CounselingApp::open_fresh_conversation() {
    ai_client_voice.reset();
    if (role == Role::COUNSELOR && current_client) {
        current_client_used = current_client;
        ai_client_voice = voice_for_client_gender(current_client->gender);
    } else {
        current_client_used.reset();
        if (role == Role::COUNSELOR) {
            client_background = generate_random_client_background();
            ai_client_voice = voice_for_client_gender(client_background->gender);
        } else {
            client_background.reset();
        }
    }
    ++conversation_generation;
    analyzing_.clear();
    messages.clear();
    messages.push_back({QStringLiteral("system"), build_system_prompt(), Json(""), text::now_timestamp()});
    const QString welcome = build_welcome_message();
    messages.push_back({QStringLiteral("system_display"), welcome, Json(""), text::now_timestamp()});
    view_.refresh_display(false);
    view_.clear_supervisor();
    save_message_to_history(texts::WELCOME_LOG_ROLE, welcome, QString());
    supervisor_chat_history.clear();
    reset_session_timer();
}

void CounselingApp::save_message_to_history(const QString& entry_role, const QString& content,
                                            const QString& analysis) const {
    history.append(entry_role, content, analysis, therapy_approach, role);
}

void CounselingApp::add_message(const QString& entry_role, const QString& content) {
    if (entry_role == QLatin1String("user")) {
        start_session_timer();
    }
    ConversationMessage entry{entry_role, content, Json(), text::now_timestamp()};
    messages.push_back(entry);
    view_.insert_message_to_display(entry.role, entry.content, entry.analysis);
    save_message_to_history(entry_role, content, QString());
    const bool spoken = entry_role == QLatin1String("user") || entry_role == QLatin1String("assistant");
    if (spoken && (role == Role::CLIENT || current_client)) {
        Json record = Json::object();
        record["speaker"] = to_std(speaker_word(role, entry_role));
        record["content"] = to_std(content);
        record["analysis"] = nullptr;
        record["timestamp"] = to_std(entry.timestamp);
        current_session_messages.push_back(std::move(record));
    }
    if (real_time_analysis && is_counselor_message(role, entry_role)) {
        submit_analysis(static_cast<int>(messages.size()) - 1);
    }
    if (entry_role == QLatin1String("assistant") && voice_output_enabled) {
        submit_speech(content);
    }
}

void CounselingApp::submit_speech(const QString& content) {
    const int voice = choose_voice(role, counselor_gender, ai_client_voice);
    pool_.submit(make_speech_job(tts_service, content, voice));
}

void CounselingApp::send_message() {
    if (is_processing) return;
    view_.clear_placeholder();
    const QString text = view_.input_text().trimmed();
    if (text.isEmpty()) return;
    if (!ai_service) {
        add_message(QStringLiteral("system_display"), texts::NO_API_KEY);
        return;
    }
    view_.clear_input();
    add_message(QStringLiteral("user"), text);
    submit_chat_request(true);
}

void CounselingApp::submit_chat_request(bool show_typing_hint) {
    is_processing = true;
    view_.set_input_locked(true);
    if (show_typing_hint) view_.set_hint(texts::TYPING);
    std::vector<ChatMessage> request;
    for (const auto& m : messages) {
        if (m.role == QLatin1String("system") || m.role == QLatin1String("user") ||
            m.role == QLatin1String("assistant")) {
            request.push_back({m.role, m.content});
        }
    }
    std::shared_ptr<DeepSeekService> service = ai_service;
    std::weak_ptr<CounselingApp*> alive = self_;
    Scheduler* scheduler = &scheduler_;
    pool_.submit([service, request = std::move(request), alive, scheduler] {
        std::function<void()> outcome;
        try {
            const QString reply = service->chat(request);
            outcome = [alive, reply] {
                if (auto app = alive.lock()) (*app)->on_api_response(reply);
            };
        } catch (const std::exception& e) {
            const QString text = QStringLiteral("API请求错误: ") + QString::fromUtf8(e.what());
            outcome = [alive, text] {
                if (auto app = alive.lock()) (*app)->on_api_error(text);
            };
        }
        scheduler->post(std::move(outcome));
    });
}

void CounselingApp::on_api_response(const QString& reply) {
    add_message(QStringLiteral("assistant"), reply);
    is_processing = false;
    view_.set_input_locked(false);
    view_.clear_hint();
}

void CounselingApp::on_api_error(const QString& text) {
    add_message(QStringLiteral("system_display"), QStringLiteral("错误: ") + text);
    is_processing = false;
    view_.set_input_locked(false);
    view_.clear_hint();
}

}  // namespace tessomir
