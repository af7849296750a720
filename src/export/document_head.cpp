// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/document_head.h"

namespace tessomir {

DocxWriter docx_with_head(const QString& title, const HeadLines& header) {
    DocxWriter doc;
    doc.set_title(title);
    doc.add_heading(title, 0);
    doc.add_paragraph(header.info_line);
    doc.add_paragraph(header.time_line);
    doc.add_paragraph(export_text::SEPARATOR);
    return doc;
}

PdfStory pdf_story_with_head(const QString& title, const HeadLines& header) {
    PdfStory story;
    story.add_paragraph(PdfStyle::Title, pdf_escape(title));
    story.add_spacer(12);
    // The info line carries the therapy name, which a user may have typed: escaped as well.
    story.add_paragraph(PdfStyle::Body, pdf_escape(header.info_line));
    story.add_paragraph(PdfStyle::Body, pdf_escape(header.time_line));
    story.add_spacer(12);
    return story;
}

}  // namespace tessomir
