// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The transcript of a saved round as the two viewers show it: per message a bold speaker
// line "{speaker}:\n" in the speaker's colour, then "  {content}\n\n".
#include "core/records.h"

#include <QString>

class QTextEdit;

namespace tessomir::ui {

struct SpeakerColours {
    QString counselor;
    QString client;
    QString other;
    QString content;
};

QString speaker_colour(const SpeakerColours& colours, const QString& speaker);
void write_round_transcript(QTextEdit* view, const Session& round, const SpeakerColours& colours);

namespace HistoryTexts {
inline const QString INFO_TITLE = QStringLiteral("提示");
inline const QString DELETE_TITLE = QStringLiteral("删除");
inline const QString PICK_ROUND = QStringLiteral("请先选择一轮对话。");
inline const QString EMPTY_ROUND = QStringLiteral("该轮对话没有记录。");
inline const QString NO_ROUNDS = QStringLiteral("该来访者暂无对话记录。");
inline const QString LIST_HEADING = QStringLiteral("轮次列表");
inline const QString DELETE_BUTTON = QStringLiteral("🗑️ 删除该轮");
inline const QString LOAD_BUTTON = QStringLiteral("📂 载入到主界面");
inline const QString CLOSE_BUTTON = QStringLiteral("关闭");
QString count(int n);                                       // 共 {n} 轮
QString entry(int number, const QString& timestamp);        // 第 {number} 轮 - {time}
}  // namespace HistoryTexts

}  // namespace tessomir::ui
