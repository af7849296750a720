/*
 * Turns a list of styled paragraphs and spacers into PDF bytes. The story is first written as one
 * HTML string with inline styles, which QTextDocument then lays out and prints to a QPdfWriter
 * backed by a memory buffer. The file is written only after rendering has succeeded.
 */
#include "export/pdf_story.h"

#include "core/error.h"
#include "core/file_io.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QScreen>
#include <QTextDocument>

namespace tessomir {
namespace {

struct StyleValues {
    double size_pt;
    double space_before_pt;
    double space_after_pt;
    bool bold;
    bool italic;
    bool centred;
};

StyleValues values_of(PdfStyle style) {
    switch (style) {
    case PdfStyle::Title:
        return {18, 0, 6, true, false, true};
    case PdfStyle::Analysis:
        return {10.5, 2, 0, false, true, false};
    case PdfStyle::Body:
        break;
    }
    return {10.5, 2, 0, false, false, false};
}

// QTextDocument measures margins in pixels of the default resolution.
double pixels_per_point() {
    // Follows the resolution Qt uses for CSS pixels, so that points keep their size. At 96 dpi one
    // point is 1.33 pixels, and 6 pt becomes 8.
    double dpi = 96;
    if (!QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            dpi = qRound(screen->logicalDotsPerInchY());
        }
    }
    return dpi / 72.0;
}

// The name ends up inside single quotes within a double-quoted style attribute, so a quote or
// semicolon in it would end the value early.
QString css_family(const QString& family) {
    QString quoted = family;
    quoted.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    return QStringLiteral("'%1'").arg(quoted);
}

QString story_html(const PdfStory& story, const PdfFont& font) {
    const double px = pixels_per_point();
    QString html = QStringLiteral("<html><body>");
    // Spacers produce no HTML of their own. Their heights add up and go into the top margin of the
    // next paragraph: 12 pt before a body paragraph gives (2 + 12) * 96 / 72, rounded to 19
    // pixels. A spacer after the last paragraph has no effect.
    double pending_space = 0;
    for (const PdfItem& item : story.items()) {
        if (item.kind == PdfItem::Kind::Spacer) {
            pending_space += item.height_pt;
            continue;
        }
        const StyleValues v = values_of(item.style);
        html += QStringLiteral(
                    "<p style=\"margin-top:%1px; margin-bottom:%2px; margin-left:0px; margin-right:0px; "
                    "font-family:%3; font-size:%4pt; line-height:120%; font-weight:%5; font-style:%6;%7\">")
                    .arg(qRound((v.space_before_pt + pending_space) * px))
                    .arg(qRound(v.space_after_pt * px))
                    .arg(css_family(font.family))
                    .arg(v.size_pt)
                    .arg(v.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                    .arg(v.italic ? QStringLiteral("italic") : QStringLiteral("normal"))
                    .arg(v.centred ? QStringLiteral(" text-align:center;") : QString());
        // Appended after the arg chain, so a "%1" in the text is not mistaken for a place marker.
        html += item.markup;
        html += QStringLiteral("</p>");
        pending_space = 0;
    }
    html += QStringLiteral("</body></html>");
    return html;
}

}  // namespace

void PdfStory::add_paragraph(PdfStyle style, const QString& markup) {
    items_.push_back({PdfItem::Kind::Paragraph, style, markup, 0});
}

void PdfStory::add_spacer(double height_pt) {
    items_.push_back({PdfItem::Kind::Spacer, PdfStyle::Body, {}, height_pt});
}

QStringList PdfStory::paragraph_markup() const {
    QStringList out;
    for (const PdfItem& item : items_) {
        if (item.kind == PdfItem::Kind::Paragraph) {
            out.append(item.markup);
        }
    }
    return out;
}

// Goes through the text once, so the ampersands it inserts are not escaped again: "a<b" becomes
// "a&lt;b".
QString pdf_escape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray render_pdf(const PdfStory& story, const PdfFont& font, const QString& title) {
    if (QGuiApplication::instance() == nullptr) {
        throw Error(QStringLiteral("生成 PDF 需要图形界面环境"));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is closed and read, so the PDF is
        // finished by then. The document is declared after the writer and therefore goes first,
        // while its paint device still exists.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessomir"));
        // A4 with one-inch margins all round.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(72, 72, 72, 72), QPageLayout::Point));

        QTextDocument document;
        // The page layout already supplies the margins; the document's own default margin would
        // add to them.
        document.setDocumentMargin(0);
        document.setDefaultFont(QFont(font.family, 10));
        document.setHtml(story_html(story, font));
        // Lay the text out for the writer itself, one page per page of the file.
        document.documentLayout()->setPaintDevice(&writer);
        // Width and height are those of the area inside the margins, in the writer's units, so the
        // page layout has to be set first. With a page size given, print uses these pages as they
        // are and does not paginate again with margins of its own.
        document.setPageSize(QSizeF(writer.width(), writer.height()));
        document.print(&writer);
    }
    buffer.close();
    if (buffer.data().isEmpty()) {
        throw Error(QStringLiteral("PDF 文件生成失败"));
    }
    return buffer.data();
}

void write_pdf(const PdfStory& story, const PdfFont& font, const QString& title, const QString& path) {
    write_file_atomic(path, render_pdf(story, font, title));
}

}  // namespace tessomir
