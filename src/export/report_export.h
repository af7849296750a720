// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A round's supervisor report as a Word document or a PDF story, through the same head
// (title, a line naming the round, the export time) as the other exports.
#include "core/round_report.h"
#include "export/docx_writer.h"
#include "export/head_lines.h"
#include "export/pdf_story.h"

#include <QDateTime>
#include <QString>

namespace tessomir {

namespace report_export_text {
inline const QString TITLE = QStringLiteral("本轮督导报告");
inline const QString FILE_NAME = QStringLiteral("督导报告");
}  // namespace report_export_text

// "{whose} | 第 {round} 轮 - {time}" and the export time line.
HeadLines report_header(const QString& whose, int round_number, const QString& round_timestamp,
                           const QDateTime& now);

DocxWriter report_docx(const HeadLines& header, const RoundReport& report, ReportPerspective perspective);
PdfStory report_pdf_story(const HeadLines& header, const RoundReport& report, ReportPerspective perspective);

}  // namespace tessomir
