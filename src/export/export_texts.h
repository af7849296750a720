// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of the exported documents.
#include <QDateTime>
#include <QString>

namespace tessomir::export_text {

// Wording, labels and one font size for the exported documents, with two helpers that fill in the
// lines under the title.
inline const QString CONVERSATION_TITLE = QStringLiteral("心理咨询对话记录");
inline const QString SUPERVISOR_TITLE = QStringLiteral("心理咨询督导记录");
inline const QString SEPARATOR = QString(40, QLatin1Char('='));
inline const QString ANALYSIS_FONT = QStringLiteral("楷体");
inline const QString NO_SUGGESTION = QStringLiteral("暂无建议");

inline const QString LABEL_TECHNIQUE = QStringLiteral("【技术】");
inline const QString LABEL_GOAL = QStringLiteral("【目的】");
inline const QString LABEL_HIGHLIGHT = QStringLiteral("【精彩点】");
inline const QString LABEL_WEAKNESS = QStringLiteral("【不足】");
inline const QString LABEL_SUGGESTION = QStringLiteral("【建议】");

inline constexpr int ENTRY_SIZE_HALF_POINTS = 21;   // 10.5 pt

// Both values go in with one arg call, so a "%2" inside the role stays literal text and is not
// replaced by the therapy.
inline QString info_line(const QString& role, const QString& therapy) {
    return QStringLiteral("角色: %1 | 流派: %2").arg(role, therapy);
}

// The clock time is printed as `when` holds it, with no conversion and no zone mark: a UTC value
// shows UTC time.
inline QString time_line(const QDateTime& when) {
    return QStringLiteral("导出时间: %1").arg(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

}  // namespace tessomir::export_text
