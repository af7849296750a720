// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/therapy_list.h"

#include "core/custom_therapies.h"

namespace tessomir {

// Keeps the custom approaches, which are what the file stores, in step with the full list, which
// is rebuilt from them after each change. file_ must stay declared before custom_therapies_, whose
// loading reads it.
TherapyList::TherapyList(QString file) : file_(std::move(file)), custom_therapies_(load_custom_therapies(file_)) {
    all_therapies_ = tessomir::all_therapies(custom_therapies_);
}

QString TherapyList::changed() {
    // A failed save that gives no message reports the file path instead, so it is not taken for a
    // success.
    QString error;
    // A failure is logged; memory keeps the change.
    if (!save_custom_therapies(file_, custom_therapies_, &error) && error.isEmpty()) error = file_;
    all_therapies_ = tessomir::all_therapies(custom_therapies_);
    return error;
}

TherapyListChange TherapyList::add(const QString& input) {
    // Compared with the full list, so a built-in name is refused too.
    const TherapyAddDecision decision = decide_add_therapy(input, all_therapies_);
    switch (decision.kind) {
    case TherapyAddDecision::Nothing:
        return {};
    case TherapyAddDecision::AlreadyExists:
        return {TherapyListChange::AlreadyExists, decision.name, {}, {}};
    case TherapyAddDecision::Add:
        break;
    }
    custom_therapies_.append(decision.name);
    const QString error = changed();
    return {TherapyListChange::Added, decision.name, decision.name, error};
}

TherapyListChange TherapyList::remove(const QString& name) {
    if (!is_custom(name)) return {TherapyListChange::NotCustom, name, {}, {}};
    custom_therapies_.removeAll(name);
    const QString error = changed();
    // Read after changed() has rebuilt the list, so the deleted approach is no longer in it.
    return {TherapyListChange::Deleted, name, all_therapies_.first(), error};
}

}  // namespace tessomir
