// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/question_box.h"

#include "engine/quote_rules.h"
#include "engine/scheduler.h"
#include "ui/input_box.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace tessomir::ui {
namespace {

// The guard's view of the box: the cursor, the selection and the quotes.
template <typename Input>
Input at_cursor(const QTextCursor& cursor, const std::vector<std::pair<int, int>>& quotes) {
    // Both guard inputs have the fields filled here, which is why one template serves keys and
    // input methods. Without a selection that field keeps its default; the callers add what is
    // particular to their event.
    Input input;
    input.cursor = cursor.position();
    if (cursor.hasSelection()) {
        input.selection = QuoteRange{cursor.selectionStart(), cursor.selectionEnd()};
    }
    input.quotes.assign(quotes.begin(), quotes.end());
    return input;
}

}  // namespace

QuestionBox::QuestionBox(const QString& placeholder, Scheduler& scheduler, QWidget* parent)
    : TaggedTextView(parent), scheduler_(scheduler) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    TagStyle quote;
    quote.foreground = QColor(Theme::COLOR_TEXT_SECONDARY);
    configure_tag(QUOTE_TAG, quote);
    // The binding calls back through `this`, so on_send_ is looked up at the moment of sending and
    // may be set or replaced after construction.
    binding_ = new InputBoxBinding(this, placeholder, [this] {
        if (on_send_) {
            on_send_();
        }
    });
    binding_->set_key_guard([this](QKeyEvent* event) { return guard_key(event); });
    binding_->set_input_method_guard([this](QInputMethodEvent* event) { return guard_input_method(event); });
    // Without tracking, move events arrive only while a mouse button is held, and hovering over a
    // token would go unnoticed.
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
}

// The pending shot captures `this` and must not fire after the box is gone.
QuestionBox::~QuestionBox() { cancel_hide(); }

QString QuestionBox::entry_text() const {
    // The placeholder must not be taken for something the user typed.
    return binding_->placeholder_shown() ? QString() : plain_text();
}

// Ranges are half open: a token of 5 characters at position 4 is {4, 9}. They are read from the
// tags on each call, so they follow every edit.
std::vector<std::pair<int, int>> QuestionBox::quote_ranges() const {
    std::vector<std::pair<int, int>> out;
    for (const TagRange& r : tag_ranges(QUOTE_TAG)) {
        out.emplace_back(r.start, r.end);
    }
    return out;
}

// Returns true to swallow the key. Without quotes nothing needs guarding and the key goes straight
// on.
bool QuestionBox::guard_key(QKeyEvent* event) {
    const std::vector<std::pair<int, int>> quotes = quote_ranges();
    if (quotes.empty()) {
        return false;
    }
    auto input = at_cursor<QuoteKeyInput>(textCursor(), quotes);
    switch (event->key()) {
    case Qt::Key_Backspace: input.key = QuoteKey::BackSpace; break;
    case Qt::Key_Delete: input.key = QuoteKey::Delete; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: input.key = QuoteKey::Return; break;
    case Qt::Key_Space: input.key = QuoteKey::Space; break;
    default: input.key = QuoteKey::Other; break;
    }
    input.has_char = !event->text().isEmpty();
    return apply_quote_decision(quote_key_guard(input), input.has_char);
}

bool QuestionBox::guard_input_method(QInputMethodEvent* event) {
    const std::vector<std::pair<int, int>> quotes = quote_ranges();
    if (quotes.empty()) {
        return false;
    }
    auto input = at_cursor<QuoteInputMethodInput>(textCursor(), quotes);
    // Preedit text counts as well, so a composition in progress is guarded from its start and not
    // only when it is committed.
    input.has_text = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
    input.replacement_start = event->replacementStart();
    input.replacement_length = event->replacementLength();
    return apply_quote_decision(quote_input_method_guard(input), input.has_text);
}

// Called by both guards. A refusal leaves cursor and format untouched; otherwise the cursor may be
// moved first, and the format is then judged at the new position.
bool QuestionBox::apply_quote_decision(const QuoteKeyDecision& decision, bool inserts_text) {
    if (decision.action == QuoteKeyAction::Refuse) {
        return true;
    }
    if (decision.action == QuoteKeyAction::MoveThenAllow) {
        QTextCursor cursor = textCursor();
        // setPosition also drops any selection, so the allowed input replaces nothing.
        cursor.setPosition(decision.move_to);
        setTextCursor(cursor);
    }
    // Text put in right after a token must not join it: the next character is untagged.
    const int at = textCursor().position();
    // Typed text inherits the format of the character before it. With a token at {4, 9} and the
    // cursor at 9, character 8 is tagged, so the format is reset to plain.
    if (inserts_text && !textCursor().hasSelection() && at > 0 && tags_at(at - 1).contains(QUOTE_TAG)) {
        QTextCharFormat plain;
        plain.setForeground(QColor(Theme::COLOR_TEXT));
        setCurrentCharFormat(plain);
    }
    return false;
}

void QuestionBox::append_quote(const QString& lead, const QString& token) {
    // First of all, or the quote would be appended behind the placeholder's words.
    binding_->clear_placeholder();
    if (!lead.isEmpty()) {
        insert_at_end(lead);
    }
    insert_at_end(token, {QUOTE_TAG});
    insert_at_end(QUOTE_TRAIL);
    QTextCursor cursor = textCursor();
    cursor.setPosition(end_position());
    setTextCursor(cursor);
    // The cursor now stands at the end; what is typed next has to be in the normal text colour,
    // not the quote's.
    QTextCharFormat plain;
    plain.setForeground(QColor(Theme::COLOR_TEXT));
    setCurrentCharFormat(plain);
    scroll_to_end();
    setFocus(Qt::OtherFocusReason);
}

void QuestionBox::clear_entry() {
    clear_text();
    // The current format can outlive the deleted text, so it is reset explicitly.
    QTextCharFormat plain;
    plain.setForeground(QColor(Theme::COLOR_TEXT));
    setCurrentCharFormat(plain);
}

// The pair is taken by value because hiding the button resets del_target_, which is where the
// click handler gets it from.
void QuestionBox::delete_quote_at(std::pair<int, int> quote) {
    const auto [start, end] = quote;
    // The target may be out of date after an edit. If no quote character stands at `start` any
    // more, nothing is deleted.
    if (end <= start || !tags_at(start).contains(QUOTE_TAG)) {
        hide_quote_delete_button();
        return;
    }
    // Token and span are both worked out before the text changes; afterwards the positions would
    // no longer match.
    const QString token = text_range(start, end);
    const QuoteRange span = quote_deletion_span(plain_text(), {start, end});
    remove_tag(QUOTE_TAG, start, end);
    delete_range(span.first, span.second);
    // Called once the text is gone, so a handler that reads the box sees the new state.
    if (on_quote_deleted_) {
        on_quote_deleted_(token);
    }
    hide_quote_delete_button();
}

// Made on first use as a child of the viewport, so it floats over the text without being part of
// the document.
QLabel* QuestionBox::quote_delete_btn() {
    if (!del_btn_) {
        del_btn_ = new QLabel(QStringLiteral("×"), viewport());
        del_btn_->setObjectName(QStringLiteral("quote_del_btn"));
        del_btn_->setFont(theme_font(10, true));
        del_btn_->setAlignment(Qt::AlignCenter);
        del_btn_->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: %1; }")
                                    .arg(Theme::COLOR_ERROR));
        del_btn_->setFixedWidth(del_btn_->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 2);
        del_btn_->setCursor(Qt::PointingHandCursor);
        // Pointer moves over the button are its own: passed on to the text area they would
        // look like leaving the token and start the hide timer.
        del_btn_->setMouseTracking(true);
        del_btn_->setAttribute(Qt::WA_NoMousePropagation);
        del_btn_->installEventFilter(this);
        del_btn_->hide();
    }
    return del_btn_;
}

void QuestionBox::on_quote_motion(const QPoint& viewport_point) {
    const int position = position_at(viewport_point);
    if (position < 0) {
        schedule_hide();
        return;
    }
    for (const auto& quote : quote_ranges()) {
        // The end is exclusive: for {4, 9}, position 8 is on the token and 9 is not.
        if (quote.first <= position && position < quote.second) {
            cancel_hide();
            del_target_ = quote;
            place_quote_delete_btn();
            return;
        }
    }
    schedule_hide();
}

void QuestionBox::place_quote_delete_btn() {
    if (!del_target_) {
        return;
    }
    QLabel* button = quote_delete_btn();
    // `second` is exclusive, so the token's last character is one before it.
    const QRect box = char_rect(del_target_->second - 1);
    // When that character is scrolled out of view only the button is hidden; the target stays set.
    if (box.isEmpty() || !viewport()->rect().intersects(box)) {
        button->hide();
        return;
    }
    // Overlaps the last character by 2 px but stays 16 px short of the right edge: in a 300 px
    // viewport a character at x 290, 12 px wide, gives 284 instead of 300.
    const int x = std::min(box.x() + box.width() - 2, std::max(viewport()->width() - 16, 0));
    const int y = std::max(box.y() - 2, 0);
    button->move(x, y);
    button->show();
    button->raise();
}

// Any earlier shot is cancelled first, so at most one is pending. The delay gives the pointer time
// to travel from the token to the button.
void QuestionBox::schedule_hide() {
    cancel_hide();
    hide_id_ = scheduler_.single_shot(HIDE_DELAY_MS, [this] { maybe_hide(); });
}

void QuestionBox::cancel_hide() {
    if (hide_id_) {
        scheduler_.cancel(*hide_id_);
        hide_id_.reset();
    }
}

void QuestionBox::maybe_hide() {
    // This shot has already fired; forgetting its id keeps cancel_hide from cancelling a spent
    // one.
    hide_id_.reset();
    if (del_btn_ && !pointer_on_button_) {
        hide_quote_delete_button();
    }
}

void QuestionBox::hide_quote_delete_button() {
    if (del_btn_) {
        del_btn_->hide();
    }
    // Cleared here too, so the flag doesn't depend on a Leave event reaching a hidden button.
    pointer_on_button_ = false;
    del_target_.reset();
}

bool QuestionBox::eventFilter(QObject* watched, QEvent* event) {
    if (del_btn_ && watched == del_btn_) {
        switch (event->type()) {
        case QEvent::Enter:
            pointer_on_button_ = true;
            cancel_hide();
            break;
        case QEvent::Leave:
            pointer_on_button_ = false;
            schedule_hide();
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && del_target_) {
                delete_quote_at(*del_target_);
            }
            return true;  // the click is not passed on
        default: break;
        }
        // Not consumed, so the label still handles its own events, such as painting.
        return false;
    }
    if (watched == viewport()) {
        if (event->type() == QEvent::MouseMove) {
            on_quote_motion(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            schedule_hide();
        }
    }
    return TaggedTextView::eventFilter(watched, event);
}

}  // namespace tessomir::ui
