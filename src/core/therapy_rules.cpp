// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/therapy_rules.h"

#include "core/constants.h"

namespace tessomir {

// Fills in the deletion texts and decides whether a therapy name can be added or deleted, changing
// no list itself.
QString TherapyTexts::delete_question(const QString& name) {
    return QStringLiteral("确定要删除流派「%1」吗？").arg(name);
}

QString TherapyTexts::deleted(const QString& name) {
    return QStringLiteral("已删除流派「%1」").arg(name);
}

QStringList all_therapies(const QStringList& custom_therapies) {
    return DEFAULT_THERAPIES + custom_therapies;
}

TherapyAddDecision decide_add_therapy(const std::optional<QString>& input,
                                      const QStringList& all) {
    if (!input) {
        return {};
    }
    // Trimming precedes both checks, so blank input counts as Nothing, just like a cancelled
    // dialog, and " X " is reported as AlreadyExists with the name "X" when "X" is listed.
    const QString name = input->trimmed();
    if (name.isEmpty()) {
        return {};
    }
    if (all.contains(name)) {
        return {TherapyAddDecision::AlreadyExists, name};
    }
    return {TherapyAddDecision::Add, name};
}

bool can_delete_therapy(const QString& shown, const QStringList& custom_therapies) {
    return custom_therapies.contains(shown);
}

}  // namespace tessomir
