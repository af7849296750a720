// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an input method (IBus, fcitx) sends a text box while the user types Chinese: a
// composition shown in place (the pre-edit) and the text it commits.
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QWidget>

namespace tessomir::test {

// One input-method event: `commit` goes into the text, `preedit` is shown as the composition
// still open ("" closes it). replacement_* replace text around the cursor with the commit.
inline bool input_method(QWidget* box, const QString& commit, const QString& preedit,
                         int replacement_start = 0, int replacement_length = 0) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, replacement_start, replacement_length);
    return QCoreApplication::sendEvent(box, &event);
}

inline bool compose(QWidget* box, const QString& preedit) { return input_method(box, {}, preedit); }
inline bool commit(QWidget* box, const QString& text) { return input_method(box, text, {}); }

}  // namespace tessomir::test
