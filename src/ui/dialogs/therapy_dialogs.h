#pragma once
// Adding and deleting the user's own therapy approaches from the main window. The list is
// the application's; the window shows it through show_list and starts the approach through
// set_therapy.
#include "ui/dialogs/message_boxes.h"

#include <QStringList>
#include <functional>

namespace tessomir::ui {

struct TherapyListHooks {
    // Gives the therapy menu a new value list and the entry it shows.
    std::function<void(const QStringList& all_therapies, const QString& shown)> show_list;
    std::function<void(const QString& therapy)> set_therapy;
};

// Asks for a name ("添加流派"); appends it, writes the file, shows it and starts it.
// Returns true when an approach was added.
bool add_custom_therapy(QWidget* parent, QStringList& custom_therapies, const QString& file,
                        const TherapyListHooks& hooks, MessageBoxes& boxes = standard_message_boxes());

// Deletes the shown approach when it is a custom one, after the question. Returns true when
// an approach was deleted.
bool delete_custom_therapy(QWidget* parent, const QString& shown, QStringList& custom_therapies,
                           const QString& file, const TherapyListHooks& hooks,
                           MessageBoxes& boxes = standard_message_boxes());

}  // namespace tessomir::ui
