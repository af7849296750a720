// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's keyboard shortcuts: Ctrl+Q quits, Ctrl+F finds in the transcript, Ctrl+E
// opens the export menu, Ctrl+, the settings menu, F1 the about box. Each is a QAction on the
// window whose tooltip names its key.
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace tessomir::ui {

struct WindowShortcut {
    QKeySequence keys;
    QString name;   // what it does, in the window's words
    std::function<void()> run;
};

// "（Ctrl+E）": the shortcut as a tooltip or a description names it.
QString shortcut_note(const QKeySequence& keys);

// Adds one window-wide action per shortcut to `window` and returns them in the same order.
std::vector<QAction*> install_window_shortcuts(QWidget* window, const std::vector<WindowShortcut>& shortcuts);

}  // namespace tessomir::ui
