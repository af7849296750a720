// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/supervisor_context.h"

#include "core/text.h"

#include <algorithm>

namespace tessomir {

// Walks the messages from newest to oldest, gathering labelled lines until the next one would pass
// the budget, then turns them back into reading order.
QStringList supervisor_context_lines(const std::vector<ConversationMessage>& messages, const QString& trainee_role,
                                     qsizetype budget) {
    QStringList newest_first;
    qsizetype used = 0;
    bool omitted = false;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->role != QLatin1String("user") && it->role != QLatin1String("assistant")) continue;
        const QString line = speaker_word(trainee_role, it->role) + QStringLiteral("：") + it->content;
        const qsizetype size = text::code_point_count(line);
        // The walk stops at the first line that does not fit, so no gap opens between kept
        // messages. With budget 10 and sizes 4, 5, 3 from the newest back, 9 fits and 12 stops.
        if (!newest_first.isEmpty() && used + size > budget) {
            omitted = true;
            break;
        }
        newest_first << line;
        used += size;
    }
    std::reverse(newest_first.begin(), newest_first.end());
    if (omitted) newest_first.prepend(SUPERVISOR_CONTEXT_OMITTED);
    return newest_first;
}

}  // namespace tessomir
