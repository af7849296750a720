// SPDX-License-Identifier: GPL-3.0-or-later
// The round lifecycle: reset with its save layers, ending, switching role_/therapy/client,
// saving rounds with the progress dialog, loading a saved round, and the session timer.
#include "core/constants.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/text.h"
#include "engine/ai_requests.h"
#include "engine/counseling_app.h"
#include "engine/elapsed.h"
#include "engine/prompts.h"
#include "engine/texts.h"

#include <atomic>
#include <optional>

namespace tessomir {

namespace {
// Delay between the end of a save, successful or not, and the closing of its progress dialog.
constexpr int kProgressCloseMs = 1200;
// Each tick of the session timer arms the next one with this delay.
constexpr int kTickMs = 1000;
}  // namespace

// ---------------------------------------------------------------- reset and ending

bool CounselingApp::round_has_destination() const {
    // A counsellor conversation without a current client has nowhere to go, so confirm_close()
    // does not offer to save it.
    return conversation_role_ == Role::CLIENT || (conversation_role_ == Role::COUNSELOR && current_client());
}

bool CounselingApp::save_round_with_progress() {
    // Any role but CLIENT takes the client-profile path, which returns false without a current
    // client; confirm_close() checks round_has_destination() first.
    return conversation_role_ == Role::CLIENT ? save_client_mode_session_with_progress()
                                              : save_current_session_with_progress();
}

// The round records are offered to the destination of the role their conversation was opened
// in, not of the role in force: a client-role round never lands in a client's profile.
bool CounselingApp::save_layer_for_reset() {
    if (conversation_role_ == Role::COUNSELOR && current_client()) {
        // Used for the question alone; the save asks for the number again when it builds the
        // Session.
        const int n = current_client()->get_next_round_number();
        const QString q = QStringLiteral("是否将当前对话保存为「%1」的第 %2 轮咨询记录？").arg(current_client()->name, QString::number(n));
        if (view_.ask_yes_no(texts::SAVE_TITLE, q)) {
            // A failed save stops the reset before the records are cleared, so the round can be
            // offered again.
            if (!save_current_session_with_progress()) return false;
        } else if (!view_.ask_yes_no(texts::DISCARD_TITLE, texts::DISCARD_ROUND)) {
            // Declining both the save and the discard amounts to cancelling: the caller must leave
            // the conversation as it is.
            return false;
        }
        clear_round_records();
    } else if (conversation_role_ == Role::CLIENT) {
        const int n = library().client_mode_store().get_next_round_number();
        const QString q = QStringLiteral("是否将当前对话保存为第 %1 轮咨询记录？").arg(n);
        if (view_.ask_yes_no(texts::SAVE_TITLE, q)) {
            if (!save_client_mode_session_with_progress()) return false;
        } else if (!view_.ask_yes_no(texts::DISCARD_TITLE, texts::DISCARD_ROUND)) {
            return false;
        }
        clear_round_records();
    }
    // Counsellor role_ without a current client: the records wait for a destination.
    return true;
}

// Returns false if the user backs out or a save fails, and then no fresh conversation is opened.
// skip_confirm drops just the question about an active conversation without round records;
// existing records still go through save_layer_for_reset().
bool CounselingApp::reset_conversation(bool skip_confirm) {
    library();   // every operation of the round lifecycle works on loaded stores
    if (!current_session_messages_.empty()) {
        if (!save_layer_for_reset()) return false;
    } else if (!skip_confirm && has_active_conversation()) {
        if (!view_.ask_yes_no(texts::DISCARD_TITLE, texts::DISCARD_ACTIVE)) return false;
    }
    open_fresh_conversation();
    return true;
}

void CounselingApp::end_session() {
    library();
    if (!current_session_messages_.empty()) {
        // No question is asked here when records exist, because the reset brings its own save and
        // discard questions.
        reset_conversation();
    } else if (has_active_conversation()) {
        if (view_.ask_yes_no(texts::END_TITLE, texts::END_ACTIVE)) reset_conversation();
    } else if (view_.ask_yes_no(texts::END_TITLE, texts::END_IDLE)) {
        reset_conversation();
    }
}

// ---------------------------------------------------------------- switching

void CounselingApp::set_role(const QString& new_role) {
    library();
    if (new_role == role_) return;
    if (messages_.size() > 2 || !current_session_messages_.empty()) {
        if (!view_.ask_yes_no(texts::ROLE_TITLE, texts::ROLE_TEXT)) {
            // role_ is still the old one here; the selector is updated so that it need not go on
            // showing the refused choice.
            view_.update_role_selector();
            return;
        }
    }
    // Changed before the reset, which is harmless to the old round's destination:
    // save_layer_for_reset() goes by conversation_role_, not by role_.
    role_ = new_role;
    view_.update_role_selector();
    view_.update_status();
    view_.update_role_visibility();
    // The result is not used: if the user declines both questions, the new role stays in force and
    // the old round goes on waiting under its own conversation_role_.
    reset_conversation();
}

void CounselingApp::set_therapy(const QString& therapy) {
    library();
    if (therapy == therapy_approach_) return;
    if (has_active_conversation()) {
        const QString q = QStringLiteral("切换流派将重置当前对话，未保存的内容会丢失。\n确定要切换到「%1」吗？").arg(therapy);
        if (!view_.ask_yes_no(texts::THERAPY_TITLE, q)) {
            view_.update_therapy_selector();
            return;
        }
    }
    therapy_approach_ = therapy;
    view_.update_therapy_selector();
    view_.update_status();
    // The switch was already confirmed above where needed, so the plain discard question is
    // skipped; round records are still offered for saving.
    reset_conversation(true);
}

void CounselingApp::on_gender_change(const QString& gender_word) {
    counselor_gender_ = gender_word;
    view_.update_status();
}

void CounselingApp::follow_client_voice(const std::shared_ptr<ClientProfile>& profile) {
    // Outside the counsellor role the voice is left untouched, even for a null profile.
    if (role_ != Role::COUNSELOR) return;
    if (profile) {
        ai_client_voice_ = voice_for_client_gender(profile->gender);
    } else {
        ai_client_voice_.reset();
    }
}

// Settles the old conversation first, then selects the new client, then resets. Each early return
// comes before the selection, so backing out keeps the previous client. Records collected without
// a current client are not cleared on the way, so the final reset offers them to the client just
// chosen.
void CounselingApp::select_client(std::shared_ptr<ClientProfile> profile) {
    library();
    if (!profile) return;
    if (!current_session_messages_.empty() && conversation_role_ == Role::CLIENT) {
        // A client-role round still waiting (its discard was declined at a role switch): it is
        // offered to the client-mode store, never to a client.
        if (!save_layer_for_reset()) return;
    } else if (!current_session_messages_.empty() && current_client()) {
        // Copied as a value because the discard question below still needs the old client's name.
        const QString old = current_client()->name;
        const int n = current_client()->get_next_round_number();
        const QString q = QStringLiteral("是否将当前与「%1」的对话保存为第 %2 轮咨询记录？").arg(old, QString::number(n));
        if (view_.ask_yes_no(texts::SAVE_TITLE, q)) {
            if (!save_current_session_with_progress()) return;
        } else {
            const QString d = QStringLiteral("不保存将永久丢失与「%1」的对话内容，确定要丢弃吗？").arg(old);
            if (!view_.ask_yes_no(texts::DISCARD_TITLE, d)) return;
        }
        // Must happen before the new client is selected: the reset at the end would otherwise find
        // these records and offer them to the new client.
        clear_round_records();
    } else if (has_active_conversation()) {
        const QString q = QStringLiteral("当前有未保存的对话内容，切换到「%1」后将丢失，确定要切换吗？").arg(profile->name);
        if (!view_.ask_yes_no(texts::CLIENT_SWITCH_TITLE, q)) return;
    }
    // The store's record of the chosen profile now: a save above reloaded the store.
    follow_client_voice(library().select_client(profile));
    update_client_btn_label();
    view_.update_status();
    // The questions above have already covered losing the active conversation, so it is not
    // confirmed a second time.
    reset_conversation(true);
    view_.flash_hint(QStringLiteral("当前来访者：%1").arg(current_client()->name), 4000);
}

void CounselingApp::refresh_client_list() {
    library().refresh_client_list();
    if (current_client()) {
        follow_client_voice(current_client());
    } else {
        // Clears the voice in either role, whereas follow_client_voice() with a null profile would
        // do so in the counsellor role alone.
        ai_client_voice_.reset();
    }
    update_client_btn_label();
    view_.update_status();
}

void CounselingApp::update_client_btn_label() { view_.set_client_button_label(client_button_label()); }

// ---------------------------------------------------------------- saving

bool CounselingApp::save_current_session_with_progress() {
    return run_with_progress(&CounselingApp::save_current_session);
}

bool CounselingApp::save_client_mode_session_with_progress() {
    return run_with_progress(&CounselingApp::save_client_mode_session);
}

// Shared frame for both kinds of save, passed in as a member pointer: it holds back results, runs
// the progress dialog and carries out a close request that came in during the save. Returns what
// the save returned.
bool CounselingApp::run_with_progress(bool (CounselingApp::*save)()) {
    // Results arriving meanwhile wait until the save is over, so nothing changes the
    // conversation or the round records under it.
    DeferScope hold_results(scheduler_);
    // While this is set, confirm_close() refuses to close and notes the request in
    // close_after_save_, for instance during the wait in summarize_round().
    saving_ = true;
    view_.open_save_progress(texts::PROGRESS_TITLE);
    // Without an AI service summarize_round() returns at once, so no summary step is announced.
    if (ai_service_) view_.set_save_progress_text(texts::PROGRESS_SUMMARY);
    const bool saved = (this->*save)();
    if (saved) view_.set_save_progress_text(texts::PROGRESS_DONE);
    view_.stop_save_progress();
    View* v = &view_;
    // The callbacks below can outlive the app; they check this weak pointer before touching the
    // raw view pointer.
    std::weak_ptr<CounselingApp*> alive = self_;
    // Timers bypass the hold, so the dialog's closing is not queued with the held results.
    scheduler_.single_shot(kProgressCloseMs, [v, alive] {
        if (!alive.expired()) v->close_save_progress();
    });
    saving_ = false;
    if (close_after_save_) {
        // The operation that saved finishes first; then the window is asked to close again.
        close_after_save_ = false;
        // Goes through the same gate, so results held during the save run first: while any of them
        // wait, run_or_defer() queues this behind them.
        scheduler_.post([v, alive] {
            if (!alive.expired()) v->close_window();
        });
    }
    return saved;
}

// ---------------------------------------------------------------- closing the window

bool CounselingApp::confirm_close() {
    // Closing now would pull the app away from under a running save; the request is remembered and
    // repeated by run_with_progress().
    if (saving_) {
        close_after_save_ = true;
        return false;
    }
    if (current_session_messages_.empty() || !round_has_destination()) return true;
    switch (view_.ask_save_discard_cancel(texts::CLOSE_TITLE, texts::CLOSE_UNSAVED)) {
    case SaveChoice::Save:
        // A failed save returns false and keeps the window open with the round still in memory.
        return save_round_with_progress();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

namespace {

// What the summary job hands back; written by the job, read after it has finished.
struct SummaryOutcome {
    // Publishes the other fields: the job writes them first and then sets this, so the UI thread
    // must not read them until it sees true.
    std::atomic<bool> finished{false};
    QString summary;
    Json state;
    // When set, summary and state are ignored and the fallback values are used.
    std::optional<QString> error;
};

}  // namespace

// Runs the request on the pool and waits for it through the progress dialog. Failure is not passed
// on as an error: the caller gets the SUMMARY_FAILED text with a fixed state, so the round can
// still be saved. Without an AI service both parts come back empty.
std::pair<QString, Json> CounselingApp::summarize_round() {
    if (!ai_service_) return {QString(), Json::object()};
    auto outcome = std::make_shared<SummaryOutcome>();
    std::shared_ptr<DeepSeekService> service = ai_service_;
    // The job owns a copy of the records and a share of the service and outcome, and uses no
    // member of the app, so it may finish after this method has returned.
    pool_.submit([service, records = current_session_messages_, outcome] {
        try {
            auto [summary, state] = request_round_summary(*service, records);
            outcome->summary = std::move(summary);
            outcome->state = std::move(state);
        } catch (const std::exception& e) {
            // Kept as text instead of leaving the job, so the flag below is still set and the wait
            // ends after a failure too.
            outcome->error = QString::fromUtf8(e.what());
        }
        // The release store pairs with the acquire loads below, making the fields written before
        // it visible to the waiting thread.
        outcome->finished.store(true, std::memory_order_release);
    });
    view_.wait_with_save_progress([outcome] { return outcome->finished.load(std::memory_order_acquire); });
    if (!outcome->finished.load(std::memory_order_acquire)) {
        // The wait ended without the job (the window is going away): nothing is summarised.
        outcome = std::make_shared<SummaryOutcome>();
        // The job may still be writing to the old outcome, which its own pointer keeps alive; this
        // new one belongs to the current thread alone.
        outcome->error = QStringLiteral("摘要请求未完成");
    }
    if (outcome->error) {
        qCCritical(lcEngine).noquote() << QStringLiteral("生成摘要失败: ") + *outcome->error;
        // Fixed values stored with the round when there is no AI result to take them from.
        Json state = Json::object();
        state["belief_intensity"] = 8;
        state["defense_level"] = 7;
        state["insight_gained"] = false;
        return {texts::SUMMARY_FAILED, state};
    }
    return {outcome->summary, outcome->state};
}

std::vector<SessionMessage> CounselingApp::round_messages() const {
    std::vector<SessionMessage> out;
    out.reserve(current_session_messages_.size());
    // Keeps the order of the records, which becomes the message order of the saved Session.
    for (const Json& record : current_session_messages_) out.push_back(SessionMessage::from_dict(record));
    return out;
}

// Adds the round to the current client in memory, then writes the store. It does not clear the
// round records; that is left to the caller, which does so after a true result.
bool CounselingApp::save_current_session() {
    if (!current_client() || current_session_messages_.empty()) return false;
    if (!library().stores(current_client())) {
        // A profile deleted from the store is written by nobody: keep the round unsaved.
        view_.flash_hint(texts::CLIENT_GONE.arg(current_client()->name), 4000);
        return false;
    }
    auto [summary, state] = summarize_round();
    // Read after the summary wait, so it reflects the profile at the moment the round is added.
    const int n = current_client()->get_next_round_number();
    current_client()->add_session(Session(n, text::now_timestamp(), round_messages(), summary, state));
    try {
        library().client_repo().save();
    } catch (const std::exception&) {
        // The store logged the failure; the round leaves memory so a retry stores it once.
        current_client()->sessions.pop_back();
        return false;
    }
    // Reloads the store, so profile pointers obtained before the save may no longer be its current
    // records; select_client() therefore looks its choice up again.
    refresh_client_list();
    QString hint;
    // Tested first because the summary is empty without a service, which would otherwise pass for
    // a generated one.
    if (!ai_service_) {
        hint = QStringLiteral("✓ 第 %1 轮对话已保存（未配置 AI，跳过摘要）").arg(n);
    } else if (summary == texts::SUMMARY_FAILED) {
        hint = texts::SAVED_SUMMARY_FAILED.arg(n);
    } else {
        hint = QStringLiteral("✓ 第 %1 轮对话已保存，摘要已生成").arg(n);
    }
    view_.flash_hint(hint, 4000);
    return true;
}

bool CounselingApp::save_client_mode_session() {
    if (current_session_messages_.empty()) return false;
    auto [summary, state] = summarize_round();
    const int n = library().client_mode_store().get_next_round_number();
    // Lets the handler below tell whether a failing add() had already put the round into the
    // store.
    const int before = library().client_mode_store().count();
    try {
        library().client_mode_store().add(std::make_shared<Session>(n, text::now_timestamp(), round_messages(), summary, state));
    } catch (const std::exception&) {
        // With 3 rounds before and 4 now, the new one sits at index 3 and is removed, so a retry
        // does not store it twice. With an unchanged count there is nothing to undo.
        if (library().client_mode_store().count() > before) {
            try {
                library().client_mode_store().delete_at(library().client_mode_store().count() - 1);
            } catch (const std::exception&) {
                // The round is out of memory; the file still holds the state before it.
            }
        }
        return false;
    }
    view_.flash_hint(QStringLiteral("✓ 第 %1 轮咨询记录已保存").arg(n), 4000);
    return true;
}

// ---------------------------------------------------------------- loading a round

void CounselingApp::load_session(const Session* round_ptr, std::shared_ptr<ClientProfile> profile) {
    library();
    if (round_ptr == nullptr || round_ptr->messages.empty()) {
        view_.show_info(texts::INFO_TITLE, texts::EMPTY_ROUND);
        return;
    }
    // Copied up front, so the rest does not depend on what round_ptr refers to while the client
    // selection below works on the store.
    const Session round = *round_ptr;
    if (role_ == Role::COUNSELOR && profile) {
        // From here on profile is the record handed back by the store, not the one the caller
        // passed in.
        profile = library().select_client(profile);
        library().use_client(profile);
        ai_client_voice_ = voice_for_client_gender(profile->gender);
        update_client_btn_label();
    }
    if (has_active_conversation() && !view_.ask_yes_no(texts::LOAD_TITLE, texts::LOAD_TEXT)) return;

    replace_conversation();
    // Ties the continued conversation to the role in force now; later saves choose their
    // destination by it.
    conversation_role_ = role_;
    // A continued round plays no drawn client: its prompt is the fixed one without a profile.
    if (!current_client_used()) client_background_.reset();
    const QString name = profile ? profile->name : Role::CLIENT;
    // Kept in a member as well as appended to the prompt entry below.
    system_continuation_ = continuation_text(role_, name, round.round);
    messages_.push_back({QStringLiteral("system"), build_system_prompt() + system_continuation_,
                        Json(""), text::now_timestamp()});
    messages_.push_back({QStringLiteral("system_display"),
                        QStringLiteral("已加载第 %1 轮对话记录，可在下方输入框继续本轮咨询。\n").arg(round.round), Json(""),
                        text::now_timestamp()});
    for (const SessionMessage& m : round.messages) {
        // The side played by the user depends on the current role: in the counsellor role,
        // COUNSELOR lines become "user" and all others "assistant".
        const QString entry_role = m.speaker == role_ ? QStringLiteral("user") : QStringLiteral("assistant");
        // Gaps in the stored message are filled: a null analysis becomes an empty string, a
        // missing timestamp the current time.
        messages_.push_back({entry_role, m.content, m.analysis.is_null() ? Json("") : m.analysis,
                            m.timestamp.isEmpty() ? text::now_timestamp() : m.timestamp});
    }
    view_.refresh_display(false);
    // The loaded messages go into messages_ and not into the round records, so what was already
    // saved is not offered for saving again.
    clear_round_records();
    reset_session_timer();
    view_.update_status();
    view_.flash_hint(texts::LOADED_HINT, 4000);
}

// ---------------------------------------------------------------- session timer

void CounselingApp::reset_session_timer() {
    // The pending tick goes first, so it cannot fire after the idle text has been set.
    cancel_timer_job();
    session_start_.reset();
    view_.set_timer_text(texts::TIMER_IDLE);
}

void CounselingApp::start_session_timer() {
    // A session already being timed keeps its start, so repeated calls neither restart the clock
    // nor arm a second chain of ticks.
    if (session_start_) return;
    session_start_ = scheduler_.now();
    tick_session_timer();
}

void CounselingApp::tick_session_timer() {
    // The shot that led here has fired, so its id is dropped; cancel_timer_job() must not cancel a
    // spent one.
    timer_after_id_.reset();
    if (!session_start_) return;
    // Measured from the start time instead of counting ticks, so late ticks do not add up to an
    // error. 61999 ms gives 61 and shows as 01:01.
    const long long elapsed = session_start_->msecsTo(scheduler_.now()) / 1000;
    view_.set_timer_text(QStringLiteral("⏱ ") + format_elapsed(elapsed));
    std::weak_ptr<CounselingApp*> alive = self_;
    // Each tick arms just one successor. Timers bypass the hold, so a save in progress does not
    // queue them.
    timer_after_id_ = scheduler_.single_shot(kTickMs, [alive] {
        if (auto app = alive.lock()) (*app)->tick_session_timer();
    });
}

void CounselingApp::cancel_timer_job() {
    if (timer_after_id_) {
        scheduler_.cancel(*timer_after_id_);
        // Cleared along with the cancellation, so a second call does nothing.
        timer_after_id_.reset();
    }
}

}  // namespace tessomir
