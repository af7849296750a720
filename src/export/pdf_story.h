// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PDF documents as a story: paragraphs in one of three styles, and vertical spacers,
// laid out with QTextDocument on A4 pages and written with QPdfWriter. Paragraph texts are
// a small mark-up (<b>, <i>, <br/> and entity references), so plain text must go through
// pdf_escape first.
#include "export/pdf_font_search.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tessomir {

enum class PdfStyle {
    Title,      // 18 pt, bold, centred
    Body,       // 10.5 pt
    Analysis,   // the body style, italic
};

struct PdfItem {
    enum class Kind { Paragraph, Spacer };
    Kind kind = Kind::Paragraph;
    PdfStyle style = PdfStyle::Body;
    QString markup;        // paragraphs
    double height_pt = 0;  // spacers
};

class PdfStory {
public:
    void add_paragraph(PdfStyle style, const QString& markup);
    void add_spacer(double height_pt);
    const std::vector<PdfItem>& items() const { return items_; }
    // The paragraphs' mark-up in order (spacers left out).
    QStringList paragraph_markup() const;

private:
    std::vector<PdfItem> items_;
};

// "&", "<" and ">" as their predefined entity references.
QString pdf_escape(const QString& text);

// The PDF's bytes. Needs a QGuiApplication. Throws Error.
QByteArray render_pdf(const PdfStory& story, const PdfFont& font, const QString& title);
// Renders and replaces the file atomically. Throws Error with the reason.
void write_pdf(const PdfStory& story, const PdfFont& font, const QString& title, const QString& path);

}  // namespace tessomir
