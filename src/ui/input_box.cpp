// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/input_box.h"

#include "ui/theme.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QTextCursor>

namespace tessomir::ui {

// The box is also the QObject parent, so the binding is deleted together with it and box_ stays
// valid for the binding's lifetime.
InputBoxBinding::InputBoxBinding(QTextEdit* box, const QString& placeholder,
                                 std::function<void()> on_send)
    : QObject(box), box_(box), placeholder_(placeholder), on_send_(std::move(on_send)) {
    box_->installEventFilter(this);
    add_placeholder();
}

void InputBoxBinding::set_text_colour(const QString& colour) {
    QPalette palette = box_->palette();
    palette.setColor(QPalette::Text, QColor(colour));
    box_->setPalette(palette);
    // Text typed later takes the current char format; keep it neutral so the palette decides.
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    box_->setCurrentCharFormat(format);
}

void InputBoxBinding::add_placeholder() {
    // The flag is raised before the text changes, so a handler of the box's change signals already
    // finds the placeholder marked as shown.
    placeholder_shown_ = true;
    box_->clear();
    box_->setPlainText(placeholder_);
    set_text_colour(Theme::COLOR_PLACEHOLDER);
    QTextCursor all(box_->document());
    all.select(QTextCursor::Document);
    QTextCharFormat grey;
    grey.setForeground(QColor(Theme::COLOR_PLACEHOLDER));
    // The current char format covers only text typed later; the text already in the document has
    // to be coloured through a cursor that selects it all.
    all.mergeCharFormat(grey);
    box_->moveCursor(QTextCursor::Start);
}

void InputBoxBinding::clear_placeholder() {
    if (!placeholder_shown_) {
        return;
    }
    box_->clear();
    set_text_colour(Theme::COLOR_TEXT);
    placeholder_shown_ = false;
}

void InputBoxBinding::on_focus_in() { clear_placeholder(); }

void InputBoxBinding::on_focus_out() {
    // The toolkit commits a composition before the focus leaves; none is open afterwards.
    preedit_open_ = false;
    if (placeholder_shown_) {
        return;
    }
    if (box_->toPlainText().trimmed().isEmpty()) {
        add_placeholder();
    }
}

bool InputBoxBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        on_focus_in();
        break;
    case QEvent::FocusOut:
        on_focus_out();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            return on_send_key(key);
        }
        if (placeholder_shown_ && !key->text().isEmpty()) {
            clear_placeholder();
        }
        if (key_guard_ && key_guard_(key)) {
            return true;
        }
        break;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        // The input method's own state, whether or not the box shows its composition.
        preedit_open_ = !input->preeditString().isEmpty();
        if (placeholder_shown_ && (!input->commitString().isEmpty() || preedit_open_)) {
            clear_placeholder();
        }
        if (input_method_guard_ && input_method_guard_(input)) {
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool InputBoxBinding::on_send_key(QKeyEvent* key) {
    if (preedit_open_) {
        // Neither sends nor breaks the line: what is composed would be left out of the text.
        return true;
    }
    if (key->modifiers() & Qt::ShiftModifier) {
        // A key reaching a box that shows its placeholder (focus never came in, e.g. in a
        // test or a synthetic event) must not write into the grey text.
        clear_placeholder();
        box_->textCursor().insertText(QStringLiteral("\n"));
        box_->ensureCursorVisible();
    } else if (on_send_) {
        on_send_();
    }
    return true;
}

InputBox::InputBox(const QString& placeholder, QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    setTabChangesFocus(true);
    binding_ = new InputBoxBinding(this, placeholder, [this] {
        // Looked up when Return is pressed, so set_on_send may be called after construction or
        // replace an earlier action.
        if (on_send_) {
            on_send_();
        }
    });
}

void InputBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        binding_->clear_placeholder();
        textCursor().insertText(QStringLiteral("\t"));
        return;
    }
    QTextEdit::keyPressEvent(event);
}

}  // namespace tessomir::ui
