// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "督导报告" tab of the saved-round viewers: the round report's sections as read-only text
// (without the summary, which the viewers show above the tabs),
// and the export of the shown report to Word or PDF by the chosen file's suffix.
#include "core/round_report.h"

#include <QString>
#include <QWidget>
#include <functional>

class QTextEdit;

namespace tessomir::ui {

class MessageBoxes;

class ReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReportPanel(QWidget* parent = nullptr);

    void show_report(const RoundReport& report, ReportPerspective perspective);
    void clear();
    QTextEdit* view() const { return view_; }

private:
    QTextEdit* view_;
};

// The save dialog of "导出本轮报告": Word or PDF, proposing "督导报告". "" when cancelled; the
// returned path always ends in ".docx" or ".pdf".
using ReportFileChooser = std::function<QString(QWidget* parent)>;
QString choose_report_file(QWidget* parent);

namespace ReportPanelTexts {
inline const QString TAB_TRANSCRIPT = QStringLiteral("对话记录");
inline const QString TAB_REPORT = QStringLiteral("督导报告");
inline const QString EXPORT_BUTTON = QStringLiteral("导出本轮报告");
inline const QString SUMMARY_PREFIX = QStringLiteral("📝 摘要：");
inline const QString EXPORTED = QStringLiteral("✓ 已导出: %1");
inline const QString EXPORT_FAILED = QStringLiteral("导出失败");
}  // namespace ReportPanelTexts

// The summary strip's text: the prefix and the summary, or "（无摘要）".
QString summary_strip_text(const QString& summary);

// Writes the report to path (".pdf": PDF, otherwise Word) and tells the user how it went:
// "✓ 已导出: {file name}" or the "导出失败" box with the reason.
void export_round_report(QWidget* parent, MessageBoxes& boxes, const QString& path, const QString& whose,
                         const Session& round, int round_number, const RoundReport& report,
                         ReportPerspective perspective);

}  // namespace tessomir::ui
