// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/supervisor_panel.h"

#include "ui/panel_parts.h"
#include "ui/question_box.h"
#include "ui/paned_window.h"
#include "ui/style_sheet.h"
#include "ui/supervisor_view.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace tessomir::ui {

namespace {
// Builds the supervisor column from top to bottom: title, control row, a vertical paned window
// with the cards above the question box, and the footnote. The constructor creates all widgets and
// wires only the suggestion switch; the other buttons are reached through accessors and get no
// connection here. The switch drives toggle_suggestion_display, which records the wish in
// show_suggestion_ and then hides or shows the upper pane. set_question_pending changes the ask
// button alone and leaves the question box usable.
const QString kQuestionPlaceholder = QStringLiteral("向督导师提问…");
const QString kSupervisorTitle = QStringLiteral("AI 督导师");
const QString kSuggestionSwitch = QStringLiteral("显示建议区");
const QString kClear = QStringLiteral("清空");
const QString kQuote = QStringLiteral("📎引用");
const QString kAsk = QStringLiteral("提问");
const QString kAskPending = QStringLiteral("等待回复…");
const QString kFootnote = QStringLiteral("可选中聊天文本后点击「引用」提问");
}  // namespace

SupervisorPanel::SupervisorPanel(Scheduler& scheduler, QWidget* parent) : QFrame(parent) {
    // The application style sheet finds this frame, the control row and the footnote row by their
    // object names.
    setObjectName(QStringLiteral("supervisor_container"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel(kSupervisorTitle, this);
    title->setObjectName(QStringLiteral("supervisor_title"));
    title->setFont(theme_font(Theme::FONT_SIZE_LARGE, true));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* controls = plain_frame(this, QStringLiteral("supervisor_controls"));
    auto* controls_layout = new QHBoxLayout(controls);
    controls_layout->setContentsMargins(10, 5, 10, 5);
    suggestion_toggle_ = new QCheckBox(kSuggestionSwitch, controls);
    suggestion_toggle_->setObjectName(QStringLiteral("suggestion_toggle"));
    // Makes the style sheet draw the check box as a switch.
    suggestion_toggle_->setProperty("switch", true);
    suggestion_toggle_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    // Set before the signal is connected at the end, so no toggle runs during construction; it
    // must agree with the initial true of show_suggestion_.
    suggestion_toggle_->setChecked(true);
    clear_supervisor_btn_ = make_button(kClear, 56, 26, Theme::FONT_SIZE_SMALL, controls);
    clear_supervisor_btn_->setObjectName(QStringLiteral("clear_supervisor_btn"));
    controls_layout->addWidget(suggestion_toggle_);
    controls_layout->addStretch(1);
    controls_layout->addWidget(clear_supervisor_btn_);
    column->addWidget(controls);

    supervisor_paned_ = new PanedWindow(Qt::Vertical, this);
    supervisor_paned_->setObjectName(QStringLiteral("supervisor_paned"));
    supervisor_paned_->setHandleWidth(8);
    // A drag cannot squeeze a pane to nothing, so the minimum heights of 40 set below hold.
    supervisor_paned_->setChildrenCollapsible(false);

    // Also fills suggestion_frame_, which is still null before this call and is used further down.
    supervisor_suggestion_ = add_card_pane<SupervisorView>(supervisor_paned_, QStringLiteral("suggestion_frame"),
                                                           QStringLiteral("supervisor_suggestion"), true,
                                                           scheduler, suggestion_frame_);

    auto* question_frame = plain_frame(supervisor_paned_, QStringLiteral("supervisor_input_frame"));
    auto* question_layout = new QHBoxLayout(question_frame);
    question_layout->setContentsMargins(5, 5, 0, 5);
    question_layout->setSpacing(0);
    supervisor_entry_ = new QuestionBox(kQuestionPlaceholder, scheduler, question_frame);
    supervisor_entry_->setObjectName(QStringLiteral("supervisor_entry"));
    supervisor_entry_->setMinimumHeight(40);
    question_layout->addWidget(supervisor_entry_, 1);
    quote_btn_ = make_button(kQuote, 52, 28, Theme::FONT_SIZE_SMALL, question_frame);
    quote_btn_->setObjectName(QStringLiteral("quote_btn"));
    // Removes the 6 px side padding of the application sheet, which leaves the label 12 px more
    // width.
    quote_btn_->setStyleSheet(QStringLiteral("padding: 0;"));
    supervisor_send_btn_ = make_button(kAsk, 56, 28, Theme::FONT_SIZE_SMALL, question_frame);
    supervisor_send_btn_->setObjectName(QStringLiteral("supervisor_send_btn"));
    mark_primary(supervisor_send_btn_);
    add_boxed_buttons(question_layout, question_frame, {quote_btn_, supervisor_send_btn_}, QMargins(5, 0, 5, 0));

    suggestion_frame_->setMinimumHeight(40);
    question_frame->setMinimumHeight(40);
    // The order of insertion sets the indexes: 0 is the card pane, 1 the question pane. The
    // stretch factors and sizes below rely on it.
    supervisor_paned_->addWidget(suggestion_frame_);
    supervisor_paned_->addWidget(question_frame);
    // As in the conversation column: the cards' pane takes every later change of height.
    supervisor_paned_->setStretchFactor(0, 1);
    supervisor_paned_->setStretchFactor(1, 0);
    // QSplitter treats these as weights when they do not add up to its height, so here they mean a
    // share of three to one.
    supervisor_paned_->setSizes({300, 100});
    supervisor_paned_->request_first_pane(300);
    // The only row with a stretch factor, so it takes the height that the title, controls and
    // footnote leave over.
    column->addWidget(supervisor_paned_, 1);

    auto* footnote_row = plain_frame(this, QStringLiteral("quote_footnote"));
    auto* footnote_layout = new QHBoxLayout(footnote_row);
    footnote_layout->setContentsMargins(0, 2, 0, 2);
    auto* footnote = new QLabel(kFootnote, footnote_row);
    footnote->setObjectName(QStringLiteral("footnote"));
    QFont italic = theme_font(Theme::FONT_SIZE_SMALL);
    italic.setItalic(true);
    footnote->setFont(italic);
    footnote->setAlignment(Qt::AlignCenter);
    footnote->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_TEXT_SECONDARY));
    footnote_layout->addWidget(footnote);
    column->addWidget(footnote_row);

    connect(suggestion_toggle_, &QCheckBox::toggled, this, &SupervisorPanel::toggle_suggestion_display);
}

void SupervisorPanel::toggle_suggestion_display(bool shown) {
    // Recorded before the early return, so show_suggestion is right even when the pane needs no
    // change.
    show_suggestion_ = shown;
    // Hiding takes the upper pane out of the paned window (no sash remains); showing puts it
    // back above the question pane at its requested height. The view keeps its content.
    if (shown == !suggestion_frame_->isHidden()) {
        return;
    }
    suggestion_frame_->setVisible(shown);
    if (shown) {
        const int total = supervisor_paned_->height();
        // With a height of 608 and a handle of 8 the question pane gets 608 - 300 - 8 = 300. With
        // a height of 200 the result would be negative, so it is held at 1.
        supervisor_paned_->setSizes({300, std::max(total - 300 - supervisor_paned_->handleWidth(), 1)});
    }
}

void SupervisorPanel::set_question_pending(bool pending) {
    supervisor_send_btn_->setEnabled(!pending);
    supervisor_send_btn_->setText(pending ? kAskPending : kAsk);
    // The button is sized for "提问"; the waiting text needs a little more room.
    supervisor_send_btn_->setMinimumWidth(pending ? supervisor_send_btn_->fontMetrics().horizontalAdvance(kAskPending) + 12 : 0);
}

}  // namespace tessomir::ui
