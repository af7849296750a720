// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation as a supervisor question carries it under "对话记录：".
#include "core/conversation.h"

#include <QStringList>
#include <vector>

namespace tessomir {

// How much of the conversation a question carries, in code points of its lines.
inline constexpr qsizetype SUPERVISOR_CONTEXT_BUDGET = 6000;
// The first line when earlier messages did not fit.
inline const QString SUPERVISOR_CONTEXT_OMITTED = QStringLiteral("（更早的对话已省略）");

// One line "{speaker}：{content}" per "user" and "assistant" entry, oldest first, with the
// speaker words of the round records. When they exceed `budget` code points, only the most
// recent whole messages that fit are kept (the newest always, however long), after the
// omission line.
QStringList supervisor_context_lines(const std::vector<ConversationMessage>& messages, const QString& trainee_role,
                                     qsizetype budget = SUPERVISOR_CONTEXT_BUDGET);

}  // namespace tessomir
