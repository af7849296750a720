// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervision rules that do not need the application: the state of a message's analysis
// icon, the suggestion card text and the context lines of an analysis request.
#include "core/conversation.h"

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace tessomir {

// What a message's analysis icon shows; the window picks the colour of each state.
enum class AnalysisIconState {
    Idle,       // not analysed
    Pending,    // its analysis is in flight
    Analysed,   // a result with a non-empty value is stored
};

// Pending while in flight, Analysed once analysed, Idle otherwise (also out of range).
AnalysisIconState icon_state(int index, const std::vector<ConversationMessage>& messages,
                             const std::set<int>& in_flight);

// "💡 建议：" + the suggestion with every earlier prefix removed and trimmed.
QString suggestion_card_text(const QString& suggestion);

// "speaker: content" for every user/assistant message before `index`, oldest first.
QStringList analysis_context_lines(const std::vector<ConversationMessage>& messages, int index,
                                   const QString& trainee_role);

}  // namespace tessomir
