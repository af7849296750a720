// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/analysis_rules.h"

namespace tessomir {

// Works out what the supervision view shows from the messages passed in, without changing them. In
// the icon rule the order of the tests matters: the range check guards the element access, and a
// message in flight shows Pending even when an earlier result is stored.
AnalysisIconState icon_state(int index, const std::vector<ConversationMessage>& messages,
                             const std::set<int>& in_flight) {
    if (index < 0 || index >= static_cast<int>(messages.size())) return AnalysisIconState::Idle;
    if (in_flight.count(index) > 0) return AnalysisIconState::Pending;
    if (has_analysis(messages[index].analysis)) return AnalysisIconState::Analysed;
    return AnalysisIconState::Idle;
}

QString suggestion_card_text(const QString& suggestion) {
    QString s = suggestion;
    s.remove(QStringLiteral("💡 建议："));
    s.remove(QStringLiteral("💡 改进建议："));
    return QStringLiteral("💡 建议：") + s.trimmed();
}

QStringList analysis_context_lines(const std::vector<ConversationMessage>& messages, int index,
                                   const QString& trainee_role) {
    QStringList lines;
    // An index past the end takes the whole conversation; zero or a negative one gives no lines.
    for (int i = 0; i < index && i < static_cast<int>(messages.size()); ++i) {
        const ConversationMessage& m = messages[i];
        if (m.role != QLatin1String("user") && m.role != QLatin1String("assistant")) continue;
        lines << speaker_word(trainee_role, m.role) + QStringLiteral(": ") + m.content;
    }
    return lines;
}

}  // namespace tessomir
