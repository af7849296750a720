#pragma once
// The supervision rules that do not need the application: icon tags, icon colours, the
// suggestion card text and the context lines of an analysis request.
#include "core/conversation.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace tessomir {

inline const QString ICON_BLUE = QStringLiteral("#5DADE2");   // not analysed
inline const QString ICON_GREY = QStringLiteral("#95A5A6");   // analysed or in flight
inline const QString ICON_RED = QStringLiteral("#E74C3C");    // under the mouse
inline const QString LOADING_MARKER = QStringLiteral(" ⏳分析中...");

// The name of the icon tag of message n: "analysis_{n}".
QString analysis_tag(int index);
// n of a tag that splits at "_" into exactly two parts, the second all digits; with
// require_prefix the first part must be "analysis" (the click rule).
std::optional<int> analysis_tag_index(const QString& tag, bool require_prefix);

// Grey while in flight or analysed, light blue otherwise (also for foreign or out-of-range tags).
QString icon_color(const QString& tag, const std::vector<ConversationMessage>& messages,
                   const std::set<int>& in_flight);

// "💡 建议：" + the suggestion with every earlier prefix removed and trimmed.
QString suggestion_card_text(const QString& suggestion);

// "speaker: content" for every user/assistant message before `index`, oldest first.
QStringList analysis_context_lines(const std::vector<ConversationMessage>& messages, int index,
                                   const QString& trainee_role);

}  // namespace tessomir
