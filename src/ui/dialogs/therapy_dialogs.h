// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Adding and deleting the user's own therapy approaches from the main window. The dialogs
// only ask; the list and its file are the engine's (CounselingApp::add_custom_therapy and
// delete_custom_therapy), the window shows the list through show_list and starts the
// approach through set_therapy.
#include "engine/therapy_list.h"
#include "ui/dialogs/message_boxes.h"

#include <QStringList>
#include <functional>

namespace tessomir::ui {

struct TherapyListHooks {
    // The engine's operations on the list.
    std::function<TherapyListChange(const QString& name)> add;
    std::function<bool(const QString& name)> is_custom;
    std::function<TherapyListChange(const QString& name)> remove;
    // Gives the therapy menu the list as it is now and the entry it shows.
    std::function<void(const QString& shown)> show_list;
    std::function<void(const QString& therapy)> set_therapy;
};

// Asks for a name ("添加流派"); a new one is added, shown and started. Returns true when an
// approach was added.
bool add_custom_therapy(QWidget* parent, const TherapyListHooks& hooks,
                        MessageBoxes& boxes = standard_message_boxes());

// Deletes the shown approach when it is a custom one, after the question. Returns true when
// an approach was deleted.
bool delete_custom_therapy(QWidget* parent, const QString& shown, const TherapyListHooks& hooks,
                           MessageBoxes& boxes = standard_message_boxes());

}  // namespace tessomir::ui
