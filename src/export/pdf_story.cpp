// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/pdf_story.h"

#include "core/error.h"
#include "core/file_io.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace tessomir {
namespace {

// Turns a PdfStory into the bytes of a PDF. The story becomes one HTML string, QTextDocument lays
// it out at the writer's resolution, and draw_pages paints the resulting lines page by page with a
// footer. render_pdf keeps these steps in order, because draw_pages relies on the page size and
// line positions already being in the writer's units. Spacers get no element of their own: their
// height is carried into the top margin of the next paragraph.
struct StyleValues {
    double size_pt;
    double space_before_pt;
    double space_after_pt;
    bool bold;
    bool italic;
    bool centred;
};

// Analysis differs from Body only in the italic flag. Body leaves the switch and takes the final
// return.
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
    // 96 stands when the attribute asks for it or there is no primary screen. It gives 96 / 72 =
    // 1.33 pixels per point, so the 6 pt below a title become 8 px.
    double dpi = 96;
    if (!QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            dpi = qRound(screen->logicalDotsPerInchY());
        }
    }
    return dpi / 72.0;
}

// The name ends up in single quotes inside a double-quoted style attribute. Either quote would end
// its string early and a semicolon could split the declaration, so all three are dropped.
QString css_family(const QString& family) {
    QString quoted = family;
    quoted.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    return QStringLiteral("'%1'").arg(quoted);
}

QString story_html(const PdfStory& story, const PdfFont& font) {
    const double px = pixels_per_point();
    QString html = QStringLiteral("<html><body>");
    // Height of the spacers met since the last paragraph. Consecutive spacers add up, and spacers
    // after the last paragraph leave no trace.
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
        // Appended rather than passed through arg, so a "%1" in the text is not taken for a place
        // marker.
        html += item.markup;
        html += QStringLiteral("</p>");
        pending_space = 0;
    }
    html += QStringLiteral("</body></html>");
    return html;
}

// The footer under each page's text, in the page's bottom margin.
QString page_footer(int page, int pages) {
    return QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(pages);
}

// Each page draws the lines laid out on it and no others. (QTextDocument::print hands the
// painter every line that touches the page's rectangle, so the lines on either side of a page
// break went into both pages' text, invisible under the clip.) The layout never lets a line
// straddle a break, so a line's page is the page its top lies on.
void draw_pages(QTextDocument& document, QPdfWriter& writer, const PdfFont& font) {
    const QSizeF page = document.pageSize();
    const int pages = document.pageCount();
    document.documentLayout()->documentSize();   // lays the whole document out
    struct PlacedLine {
        QTextLine line;
        QPointF origin;   // the line's layout's top-left corner on its page
    };
    std::vector<std::vector<PlacedLine>> lines_of(static_cast<size_t>(std::max(pages, 1)));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout* text = block.layout();
        // In document coordinates, which run on through all pages; a line's own y is relative to
        // this point.
        const QPointF block_origin = text->position();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const double top = block_origin.y() + line.y();
            // The half unit absorbs rounding: with a page height of 1000, a top of 999.7 counts as
            // page 1, not as the last line of page 0. The clamp keeps the index within the vector.
            const int on = std::clamp(static_cast<int>((top + 0.5) / page.height()), 0, pages - 1);
            lines_of[static_cast<size_t>(on)].push_back({line, block_origin - QPointF(0, on * page.height())});
        }
    }
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        // The writer already has its first page open when painting begins, so a new one is needed
        // only from the second on.
        if (p > 0) {
            writer.newPage();
        }
        painter.setPen(Qt::black);
        for (const PlacedLine& placed : lines_of[static_cast<size_t>(p)]) {
            placed.line.draw(&painter, placed.origin);
        }

        QFont footer_font(font.family);
        footer_font.setPointSizeF(9);
        // Tying the font to the writer makes its 9 pt and the metrics below come out in the
        // writer's units.
        painter.setFont(QFont(footer_font, &writer));
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(painter.font());
        // The painter's origin is the corner of the text area, so a y beyond the page height lies
        // in the bottom margin, here one line height below the text.
        const QRectF footer(0, page.height() + metrics.height(), page.width(), metrics.height() * 1.5);
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignTop, page_footer(p + 1, pages));
    }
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

// One pass over the input, so the "&" of an entity just written is not escaped again: "<" gives
// "&lt;", not "&amp;lt;". Quotes are left alone, so the result suits text but not attribute
// values.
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
        // Both the writer and the document end with this block, before the buffer is closed and
        // read. The document is declared second and so destroyed first, while the writer its
        // layout points to still exists.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessomir"));
        // A4 with one-inch margins all round.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(72, 72, 72, 72), QPageLayout::Point));

        QTextDocument document;
        // The writer's page layout already supplies the margins; the document's own would be added
        // to them.
        document.setDocumentMargin(0);
        document.setDefaultFont(QFont(font.family, 10));
        document.setHtml(story_html(story, font));
        // Lay the text out for the writer itself, one page per page of the file.
        document.documentLayout()->setPaintDevice(&writer);
        // Width and height are the area inside the margins in the writer's units, so one document
        // page fills one PDF page.
        document.setPageSize(QSizeF(writer.width(), writer.height()));
        draw_pages(document, writer, font);
    }
    buffer.close();
    if (buffer.data().isEmpty()) {
        throw Error(QStringLiteral("PDF 文件生成失败"));
    }
    return buffer.data();
}

// Rendering finishes before the file write starts, so an error while rendering leaves an existing
// file as it was.
void write_pdf(const PdfStory& story, const PdfFont& font, const QString& title, const QString& path) {
    write_file_atomic(path, render_pdf(story, font, title));
}

}  // namespace tessomir
