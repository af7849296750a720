// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/conversation_panel.h"

#include "core/json.h"
#include "engine/counseling_app.h"
#include "engine/push_to_talk.h"
#include "ui/analysis_icon_colors.h"
#include "ui/card_rules.h"
#include "ui/input_box.h"
#include "ui/panel_parts.h"
#include "ui/reply_indicator.h"
#include "ui/paned_window.h"
#include "ui/style_sheet.h"
#include "ui/theme.h"
#include "ui/transcript_view.h"

namespace tessomir::ui {

namespace {
// input_text() hands back an empty string while this hint is shown, so the hint is not taken for a
// typed message.
const QString kInputPlaceholder = QStringLiteral("输入消息，Enter 发送，Shift+Enter 换行");
// The caption the talk button is built with. show_talk_button() later sets talk_button::IDLE_TEXT
// or RECORDING_TEXT instead, so a change of wording has to look at those as well.
const QString kTalk = QStringLiteral("🎤 按住说话");
const QString kSend = QStringLiteral("发送");
}  // namespace

// Builds the whole column but draws no conversation yet: app_ stays null until attach(). The child
// widgets belong to their Qt parents, so the pointers kept here are for access only and nothing
// deletes them by hand.
ConversationPanel::ConversationPanel(Scheduler& scheduler, QWidget* parent) : QFrame(parent) {
    // Object names are plain strings that style sheet selectors and findChild() look up, so
    // renaming one breaks such a lookup without a compile error.
    setObjectName(QStringLiteral("chat_container"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    chat_paned_ = new PanedWindow(Qt::Vertical, this);
    chat_paned_->setObjectName(QStringLiteral("chat_paned"));
    chat_paned_->setHandleWidth(6);
    // Dragging the handle then stops at a pane's minimum height instead of folding the pane away,
    // so neither the transcript nor the input can be lost from view.
    chat_paned_->setChildrenCollapsible(false);
    outer->addWidget(chat_paned_);

    // An output argument: add_card_pane() returns the transcript and passes back the frame around
    // it. The frame, not the transcript, is the pane that gets the minimum height and goes into
    // the splitter.
    QFrame* display_frame = nullptr;
    chat_display_ = add_card_pane<TranscriptView>(chat_paned_, QStringLiteral("chat_display_frame"),
                                                  QStringLiteral("chat_display"), false, scheduler,
                                                  display_frame);

    auto* input_frame = plain_frame(chat_paned_, QStringLiteral("input_frame"));
    auto* input_layout = new QHBoxLayout(input_frame);
    input_layout->setContentsMargins(0, 0, 0, 0);
    input_layout->setSpacing(0);
    input_entry_ = new InputBox(kInputPlaceholder, input_frame);
    input_entry_->setObjectName(QStringLiteral("input_entry"));
    input_entry_->setMinimumHeight(40);
    // The wrapper carries the margins, so the gap of 10 px towards the buttons and 5 px above and
    // below lies outside the text box.
    auto* entry_box = new QWidget(input_frame);
    auto* entry_layout = new QHBoxLayout(entry_box);
    entry_layout->setContentsMargins(0, 5, 10, 5);
    entry_layout->addWidget(input_entry_);
    // Stretch 1 gives the row's spare width to the entry.
    input_layout->addWidget(entry_box, 1);

    voice_btn_ = make_button(kTalk, 100, 32, Theme::FONT_SIZE_NORMAL, input_frame);
    voice_btn_->setObjectName(QStringLiteral("voice_btn"));
    send_btn_ = make_button(kSend, 85, 32, Theme::FONT_SIZE_NORMAL, input_frame);
    send_btn_->setObjectName(QStringLiteral("send_btn"));
    mark_primary(send_btn_);
    add_boxed_buttons(input_layout, input_frame, {voice_btn_, send_btn_}, QMargins(0, 5, 5, 5));

    display_frame->setMinimumHeight(40);
    input_frame->setMinimumHeight(40);
    // These two calls fix the order of the panes: index 0 is the transcript, index 1 the input.
    // The stretch factors, the sizes and request_first_pane() below all count on it.
    chat_paned_->addWidget(display_frame);
    chat_paned_->addWidget(input_frame);
    // The transcript gets its requested 510 px at start and the input row the rest; later the
    // transcript takes every change of height, so a maximised window does not grow the input.
    chat_paned_->setStretchFactor(0, 1);
    chat_paned_->setStretchFactor(1, 0);
    // A splitter treats these as shares of its real height, not as exact pixels. The 10 is below
    // the input pane's minimum of 40, so it only means "as little as possible".
    chat_paned_->setSizes({510, 10});
    chat_paned_->request_first_pane(510);
    reply_indicator_ = new ReplyIndicator(chat_display_);
    connect_icon_events();
}

// hover_tag_ links the handlers: entering an icon stores its tag, leaving restores that icon's
// colour and empties it. Whatever redraws the icon in between must empty it too, as
// refresh_display() and update_analysis_card() do.
void ConversationPanel::connect_icon_events() {
    connect(chat_display_, &TranscriptView::analysis_icon_entered, this, [this](const QString& tag) {
        chat_display_->set_icon_color(tag, Theme::COLOR_ERROR);
        chat_display_->viewport()->setCursor(Qt::PointingHandCursor);
        hover_tag_ = tag;
    });
    connect(chat_display_, &TranscriptView::analysis_icon_left, this, [this](const QString&) {
        // Empty when a redraw came between entering and leaving: the icon already has its proper
        // colour and there is nothing to restore.
        if (hover_tag_.isEmpty()) {
            return;
        }
        const std::optional<int> index = cards::icon_tag_number(hover_tag_);
        // Asked on leaving, not remembered from entering, so an analysis that started or ended
        // under the pointer shows its present state. A tag without a number, or no engine, counts
        // as Idle.
        const AnalysisIconState state =
            index && app_ ? app_->analysis_icon_state(*index) : AnalysisIconState::Idle;
        chat_display_->set_icon_color(hover_tag_, icon_state_color(state));
        chat_display_->viewport()->unsetCursor();
        hover_tag_.clear();
    });
    // Signal to signal: the index passes through unchanged, and what a click does is left to
    // whoever connects to the panel.
    connect(chat_display_, &TranscriptView::analysis_icon_clicked, this,
            &ConversationPanel::analysis_icon_clicked);
}

// ---------------------------------------------------------------- transcript

void ConversationPanel::insert_message(int index, const QString& role, const QString& content,
                                       const Json& analysis) {
    if (!app_) {
        return;
    }
    // The first role is the engine's, the second the message's own. Whether an analysis is running
    // is asked for this entry at the moment of drawing.
    chat_display_->append_card(app_->role(), role, content, analysis, index,
                               app_->analysis_in_flight(index));
}

void ConversationPanel::refresh_display(bool keep_position) {
    if (!app_) {
        return;
    }
    // Copies the whole conversation into the list type the transcript takes, which is one reason
    // update_analysis_card() tries the single card first.
    QList<ConversationMessage> messages(app_->messages().begin(), app_->messages().end());
    // Holds the positions of entries with a running analysis: if entries 1 and 3 of four are in
    // flight, it is {1, 3}.
    QSet<int> analyzing;
    for (int i = 0; i < messages.size(); ++i) {
        if (app_->analysis_in_flight(i)) {
            analyzing.insert(i);
        }
    }
    hover_tag_.clear();  // the redraw drops the hovered icon
    chat_display_->refresh_display(messages, app_->role(), analyzing, keep_position);
}

void ConversationPanel::update_analysis_card(int index) {
    // The index goes into messages()[index] below, so it is checked first: with three messages 0
    // to 2 pass, while -1 and 3 are ignored.
    if (!app_ || index < 0 || index >= static_cast<int>(app_->messages().size())) {
        return;
    }
    // Only a hover on this very card is forgotten. One on another card stays, as that icon is not
    // redrawn and still needs its colour back.
    if (hover_tag_ == cards::icon_tag(index)) {
        hover_tag_.clear();   // the card's icon takes its rule colour again, as after a redraw
    }
    if (!chat_display_->apply_analysis_in_place(index, app_->messages()[index], app_->role(),
                                                app_->analysis_in_flight(index))) {
        // Keeps the scroll position, so the fallback does not move the reader away.
        refresh_display(true);
    }
}

void ConversationPanel::reveal_analysis(int index) { chat_display_->scroll_to_icon_and_below(index, 6); }

void ConversationPanel::show_analysis_pending(int index) {
    if (!app_) {
        return;
    }
    const QString tag = cards::icon_tag(index);
    // The colour comes from the engine's state, so the engine must already count the analysis as
    // running when this is called.
    chat_display_->set_icon_color(tag, icon_state_color(app_->analysis_icon_state(index)));
    chat_display_->insert_loading_marker(tag);
}

// Opens the card that append_streaming_text() grows and end_streaming_card() removes. The growing
// card does not turn into a message: a lasting one is drawn by insert_message() or
// refresh_display().
void ConversationPanel::start_streaming_card(const QString& role) {
    if (!app_) {
        return;
    }
    // The reply shows itself now: the "对方正在输入" sign has done its work.
    reply_indicator_->set_pending(false);
    chat_display_->start_streaming_card(app_->role(), role);
}

void ConversationPanel::append_streaming_text(const QString& text) { chat_display_->grow_card(text); }

// The send button's enabled state serves as the lock flag, since set_input_locked() sets both
// together: still locked brings the sign back, already unlocked leaves it hidden.
void ConversationPanel::end_streaming_card() {
    chat_display_->remove_growing_card();
    // A retry is waited for again while the input stays locked.
    reply_indicator_->set_pending(!send_btn_->isEnabled());
}

// ---------------------------------------------------------------- input

void ConversationPanel::clear_placeholder() { input_entry_->binding()->clear_placeholder(); }

// Empty both for an untouched box and for an emptied one; typed text comes back untrimmed.
QString ConversationPanel::input_text() const {
    return input_entry_->binding()->placeholder_shown() ? QString() : input_entry_->toPlainText();
}

void ConversationPanel::clear_input() { input_entry_->clear(); }

void ConversationPanel::set_input_locked(bool locked) {
    if (locked) {
        // Must be read before the box is disabled below, because a disabled widget loses the focus
        // and the answer would be false.
        refocus_input_on_unlock_ = input_entry_->hasFocus();
    }
    send_btn_->setEnabled(!locked);
    // On unlocking this has to precede setFocus(), as a disabled widget cannot take the focus.
    input_entry_->setEnabled(!locked);
    // The input is locked exactly while a reply is pending.
    reply_indicator_->set_pending(locked);
    // Disabling the box took the keyboard focus from it; a trainee who was typing gets it back
    // with the reply.
    if (!locked && refocus_input_on_unlock_) {
        // Used up once, so a further unlock without a lock before it does not pull the focus away
        // from another widget.
        refocus_input_on_unlock_ = false;
        input_entry_->setFocus(Qt::OtherFocusReason);
    }
}

// Text and colours follow from the flag alone, so repeating a call changes nothing and `false`
// leads back to the idle look from either state.
void ConversationPanel::show_talk_button(bool recording) {
    voice_btn_->setText(recording ? talk_button::RECORDING_TEXT : talk_button::IDLE_TEXT);
    voice_btn_->setStyleSheet(recording ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; }")
                                              .arg(talk_button::RECORDING_COLOR)
                                        : QString());  // back to the theme face it was built with
}

}  // namespace tessomir::ui
