// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A View that records every call as a line ("flash_hint|✓ …|4000"), answers questions from a
// script (an empty script answers No, as closing a box does) and holds the input boxes' text.
#include "core/json_fwd.h"
#include "engine/view.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tessomir::test {

struct Question {
    QString title;
    QString text;
    bool answer;
};

struct Card {
    QString speaker;
    QString text;
};

class FakeView : public View {
public:
    // ---- script and inspection ----
    std::deque<bool> answers;           // consumed front first by ask_yes_no
    std::deque<SaveChoice> save_choices;   // ask_save_discard_cancel; empty: Cancel (Escape)
    // Run inside close_window(), as the window's close event would (the harness: confirm_close).
    std::function<void()> on_close_window;
    std::vector<Question> questions;    // every question asked, with the answer given
    QStringList calls;                  // every call, "name|arg|arg"
    std::vector<Card> cards;            // supervisor-pane cards
    QString input;                      // the message input box
    QString supervisor_entry;           // the question box
    std::vector<std::pair<int, int>> quote_ranges;
    QString selection;                  // what quote_source_text() finds
    QString timer_text;
    QString client_button;
    QString hint;                       // the status-bar hint now
    std::vector<int> inserted_indices;  // the message index of every insert_message_to_display
    bool input_locked = false;
    // The text of the streaming card and of the streaming supervisor card now; absent: none.
    std::optional<QString> streaming_card;
    std::optional<QString> streaming_suggestion;
    bool progress_open = false;
    bool question_pending = false;
    int create_widgets_count = 0;
    // What wait_with_save_progress runs while it waits (the harness: the inline pool's jobs
    // and the scheduler's posted functions); returns how many ran.
    std::function<int()> pump;

    void answer(std::initializer_list<bool> script) { answers.insert(answers.end(), script); }
    // Calls whose name is `name`, each as its argument list.
    std::vector<QStringList> calls_named(const QString& name) const;
    int count(const QString& name) const { return static_cast<int>(calls_named(name).size()); }
    QStringList question_titles() const;
    QStringList question_texts() const;
    void clear_log() { calls.clear(); questions.clear(); cards.clear(); }

    // ---- View ----
    void create_widgets(CounselingApp& app) override;
    void show_api_dialog() override;
    void insert_message_to_display(int index, const QString& role, const QString& content, const Json& analysis) override;
    void refresh_display(bool keep_position) override;
    void update_analysis_card(int index) override;
    void clear_supervisor() override;
    void set_hint(const QString& text) override;
    void clear_hint() override;
    void flash_hint(const QString& text, int duration_ms) override;
    void update_status() override;
    void clear_placeholder() override;
    QString input_text() const override;
    void clear_input() override;
    void set_input_locked(bool locked) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    SaveChoice ask_save_discard_cancel(const QString& title, const QString& text) override;
    void close_window() override;
    void show_info(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;

    void set_timer_text(const QString& text) override;
    void set_client_button_label(const QString& text) override;
    void update_role_selector() override;
    void update_role_visibility() override;
    void update_therapy_selector() override;
    void open_save_progress(const QString& title) override;
    void set_save_progress_text(const QString& text) override;
    void stop_save_progress() override;
    void close_save_progress() override;
    void wait_with_save_progress(const std::function<bool()>& finished) override;
    void append_suggestion(const QString& speaker, const QString& text) override;
    void reveal_analysis(int index) override;
    void show_analysis_pending(int index) override;
    QString quote_source_text() const override;
    void clear_supervisor_placeholder() override;
    QString supervisor_entry_text() const override;
    std::vector<std::pair<int, int>> supervisor_quote_ranges() const override;
    void append_quote(const QString& lead, const QString& token) override;
    void clear_supervisor_entry() override;
    void hide_quote_delete_button() override;
    void set_question_pending(bool pending) override;
    // Recorded as a card of speaker "系统".
    void append_system_notice(const QString& text) override;
    void show_talk_button(bool recording) override;
    void focus_transcript() override;
    void start_streaming_card(const QString& role) override;
    void append_streaming_text(const QString& text) override;
    void finish_streaming_card() override;
    void discard_streaming_card() override;
    void start_streaming_suggestion(const QString& speaker) override;
    void append_streaming_suggestion(const QString& text) override;
    void finish_streaming_suggestion() override;
    void discard_streaming_suggestion() override;

private:
    void log(const QString& name, const QStringList& args = {});
};

}  // namespace tessomir::test
