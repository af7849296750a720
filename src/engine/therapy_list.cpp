#include "engine/therapy_list.h"

#include "core/custom_therapies.h"

namespace tessomir {

TherapyList::TherapyList(QString file) : file_(std::move(file)), custom_therapies_(load_custom_therapies(file_)) {
    all_therapies_ = tessomir::all_therapies(custom_therapies_);
}

void TherapyList::changed() {
    save_custom_therapies(file_, custom_therapies_);   // a failure is logged; memory keeps the change
    all_therapies_ = tessomir::all_therapies(custom_therapies_);
}

TherapyListChange TherapyList::add(const QString& input) {
    const TherapyAddDecision decision = decide_add_therapy(input, all_therapies_);
    switch (decision.kind) {
    case TherapyAddDecision::Nothing:
        return {};
    case TherapyAddDecision::AlreadyExists:
        return {TherapyListChange::AlreadyExists, decision.name, {}};
    case TherapyAddDecision::Add:
        break;
    }
    custom_therapies_.append(decision.name);
    changed();
    return {TherapyListChange::Added, decision.name, decision.name};
}

TherapyListChange TherapyList::remove(const QString& name) {
    if (!is_custom(name)) return {TherapyListChange::NotCustom, name, {}};
    custom_therapies_.removeAll(name);
    changed();
    return {TherapyListChange::Deleted, name, all_therapies_.first()};
}

}  // namespace tessomir
