// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/therapy_dialogs.h"

#include "core/therapy_rules.h"

namespace tessomir::ui {

// Runs the add and delete conversations for therapy approaches: each function asks through the
// message boxes, lets a hook change the list, and reports the new entry to the window only if the
// change took place. add, is_custom and remove must be set, because they are called unchecked,
// while show_list and set_therapy may be left empty.
bool add_custom_therapy(QWidget* parent, const TherapyListHooks& hooks, MessageBoxes& boxes) {
    const auto input = boxes.get_text(parent, TherapyTexts::ADD_TITLE, TherapyTexts::ADD_PROMPT);
    if (!input) {
        return false;   // cancelled or closed
    }
    const TherapyListChange change = hooks.add(*input);
    switch (change.kind) {
    case TherapyListChange::AlreadyExists:
        boxes.warning(parent, TherapyTexts::INFO_TITLE, TherapyTexts::EXISTS);
        return false;
    case TherapyListChange::Added:
        break;
    // Other results end without a box, and neither the menu nor the running approach changes.
    default:
        return false;
    }
    // The menu gets the new list before the approach starts, so the entry is there by the time
    // set_therapy runs.
    if (hooks.show_list) {
        hooks.show_list(change.shown);
    }
    if (hooks.set_therapy) {
        hooks.set_therapy(change.shown);
    }
    return true;
}

bool delete_custom_therapy(QWidget* parent, const QString& shown, const TherapyListHooks& hooks,
                           MessageBoxes& boxes) {
    // Checked before the question, so the user is not asked to confirm a deletion that would be
    // refused.
    if (!hooks.is_custom(shown)) {
        boxes.warning(parent, TherapyTexts::INFO_TITLE, TherapyTexts::ONLY_CUSTOM);
        return false;
    }
    if (!boxes.ask_yes_no(parent, TherapyTexts::DELETE_TITLE, TherapyTexts::delete_question(shown))) {
        return false;
    }
    const TherapyListChange change = hooks.remove(shown);
    if (change.kind != TherapyListChange::Deleted) {
        return false;
    }
    if (hooks.show_list) {
        hooks.show_list(change.shown);
    }
    // After a deletion change.shown is the entry the hook chose to show next, whereas shown still
    // names the deleted one for the closing message.
    if (hooks.set_therapy) {
        hooks.set_therapy(change.shown);
    }
    boxes.info(parent, TherapyTexts::SUCCESS_TITLE, TherapyTexts::deleted(shown));
    return true;
}

}  // namespace tessomir::ui
