// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transcript benchmarks' conversation and drawing: the system prompt, the welcome line, then
// alternating client and counsellor entries; every fourth counsellor entry is analysed.
#include "core/conversation.h"
#include "core/json.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QString>
#include <QTextEdit>

namespace tessomir::bench {

inline const QString kClientLine = QStringLiteral("最近工作压力很大，晚上总是睡不着，觉得自己做什么都不够好。");
inline const QString kCounselorLine = QStringLiteral(
    "听起来这段时间你承受了很多。能多说说那些睡不着的夜晚，你脑子里通常在想些什么吗？"
    "我们可以一起看看这些想法是怎么影响你的情绪和身体的。");

// A client-role conversation of `cards` visible cards.
inline QList<ConversationMessage> conversation(int cards) {
    QList<ConversationMessage> messages;
    messages.append({QStringLiteral("system"), QStringLiteral("prompt"), Json(), QStringLiteral("2026-05-01T10:00:00.000000")});
    messages.append({QStringLiteral("system_display"), QStringLiteral("欢迎来到咨询室。"), Json(), QStringLiteral("2026-05-01T10:00:00.000000")});
    for (int i = 1; i < cards; ++i) {
        const bool counselor = i % 2 == 0;
        Json analysis = Json("");
        if (counselor && i % 8 == 0) {
            analysis = Json{{"technique", "开放式提问"}, {"goal", "鼓励来访者展开叙述"},
                            {"suggestion", "可以再多一些情感反映"}};
        }
        messages.append({counselor ? QStringLiteral("assistant") : QStringLiteral("user"),
                         (counselor ? kCounselorLine : kClientLine) + QString::number(i), analysis,
                         QStringLiteral("2026-05-01T10:%1:00.000000").arg(i % 60, 2, 10, QLatin1Char('0'))});
    }
    return messages;
}

// What a drawn transcript costs to be seen: the whole text laid out, the viewport painted.
inline void finish_drawing(QTextEdit& view) {
    view.document()->documentLayout()->documentSize();
    view.viewport()->repaint();
}

}  // namespace tessomir::bench
