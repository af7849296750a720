#include "ui/dialogs/therapy_dialogs.h"

#include "core/custom_therapies.h"
#include "core/therapy_rules.h"

namespace tessomir::ui {

bool add_custom_therapy(QWidget* parent, QStringList& custom_therapies, const QString& file,
                        const TherapyListHooks& hooks, MessageBoxes& boxes) {
    const auto input = boxes.get_text(parent, TherapyTexts::ADD_TITLE, TherapyTexts::ADD_PROMPT);
    const TherapyAddDecision decision = decide_add_therapy(input, all_therapies(custom_therapies));
    switch (decision.kind) {
    case TherapyAddDecision::Nothing:
        return false;
    case TherapyAddDecision::AlreadyExists:
        boxes.warning(parent, TherapyTexts::INFO_TITLE, TherapyTexts::EXISTS);
        return false;
    case TherapyAddDecision::Add:
        break;
    }
    custom_therapies.append(decision.name);
    save_custom_therapies(file, custom_therapies);   // a failure is logged; memory keeps the change
    if (hooks.show_list) {
        hooks.show_list(all_therapies(custom_therapies), decision.name);
    }
    if (hooks.set_therapy) {
        hooks.set_therapy(decision.name);
    }
    return true;
}

bool delete_custom_therapy(QWidget* parent, const QString& shown, QStringList& custom_therapies,
                           const QString& file, const TherapyListHooks& hooks, MessageBoxes& boxes) {
    if (!can_delete_therapy(shown, custom_therapies)) {
        boxes.warning(parent, TherapyTexts::INFO_TITLE, TherapyTexts::ONLY_CUSTOM);
        return false;
    }
    if (!boxes.ask_yes_no(parent, TherapyTexts::DELETE_TITLE, TherapyTexts::delete_question(shown))) {
        return false;
    }
    custom_therapies.removeAll(shown);
    save_custom_therapies(file, custom_therapies);
    const QStringList all = all_therapies(custom_therapies);
    if (hooks.show_list) {
        hooks.show_list(all, all.first());
    }
    if (hooks.set_therapy) {
        hooks.set_therapy(all.first());
    }
    boxes.info(parent, TherapyTexts::SUCCESS_TITLE, TherapyTexts::deleted(shown));
    return true;
}

}  // namespace tessomir::ui
