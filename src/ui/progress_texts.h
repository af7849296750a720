// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of the growth-curve window and of the places that open it.
#include <QString>

namespace tessomir::ui::ProgressTexts {

inline const QString OPEN_BUTTON = QStringLiteral("📈 成长曲线");
inline const QString POPUP_ENTRY = QStringLiteral("📈 成长曲线");
inline QString window_title(const QString& name) {
    return QStringLiteral("成长曲线 — %1").arg(name);
}
inline const QString BELIEF = QStringLiteral("核心信念强度");
inline const QString DEFENSE = QStringLiteral("防御水平");
inline const QString INSIGHT = QStringLiteral("重大领悟");
inline const QString AXIS_ROUND = QStringLiteral("轮次");
inline const QString AXIS_LEVEL = QStringLiteral("评分 (1–10)");
inline const QString SAVE_IMAGE = QStringLiteral("保存图片");
inline const QString CLOSE = QStringLiteral("关闭");
inline QString empty_state(int rounds) {
    return QStringLiteral("暂时画不出成长曲线\n已保存 %1 轮咨询，至少需要 2 轮才能看到变化。").arg(rounds);
}
// Under the chart when some rounds have no stored state, e.g. "第 4、7 轮没有状态评估，曲线在此断开".
inline QString gap_note(const QString& rounds) {
    return QStringLiteral("第 %1 轮没有状态评估，曲线在此断开").arg(rounds);
}
inline const QString TABLE_ROUND = QStringLiteral("轮次");
inline const QString TABLE_TIME = QStringLiteral("时间");
inline const QString TABLE_WEAKNESS = QStringLiteral("有不足的发言占比");
inline const QString TABLE_TECHNIQUES = QStringLiteral("最常用的技术（前三）");
inline const QString NOT_ANALYSED = QStringLiteral("未分析");
inline const QString IMAGE_FILTER = QStringLiteral("PNG 图片 (*.png)");
inline const QString SAVED = QStringLiteral("✓ 已保存: %1");
inline const QString SAVE_FAILED = QStringLiteral("保存失败");

}  // namespace tessomir::ui::ProgressTexts
