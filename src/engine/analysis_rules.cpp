#include "engine/analysis_rules.h"

namespace tessomir {

QString analysis_tag(int index) { return QStringLiteral("analysis_") + QString::number(index); }

std::optional<int> analysis_tag_index(const QString& tag, bool require_prefix) {
    const QStringList parts = tag.split(QLatin1Char('_'));
    if (parts.size() != 2 || parts[1].isEmpty() || parts[1].size() > 9) return std::nullopt;
    if (require_prefix && parts[0] != QLatin1String("analysis")) return std::nullopt;
    for (const QChar c : parts[1]) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    return parts[1].toInt();
}

QString icon_color(const QString& tag, const std::vector<ConversationMessage>& messages,
                   const std::set<int>& in_flight) {
    const auto n = analysis_tag_index(tag, false);
    if (!n || *n >= static_cast<int>(messages.size())) return ICON_BLUE;
    if (in_flight.count(*n) > 0 || has_analysis(messages[*n].analysis)) return ICON_GREY;
    return ICON_BLUE;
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
    for (int i = 0; i < index && i < static_cast<int>(messages.size()); ++i) {
        const ConversationMessage& m = messages[i];
        if (m.role != QLatin1String("user") && m.role != QLatin1String("assistant")) continue;
        lines << speaker_word(trainee_role, m.role) + QStringLiteral(": ") + m.content;
    }
    return lines;
}

}  // namespace tessomir
