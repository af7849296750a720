// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/supervisor_export.h"

#include "export/document_head.h"

namespace tessomir {
namespace {

// Recovers supervisor entries from plain text and lays them out for Word or PDF.
// get_supervisor_entries does the parsing, and both builders take its list, so they need no
// knowledge of the pane's format. In either output an entry without content is just its bold head.
const QChar BAR(0x258C);   // ▌

// Removes only the run of bars at the start; text made of bars alone becomes empty.
QString strip_leading_bars(QString text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == BAR) {
        ++i;
    }
    return text.mid(i);
}

}  // namespace

std::vector<SupervisorEntry> get_supervisor_entries(const QString& pane_text) {
    std::vector<SupervisorEntry> entries;
    // Longer gaps are evened out below: three line feeds leave one at the start of the next chunk,
    // which trimming removes, and four leave an empty chunk, which is skipped.
    const QStringList chunks = pane_text.trimmed().split(QStringLiteral("\n\n"));
    for (const QString& raw : chunks) {
        const QString chunk = raw.trimmed();
        if (chunk.isEmpty()) {
            continue;
        }
        const qsizetype line_end = chunk.indexOf(QLatin1Char('\n'));
        const QString first = line_end < 0 ? chunk : chunk.left(line_end);
        SupervisorEntry entry;
        // The inner trim brings the bar to the front, and the outer one removes the space behind
        // it: "▌ 10:00:00  我" becomes "10:00:00  我".
        entry.head = strip_leading_bars(first.trimmed()).trimmed();
        // A chunk of one line is all head and has empty content.
        entry.content = line_end < 0 ? QString() : chunk.mid(line_end + 1).trimmed();
        if (entry.content == export_text::NO_SUGGESTION) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

DocxWriter supervisor_docx(const HeadLines& header, const std::vector<SupervisorEntry>& entries) {
    DocxWriter doc = docx_with_head(export_text::SUPERVISOR_TITLE, header);
    for (const SupervisorEntry& entry : entries) {
        doc.add_paragraph(entry.head, RunFormat{true, false, export_text::ENTRY_SIZE_HALF_POINTS, {}});
        if (!entry.content.isEmpty()) {
            doc.add_paragraph(entry.content, RunFormat{false, false, export_text::ENTRY_SIZE_HALF_POINTS, {}});
        }
    }
    return doc;
}

PdfStory supervisor_pdf_story(const HeadLines& header, const std::vector<SupervisorEntry>& entries) {
    PdfStory story = pdf_story_with_head(export_text::SUPERVISOR_TITLE, header);
    for (const SupervisorEntry& entry : entries) {
        story.add_paragraph(PdfStyle::Body, QStringLiteral("<b>%1</b>").arg(pdf_escape(entry.head)));
        if (!entry.content.isEmpty()) {
            for (const QString& line : entry.content.split(QLatin1Char('\n'))) {
                story.add_paragraph(PdfStyle::Body, pdf_escape(line));
            }
        }
        story.add_spacer(6);
    }
    return story;
}

}  // namespace tessomir
