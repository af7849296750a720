// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/report_export.h"

#include "core/text.h"
#include "export/document_head.h"

namespace tessomir {

// Builds the head lines of a round's report and the report itself as a Word document or a PDF
// story. Both builders walk the sections that report_sections gives for the perspective, so a
// change there reaches both formats, and they differ only in layout.
HeadLines report_header(const QString& whose, int round_number, const QString& round_timestamp,
                           const QDateTime& now) {
    return {QStringLiteral("%1 | 第 %2 轮 - %3")
                .arg(whose, QString::number(round_number), text::readable_minutes(round_timestamp)),
            export_text::time_line(now)};
}

DocxWriter report_docx(const HeadLines& header, const RoundReport& report, ReportPerspective perspective) {
    DocxWriter doc = docx_with_head(report_export_text::TITLE, header);
    for (const ReportSection& section : report_sections(report, perspective)) {
        doc.add_heading(section.heading, 1);
        for (const QString& line : section.lines) {
            // The line stays one run, so its line feeds become breaks within a single paragraph.
            doc.add_paragraph(line, RunFormat{false, false, export_text::ENTRY_SIZE_HALF_POINTS, {}});
        }
    }
    return doc;
}

PdfStory report_pdf_story(const HeadLines& header, const RoundReport& report, ReportPerspective perspective) {
    PdfStory story = pdf_story_with_head(report_export_text::TITLE, header);
    for (const ReportSection& section : report_sections(report, perspective)) {
        // Only the heading is escaped; the tags around it must stay mark-up.
        story.add_paragraph(PdfStyle::Body, QStringLiteral("<b>%1</b>").arg(pdf_escape(section.heading)));
        for (const QString& line : section.lines) {
            // A summary may hold line feeds: each line its own paragraph, as the supervisor record does.
            for (const QString& part : line.split(QLatin1Char('\n'))) {
                // Empty parts are kept: "a\n\nb" gives three paragraphs, the middle one empty.
                story.add_paragraph(PdfStyle::Body, pdf_escape(part));
            }
        }
        // Added to the next heading's own 2 pt, this puts 8 pt between sections.
        story.add_spacer(6);
    }
    return story;
}

}  // namespace tessomir
