// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_view.h"

#include "core/json.h"
#include "engine/quote_rules.h"

namespace tessomir::test {

// Stands in for the user interface by turning each command into a text line in calls and, where a
// test needs the outcome, updating a plain public field such as hint or input_locked. The reading
// methods return a field and leave no line. Modal questions never block: the reply comes from the
// front of a queue, so the test must fill it before the code under test asks. calls_named takes
// the lines apart again, which ties it to the '|' layout written by log.
void FakeView::log(const QString& name, const QStringList& args) {
    calls << (args.isEmpty() ? name : name + QLatin1Char('|') + args.join(QLatin1Char('|')));
}

std::vector<QStringList> FakeView::calls_named(const QString& name) const {
    std::vector<QStringList> out;
    for (const QString& c : calls) {
        // split gives at least one part even for an empty line, so front() is valid. An empty hint
        // logged as "set_hint|" yields one empty argument, while "clear_hint" yields an empty
        // argument list.
        QStringList parts = c.split(QLatin1Char('|'));
        if (parts.front() == name) {
            parts.removeFirst();
            out.push_back(parts);
        }
    }
    return out;
}

QStringList FakeView::question_titles() const {
    QStringList out;
    for (const auto& q : questions) out << q.title;
    return out;
}

QStringList FakeView::question_texts() const {
    QStringList out;
    for (const auto& q : questions) out << q.text;
    return out;
}

void FakeView::create_widgets(CounselingApp&) { ++create_widgets_count; log(QStringLiteral("create_widgets")); }
void FakeView::show_api_dialog() { log(QStringLiteral("show_api_dialog")); }
void FakeView::insert_message_to_display(int index, const QString& role, const QString& content, const Json&) {
    // The index is kept here and left out of the logged line, so a test of positions reads
    // inserted_indices. clear_log does not empty it.
    inserted_indices.push_back(index);
    log(QStringLiteral("insert_message_to_display"), {role, content});
}
void FakeView::refresh_display(bool keep_position) {
    log(QStringLiteral("refresh_display"), {keep_position ? QStringLiteral("keep") : QStringLiteral("end")});
}
void FakeView::clear_supervisor() { log(QStringLiteral("clear_supervisor")); }
void FakeView::set_hint(const QString& text) { hint = text; log(QStringLiteral("set_hint"), {text}); }
void FakeView::clear_hint() { hint.clear(); log(QStringLiteral("clear_hint")); }
void FakeView::flash_hint(const QString& text, int duration_ms) {
    // The duration is only logged: no timer runs, so the hint stays until another call replaces or
    // clears it.
    hint = text;
    log(QStringLiteral("flash_hint"), {text, QString::number(duration_ms)});
}
void FakeView::update_status() { log(QStringLiteral("update_status")); }
void FakeView::clear_placeholder() { log(QStringLiteral("clear_placeholder")); }
QString FakeView::input_text() const { return input; }
void FakeView::clear_input() { input.clear(); log(QStringLiteral("clear_input")); }
void FakeView::set_input_locked(bool locked) {
    input_locked = locked;
    log(QStringLiteral("set_input_locked"), {locked ? QStringLiteral("1") : QStringLiteral("0")});
}
bool FakeView::ask_yes_no(const QString& title, const QString& text) {
    bool a = false;
    // With answers {true, false} the first question gets true, the second false, and a third falls
    // back to false. front() on an empty deque is undefined, hence the test.
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    questions.push_back({title, text, a});
    log(QStringLiteral("ask_yes_no"), {title, text});
    return a;
}
SaveChoice FakeView::ask_save_discard_cancel(const QString& title, const QString& text) {
    SaveChoice choice = SaveChoice::Cancel;
    if (!save_choices.empty()) {
        choice = save_choices.front();
        save_choices.pop_front();
    }
    // This dialog is not added to questions; its title and text are found in calls alone.
    log(QStringLiteral("ask_save_discard_cancel"), {title, text});
    return choice;
}
void FakeView::close_window() {
    // Logged before the hook runs, so whatever the hook causes to be logged comes after
    // "close_window" in calls.
    log(QStringLiteral("close_window"));
    // The hook is optional, and calling an empty std::function would throw.
    if (on_close_window) on_close_window();
}
void FakeView::show_info(const QString& title, const QString& text) { log(QStringLiteral("show_info"), {title, text}); }
void FakeView::show_warning(const QString& title, const QString& text) { log(QStringLiteral("show_warning"), {title, text}); }
void FakeView::show_error(const QString& title, const QString& text) { log(QStringLiteral("show_error"), {title, text}); }

void FakeView::set_timer_text(const QString& text) { timer_text = text; log(QStringLiteral("set_timer_text"), {text}); }
void FakeView::set_client_button_label(const QString& text) {
    client_button = text;
    log(QStringLiteral("set_client_button_label"), {text});
}
void FakeView::update_role_selector() { log(QStringLiteral("update_role_selector")); }
void FakeView::update_role_visibility() { log(QStringLiteral("update_role_visibility")); }
void FakeView::update_therapy_selector() { log(QStringLiteral("update_therapy_selector")); }
void FakeView::open_save_progress(const QString& title) { progress_open = true; log(QStringLiteral("open_save_progress"), {title}); }
void FakeView::set_save_progress_text(const QString& text) { log(QStringLiteral("set_save_progress_text"), {text}); }
// Leaves progress_open true: stopping the progress and closing its dialog are separate steps, and
// close_save_progress resets the flag.
void FakeView::stop_save_progress() { log(QStringLiteral("stop_save_progress")); }
void FakeView::close_save_progress() { progress_open = false; log(QStringLiteral("close_save_progress")); }
void FakeView::append_system_notice(const QString& text) {
    cards.push_back({QStringLiteral("系统"), text});
    log(QStringLiteral("append_system_notice"), {text});
}
void FakeView::set_question_pending(bool pending) {
    question_pending = pending;
    // Tests compare these words literally: "on" and "off" here, but "1" and "0" for the input lock
    // and the talk button.
    log(QStringLiteral("set_question_pending"), {pending ? QStringLiteral("on") : QStringLiteral("off")});
}
void FakeView::wait_with_save_progress(const std::function<bool()>& finished) {
    log(QStringLiteral("wait_with_save_progress"));
    // The event loop of the real dialog, played by the test's pump: it runs jobs and posted
    // results until the save's work has finished or nothing is left to run.
    while (!finished()) {
        // Without a pump, or after a round that ran nothing, no further progress can come from
        // here, so the loop ends instead of hanging the test. The method can therefore return
        // while finished() is still false.
        if (!pump || pump() == 0) break;
    }
}
void FakeView::append_suggestion(const QString& speaker, const QString& text) {
    cards.push_back({speaker, text});
    log(QStringLiteral("append_suggestion"), {speaker, text});
}
void FakeView::start_streaming_card(const QString& role) {
    // An empty string, not an absent one, marks the card as open. Starting again while a card is
    // open drops the text gathered so far.
    streaming_card = QString();
    log(QStringLiteral("start_streaming_card"), {role});
}
void FakeView::append_streaming_text(const QString& text) {
    // Text that arrives while no card is open is logged but not stored; dereferencing the absent
    // optional would be undefined.
    if (streaming_card) *streaming_card += text;
    log(QStringLiteral("append_streaming_text"), {text});
}
void FakeView::finish_streaming_card() {
    streaming_card.reset();
    log(QStringLiteral("finish_streaming_card"));
}
void FakeView::discard_streaming_card() {
    // Leaves the same state as finish_streaming_card, so only the logged name tells the two apart.
    // Neither moves the text into cards.
    streaming_card.reset();
    log(QStringLiteral("discard_streaming_card"));
}
void FakeView::start_streaming_suggestion(const QString& speaker) {
    // Held apart from streaming_card, so a reply and a suggestion can stream at the same time
    // without mixing their text.
    streaming_suggestion = QString();
    log(QStringLiteral("start_streaming_suggestion"), {speaker});
}
void FakeView::append_streaming_suggestion(const QString& text) {
    if (streaming_suggestion) *streaming_suggestion += text;
    log(QStringLiteral("append_streaming_suggestion"), {text});
}
void FakeView::finish_streaming_suggestion() {
    streaming_suggestion.reset();
    log(QStringLiteral("finish_streaming_suggestion"));
}
void FakeView::discard_streaming_suggestion() {
    streaming_suggestion.reset();
    log(QStringLiteral("discard_streaming_suggestion"));
}
void FakeView::update_analysis_card(int index) {
    log(QStringLiteral("update_analysis_card"), {QString::number(index)});
}

void FakeView::reveal_analysis(int index) { log(QStringLiteral("reveal_analysis"), {QString::number(index)}); }
void FakeView::show_analysis_pending(int index) { log(QStringLiteral("show_analysis_pending"), {QString::number(index)}); }
QString FakeView::quote_source_text() const { return selection; }
void FakeView::clear_supervisor_placeholder() { log(QStringLiteral("clear_supervisor_placeholder")); }
QString FakeView::supervisor_entry_text() const { return supervisor_entry; }
std::vector<std::pair<int, int>> FakeView::supervisor_quote_ranges() const { return quote_ranges; }
void FakeView::append_quote(const QString& lead, const QString& token) {
    supervisor_entry += lead;
    // Taken after the lead and before the token, so the range covers the token alone, with its end
    // exclusive. In an empty box, a lead of 2 characters and a token of 5 give the range (2, 7);
    // the trail added afterwards lies outside it.
    const int start = static_cast<int>(supervisor_entry.size());
    supervisor_entry += token;
    quote_ranges.emplace_back(start, static_cast<int>(supervisor_entry.size()));
    supervisor_entry += QUOTE_TRAIL;
    log(QStringLiteral("append_quote"), {lead, token});
}
void FakeView::clear_supervisor_entry() {
    supervisor_entry.clear();
    // The ranges are offsets into the text just cleared, so they must go with it or they would
    // point past its end.
    quote_ranges.clear();
    log(QStringLiteral("clear_supervisor_entry"));
}
void FakeView::hide_quote_delete_button() { log(QStringLiteral("hide_quote_delete_button")); }
void FakeView::show_talk_button(bool recording) {
    log(QStringLiteral("show_talk_button"), {recording ? QStringLiteral("1") : QStringLiteral("0")});
}
void FakeView::focus_transcript() { log(QStringLiteral("focus_transcript")); }

}  // namespace tessomir::test
