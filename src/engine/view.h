// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the engine asks of the window, one interface per part of the window that answers.
// The engine reaches the window only through these; View is all of them in one object
// (MainWindow; tests use tests/support/FakeView).
#include "core/json_fwd.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tessomir {

class CounselingApp;

// The conversation transcript.
class TranscriptPaneView {
public:
    virtual ~TranscriptPaneView() = default;
    // Message `index` of the conversation was just appended; draws its card at the end.
    virtual void insert_message_to_display(int index, const QString& role, const QString& content,
                                           const Json& analysis) = 0;
    virtual void refresh_display(bool keep_position) = 0;
    // Message `index`'s analysis changed (a result, a failure, a marker to clear): only its card
    // is redrawn, the view staying where it was, as a keep-position redraw would leave it.
    virtual void update_analysis_card(int index) = 0;
    // After an analysis result: once idle, bring message n's icon and the six lines below it
    // into view.
    virtual void reveal_analysis(int index) = 0;
    // A clicked icon: colour it as pending and put the " ⏳分析中..." marker right after it.
    virtual void show_analysis_pending(int index) = 0;
    // Keyboard focus to the transcript (or the main window), so the space bar records again.
    virtual void focus_transcript() = 0;
    // A reply that is still being written: its card at the end of the transcript, for entry
    // role `role`, empty at first (the "对方正在输入" sign goes); text appended to its body
    // in place, the view following the end only while it was at the end. Finish: the complete
    // message's insert_message_to_display follows and draws it in the card's place. Discard:
    // the card goes (a failed attempt, a replaced conversation).
    virtual void start_streaming_card(const QString& role) = 0;
    virtual void append_streaming_text(const QString& text) = 0;
    virtual void finish_streaming_card() = 0;
    virtual void discard_streaming_card() = 0;
};

// The supervisor column: its cards and its question box.
class SupervisorPaneView {
public:
    virtual ~SupervisorPaneView() = default;
    virtual void clear_supervisor() = 0;
    // One supervisor-pane card; speaker "我", "督导师" or "系统"; duplicates are dropped.
    virtual void append_suggestion(const QString& speaker, const QString& text) = 0;
    // The selected passage to quote: the first non-blank selection of transcript, supervisor
    // pane, question box, input box, else the primary selection; "" when none.
    virtual QString quote_source_text() const = 0;
    virtual void clear_supervisor_placeholder() = 0;
    virtual QString supervisor_entry_text() const = 0;
    // The quote ranges of the box, [start, end) in document order.
    virtual std::vector<std::pair<int, int>> supervisor_quote_ranges() const = 0;
    // Appends lead (untagged), the token (tag "quote") and two line feeds; cursor to the end,
    // scroll to it, focus the box.
    virtual void append_quote(const QString& lead, const QString& token) = 0;
    virtual void clear_supervisor_entry() = 0;
    virtual void hide_quote_delete_button() = 0;
    // A question to the supervisor is in flight (true) or none is any more (false): the 提问
    // button is disabled and reads "等待回复…" meanwhile.
    virtual void set_question_pending(bool pending) = 0;
    // A notice of the program as a "系统" card in the pane (a question that failed).
    virtual void append_system_notice(const QString& text) = 0;
    // The supervisor's answer while it is written, as the transcript's streaming card: a card
    // of `speaker` at the end of the pane that grows; finished (append_suggestion with the
    // whole answer follows and decides, as always, whether it is shown) or discarded.
    virtual void start_streaming_suggestion(const QString& speaker) = 0;
    virtual void append_streaming_suggestion(const QString& text) = 0;
    virtual void finish_streaming_suggestion() = 0;
    virtual void discard_streaming_suggestion() = 0;
};

// The answer to a save-discard-cancel question; closing the box (Escape) is Cancel.
enum class SaveChoice { Save, Discard, Cancel };

// Where the trainee is told and asked things: status bar, message input, talk button, modal
// boxes and the save progress dialog.
class PromptView {
public:
    virtual ~PromptView() = default;
    // Status bar
    virtual void set_hint(const QString& text) = 0;
    virtual void clear_hint() = 0;
    virtual void flash_hint(const QString& text, int duration_ms = 4000) = 0;
    virtual void update_status() = 0;
    // Message input box
    virtual void clear_placeholder() = 0;
    virtual QString input_text() const = 0;
    virtual void clear_input() = 0;
    virtual void set_input_locked(bool locked) = 0;
    // The talk button: "🎤 录音中..." in red while recording, else its idle look.
    virtual void show_talk_button(bool recording) = 0;
    // Modal boxes; closing a question counts as No.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // A three-way question with the buttons "保存", "不保存" and "取消".
    virtual SaveChoice ask_save_discard_cancel(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
    // Save progress: open the modal dialog (label "正在保存咨询记录...") and draw it at once;
    // change its label and redraw; stop its bar; close it.
    virtual void open_save_progress(const QString& title) = 0;
    virtual void set_save_progress_text(const QString& text) = 0;
    virtual void stop_save_progress() = 0;
    virtual void close_save_progress() = 0;
    // With the save progress dialog open: keeps the window alive (events processed, the
    // dialog drawn, its bar running, input to the window blocked) until finished() answers
    // true. The save's own work runs meanwhile on the worker pool.
    virtual void wait_with_save_progress(const std::function<bool()>& finished) = 0;
};

// The toolbar rows.
class ToolbarView {
public:
    virtual ~ToolbarView() = default;
    // The session timer label's whole text ("⏱ 00:00", "⏱ 1:00:00").
    virtual void set_timer_text(const QString& text) = 0;
    // The client button's whole text ("👥 {name}" or "👥 选择来访者").
    virtual void set_client_button_label(const QString& text) = 0;
    // Sets the role selector to app.role() (also after a declined switch).
    virtual void update_role_selector() = 0;
    // Shows the client controls in role "咨询师", the counsellor-gender controls in "来访者".
    virtual void update_role_visibility() = 0;
    // Sets the therapy selector to app.therapy_approach() (also after a declined switch).
    virtual void update_therapy_selector() = 0;
};

class View : public TranscriptPaneView, public SupervisorPaneView, public PromptView, public ToolbarView {
public:
    ~View() override = default;

    // Start-up: build the window on the application (the constructor's window step) and,
    // without a chat key, the API settings dialog 100 ms later.
    virtual void create_widgets(CounselingApp& app) = 0;
    virtual void show_api_dialog() = 0;
    // Closes the main window (which asks the engine again, see CounselingApp::confirm_close).
    virtual void close_window() = 0;
};

}  // namespace tessomir
