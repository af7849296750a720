// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_shortcuts.h"

#include <QAction>
#include <QWidget>

namespace tessomir::ui {

// Turns shortcut descriptions into actions parented to the window, each running its own function
// when triggered; the note puts the key, spelled the platform's way, into the tooltip.
QString shortcut_note(const QKeySequence& keys) {
    return QStringLiteral("（%1）").arg(keys.toString(QKeySequence::NativeText));
}

std::vector<QAction*> install_window_shortcuts(QWidget* window, const std::vector<WindowShortcut>& shortcuts) {
    std::vector<QAction*> actions;
    for (const WindowShortcut& s : shortcuts) {
        auto* action = new QAction(s.name, window);
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(s.name + shortcut_note(s.keys));
        QObject::connect(action, &QAction::triggered, window, s.run);
        // Parenting alone does not activate a shortcut: Qt needs the action added to a widget.
        window->addAction(action);
        actions.push_back(action);
    }
    return actions;
}

}  // namespace tessomir::ui
