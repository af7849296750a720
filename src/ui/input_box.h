// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two multi-line input boxes share two behaviours, bound here to any QTextEdit:
// - a placeholder that is ordinary grey text in the box plus a "shown" flag, emptied on focus
//   in, put back on focus out when the box holds only white space, and never read as input;
// - Return or keypad Enter (without Shift) asks to send and adds no line break; Shift+Return
//   adds exactly one. While an input method composes (a pre-edit is open) these keys do
//   nothing: the composition is not yet text, and sending would leave it behind.
// A key guard may refuse other key presses (the question box's read-only quotes); Return and
// Shift+Return are decided before it, so the guard never sees them. An input-method guard
// does the same for the text an input method commits or composes.
#include <QObject>
#include <QString>
#include <QTextEdit>
#include <functional>

class QInputMethodEvent;
class QKeyEvent;

namespace tessomir::ui {

class InputBoxBinding : public QObject {
    Q_OBJECT
public:
    // Returns true when the key is refused (consumed without effect).
    using KeyGuard = std::function<bool(QKeyEvent*)>;
    // Returns true when the input method's commit or composition is refused.
    using InputMethodGuard = std::function<bool(QInputMethodEvent*)>;

    InputBoxBinding(QTextEdit* box, const QString& placeholder, std::function<void()> on_send);

    void set_key_guard(KeyGuard guard) { key_guard_ = std::move(guard); }
    void set_input_method_guard(InputMethodGuard guard) { input_method_guard_ = std::move(guard); }

    // An input method is composing in the box: its last event carried a pre-edit text.
    bool preedit_open() const { return preedit_open_; }

    bool placeholder_shown() const { return placeholder_shown_; }
    const QString& placeholder() const { return placeholder_; }
    // Removes a shown placeholder before the box is read.
    void clear_placeholder();
    // Puts the placeholder into the box (also done on focus out of a blank box).
    void add_placeholder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_text_colour(const QString& colour);
    void on_focus_in();
    void on_focus_out();
    bool on_send_key(QKeyEvent* key);

    QTextEdit* box_;
    QString placeholder_;
    std::function<void()> on_send_;
    KeyGuard key_guard_;
    InputMethodGuard input_method_guard_;
    bool placeholder_shown_ = false;
    bool preedit_open_ = false;
};

// The message input box: word wrap, font size 14, placeholder, Enter sends.
class InputBox : public QTextEdit {
    Q_OBJECT
public:
    InputBox(const QString& placeholder, QWidget* parent = nullptr);

    InputBoxBinding* binding() const { return binding_; }
    // The send action; called by Return without Shift.
    void set_on_send(std::function<void()> on_send) { on_send_ = std::move(on_send); }

protected:
    // Tab moves the focus on (as in every other field); Ctrl+Tab types a tab.
    void keyPressEvent(QKeyEvent* event) override;

private:
    InputBoxBinding* binding_;
    std::function<void()> on_send_;
};

}  // namespace tessomir::ui
