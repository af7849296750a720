// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/docx_writer.h"

#include "core/error.h"
#include "core/file_io.h"
#include "export/docx_package.h"

#include <QXmlStreamWriter>
#include <functional>

namespace tessomir {
namespace {

// Builds a Word document from a list of paragraphs and serialises it as an Office Open XML
// package. Headings and paragraphs are collected in order; nothing is written until the bytes are
// requested. Then each part (content types, relationships, body, styles, footer and properties) is
// generated as its own XML document and the set is zipped. The parts refer to each other by name,
// style id and relationship id, so a change to one of these has to be made on both sides.
const QString W_NS = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString R_NS = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString REL_NS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString CT_NS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString REL_TYPE_BASE = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// The face of Chinese text that names no font of its own: the one every Chinese Word has.
const QString EAST_ASIAN_FACE = QStringLiteral("宋体");
// The footer's relationship in word/_rels/document.xml.rels (after styles, rId1).
const QString FOOTER_REL_ID = QStringLiteral("rId2");

// Shared frame of the XML parts: the callback writes the root element, and this adds the
// declaration with standalone="yes" and checks the outcome. A writer error is sticky, so one test
// at the end covers all the writes before it.
QByteArray xml_part(const std::function<void(QXmlStreamWriter&)>& body) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    body(xml);
    xml.writeEndDocument();
    if (xml.hasError()) {
        throw Error(QStringLiteral("无法生成 Word 文档内容"));
    }
    return bytes;
}

// The empty element's tag stays open until the next write, which is why the attribute can follow
// it. Attributes must be written before anything else.
void w_val(QXmlStreamWriter& xml, const QString& name, const QString& value) {
    xml.writeEmptyElement(W_NS, name);
    xml.writeAttribute(W_NS, QStringLiteral("val"), value);
}

// Each part needs a content type. The two defaults go by file extension, and the overrides name
// the parts that need a more specific type than plain XML. A part added in to_bytes with a type of
// its own needs an override here, and the part names start with a slash.
QByteArray content_types() {
    return xml_part([](QXmlStreamWriter& xml) {
        // Declared before the root is started, so the writer puts the declaration on the root
        // element and the elements carry no prefix.
        xml.writeDefaultNamespace(CT_NS);
        xml.writeStartElement(CT_NS, QStringLiteral("Types"));
        auto def = [&](const char* ext, const char* type) {
            xml.writeEmptyElement(CT_NS, QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), QString::fromLatin1(ext));
            xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
        };
        auto over = [&](const char* part, const char* type) {
            xml.writeEmptyElement(CT_NS, QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), QString::fromLatin1(part));
            xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
        };
        def("rels", "application/vnd.openxmlformats-package.relationships+xml");
        def("xml", "application/xml");
        over("/word/document.xml",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        over("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
        over("/word/footer1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
        over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
        over("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
        xml.writeEndElement();
    });
}

// Ids follow the position in the list, starting at rId1. For the document part, styles becomes
// rId1 and the footer rId2, so reordering that list breaks the footer reference.
QByteArray relationships(const std::vector<std::pair<QString, QString>>& type_and_target) {
    return xml_part([&](QXmlStreamWriter& xml) {
        xml.writeDefaultNamespace(REL_NS);
        xml.writeStartElement(REL_NS, QStringLiteral("Relationships"));
        int id = 1;
        for (const auto& [type, target] : type_and_target) {
            xml.writeEmptyElement(REL_NS, QStringLiteral("Relationship"));
            xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(id++));
            xml.writeAttribute(QStringLiteral("Type"), type);
            xml.writeAttribute(QStringLiteral("Target"), target);
        }
        xml.writeEndElement();
    });
}

// Writes only what the run sets itself. Bold and italic are written when true and left out when
// false, so a run that does not ask for bold still appears bold inside a heading, whose style
// supplies it.
void write_run_properties(QXmlStreamWriter& xml, const RunFormat& format) {
    const bool any = format.bold || format.italic || format.size_half_points || !format.font_name.isEmpty();
    if (!any) {
        return;
    }
    // Element order follows the schema (rFonts, b, i, sz): Word rejects other orders.
    xml.writeStartElement(W_NS, QStringLiteral("rPr"));
    if (!format.font_name.isEmpty()) {
        xml.writeEmptyElement(W_NS, QStringLiteral("rFonts"));
        const QString name = xml_safe_text(format.font_name);
        // The face is set for Latin and East Asian characters alike; with the Latin slots alone,
        // Chinese text would keep the default face.
        xml.writeAttribute(W_NS, QStringLiteral("ascii"), name);
        xml.writeAttribute(W_NS, QStringLiteral("hAnsi"), name);
        xml.writeAttribute(W_NS, QStringLiteral("eastAsia"), name);
    }
    if (format.bold) {
        xml.writeEmptyElement(W_NS, QStringLiteral("b"));
    }
    if (format.italic) {
        xml.writeEmptyElement(W_NS, QStringLiteral("i"));
    }
    if (format.size_half_points) {
        // Sizes are in half points, so 24 means 12 pt. The second element repeats the size for
        // complex scripts.
        w_val(xml, QStringLiteral("sz"), QString::number(*format.size_half_points));
        w_val(xml, QStringLiteral("szCs"), QString::number(*format.size_half_points));
    }
    xml.writeEndElement();
}

void write_text(QXmlStreamWriter& xml, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    xml.writeStartElement(W_NS, QStringLiteral("t"));
    // Without this attribute, spaces at the start or end of the text may be dropped, for example
    // those around the footer's page numbers.
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeCharacters(text);
    xml.writeEndElement();
}

// Line feeds (and CR LF pairs) become <w:br/>, tabs <w:tab/>, so a paragraph reads back as typed.
void write_run_content(QXmlStreamWriter& xml, const QString& raw) {
    const QString text = xml_safe_text(raw);
    QString pending;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            write_text(xml, pending);
            pending.clear();
            if (c == QLatin1Char('\t')) {
                xml.writeEmptyElement(W_NS, QStringLiteral("tab"));
            } else {
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                    // Steps over the line feed of a CR LF pair, which would otherwise produce a
                    // second break.
                    ++i;
                }
                xml.writeEmptyElement(W_NS, QStringLiteral("br"));
            }
        } else {
            pending.append(c);
        }
    }
    // Writes the text after the last break or tab, or the whole text when there was none.
    write_text(xml, pending);
}

// Writes each paragraph as a p element with one r element per run, followed by the section
// properties. Those must be the last child of the body, with the footer reference ahead of page
// size and margins.
QByteArray document_xml(const std::vector<DocxParagraph>& paragraphs) {
    return xml_part([&](QXmlStreamWriter& xml) {
        xml.writeNamespace(W_NS, QStringLiteral("w"));
        xml.writeNamespace(R_NS, QStringLiteral("r"));
        xml.writeStartElement(W_NS, QStringLiteral("document"));
        xml.writeStartElement(W_NS, QStringLiteral("body"));
        for (const auto& paragraph : paragraphs) {
            xml.writeStartElement(W_NS, QStringLiteral("p"));
            // Paragraph properties come before the runs. The id must be one that styles_xml
            // defines; with no id the paragraph takes the default style, Normal.
            if (!paragraph.style_id.isEmpty()) {
                xml.writeStartElement(W_NS, QStringLiteral("pPr"));
                w_val(xml, QStringLiteral("pStyle"), paragraph.style_id);
                xml.writeEndElement();
            }
            for (const auto& run : paragraph.runs) {
                xml.writeStartElement(W_NS, QStringLiteral("r"));
                write_run_properties(xml, run.format);
                write_run_content(xml, run.text);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        // A4 portrait with one-inch margins.
        xml.writeStartElement(W_NS, QStringLiteral("sectPr"));
        xml.writeEmptyElement(W_NS, QStringLiteral("footerReference"));
        xml.writeAttribute(W_NS, QStringLiteral("type"), QStringLiteral("default"));
        xml.writeAttribute(R_NS, QStringLiteral("id"), FOOTER_REL_ID);
        xml.writeEmptyElement(W_NS, QStringLiteral("pgSz"));
        // Page measures are in twentieths of a point, 1440 to the inch: 11906 is 210 mm and 16838
        // is 297 mm.
        xml.writeAttribute(W_NS, QStringLiteral("w"), QStringLiteral("11906"));
        xml.writeAttribute(W_NS, QStringLiteral("h"), QStringLiteral("16838"));
        xml.writeEmptyElement(W_NS, QStringLiteral("pgMar"));
        for (const char* side : {"top", "right", "bottom", "left"}) {
            xml.writeAttribute(W_NS, QString::fromLatin1(side), QStringLiteral("1440"));
        }
        for (const char* side : {"header", "footer"}) {
            // The distance of header and footer from the page edge, half an inch, which places the
            // footer inside the one-inch bottom margin.
            xml.writeAttribute(W_NS, QString::fromLatin1(side), QStringLiteral("720"));
        }
        xml.writeAttribute(W_NS, QStringLiteral("gutter"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// One field (PAGE, NUMPAGES) as begin, instruction, separator, shown value and end runs, so
// a reader that does not update fields still reads a number.
void write_field(QXmlStreamWriter& xml, const QString& instruction) {
    // Each marker sits in a run of its own. Begin, separate and end must all appear, in this
    // order, or the instruction and the shown value cannot be told apart.
    auto fld_char = [&](const char* type) {
        xml.writeStartElement(W_NS, QStringLiteral("r"));
        xml.writeEmptyElement(W_NS, QStringLiteral("fldChar"));
        xml.writeAttribute(W_NS, QStringLiteral("fldCharType"), QString::fromLatin1(type));
        xml.writeEndElement();
    };
    fld_char("begin");
    xml.writeStartElement(W_NS, QStringLiteral("r"));
    xml.writeStartElement(W_NS, QStringLiteral("instrText"));
    xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.writeCharacters(QStringLiteral(" %1 ").arg(instruction));
    xml.writeEndElement();
    xml.writeEndElement();
    fld_char("separate");
    xml.writeStartElement(W_NS, QStringLiteral("r"));
    // The stored value until the field is updated; an application that computes fields replaces it
    // with the real number.
    write_text(xml, QStringLiteral("1"));
    xml.writeEndElement();
    fld_char("end");
}

// The footer of every page, centred: "第 N 页 / 共 M 页".
QByteArray footer_xml() {
    // Alternates plain text runs with the two fields in one centred paragraph. The spaces around
    // the numbers are part of the text runs.
    return xml_part([](QXmlStreamWriter& xml) {
        xml.writeNamespace(W_NS, QStringLiteral("w"));
        xml.writeNamespace(R_NS, QStringLiteral("r"));
        xml.writeStartElement(W_NS, QStringLiteral("ftr"));
        xml.writeStartElement(W_NS, QStringLiteral("p"));
        xml.writeStartElement(W_NS, QStringLiteral("pPr"));
        w_val(xml, QStringLiteral("jc"), QStringLiteral("center"));
        xml.writeEndElement();
        auto text_run = [&](const QString& text) {
            xml.writeStartElement(W_NS, QStringLiteral("r"));
            write_text(xml, text);
            xml.writeEndElement();
        };
        text_run(QStringLiteral("第 "));
        write_field(xml, QStringLiteral("PAGE"));
        text_run(QStringLiteral(" 页 / 共 "));
        write_field(xml, QStringLiteral("NUMPAGES"));
        text_run(QStringLiteral(" 页"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// Writes one paragraph style based on Normal, with its children in schema order. Spacing is in
// twentieths of a point, so 480 is 24 pt. A negative outline level marks a style that stays out of
// the document outline, as Title does.
void write_paragraph_style(QXmlStreamWriter& xml, const QString& id, const QString& name,
                           int size_half_points, bool bold, int space_before, int space_after,
                           int outline_level) {
    xml.writeStartElement(W_NS, QStringLiteral("style"));
    xml.writeAttribute(W_NS, QStringLiteral("type"), QStringLiteral("paragraph"));
    xml.writeAttribute(W_NS, QStringLiteral("styleId"), id);
    w_val(xml, QStringLiteral("name"), name);
    w_val(xml, QStringLiteral("basedOn"), QStringLiteral("Normal"));
    // The paragraph typed after a heading goes back to Normal instead of repeating the heading
    // style.
    w_val(xml, QStringLiteral("next"), QStringLiteral("Normal"));
    w_val(xml, QStringLiteral("uiPriority"), outline_level < 0 ? QStringLiteral("10") : QStringLiteral("9"));
    xml.writeEmptyElement(W_NS, QStringLiteral("qFormat"));
    xml.writeStartElement(W_NS, QStringLiteral("pPr"));
    // Keeps the heading on the same page as the paragraph that follows it.
    xml.writeEmptyElement(W_NS, QStringLiteral("keepNext"));
    xml.writeEmptyElement(W_NS, QStringLiteral("spacing"));
    xml.writeAttribute(W_NS, QStringLiteral("before"), QString::number(space_before));
    xml.writeAttribute(W_NS, QStringLiteral("after"), QString::number(space_after));
    if (outline_level >= 0) {
        // Outline levels count from 0, so Heading1 gets 0 and Heading9 gets 8.
        w_val(xml, QStringLiteral("outlineLvl"), QString::number(outline_level));
    }
    xml.writeEndElement();
    xml.writeStartElement(W_NS, QStringLiteral("rPr"));
    if (bold) {
        xml.writeEmptyElement(W_NS, QStringLiteral("b"));
    }
    w_val(xml, QStringLiteral("sz"), QString::number(size_half_points));
    w_val(xml, QStringLiteral("szCs"), QString::number(size_half_points));
    xml.writeEndElement();
    xml.writeEndElement();
}

// Writes the document defaults first, then Normal, the default character style, Title and nine
// headings. A style overrides the defaults, and a run's own properties override its style.
QByteArray styles_xml() {
    return xml_part([](QXmlStreamWriter& xml) {
        xml.writeNamespace(W_NS, QStringLiteral("w"));
        xml.writeStartElement(W_NS, QStringLiteral("styles"));

        xml.writeStartElement(W_NS, QStringLiteral("docDefaults"));
        xml.writeStartElement(W_NS, QStringLiteral("rPrDefault"));
        xml.writeStartElement(W_NS, QStringLiteral("rPr"));
        xml.writeEmptyElement(W_NS, QStringLiteral("rFonts"));
        xml.writeAttribute(W_NS, QStringLiteral("asciiTheme"), QStringLiteral("minorHAnsi"));
        xml.writeAttribute(W_NS, QStringLiteral("hAnsiTheme"), QStringLiteral("minorHAnsi"));
        xml.writeAttribute(W_NS, QStringLiteral("eastAsia"), EAST_ASIAN_FACE);
        xml.writeAttribute(W_NS, QStringLiteral("cstheme"), QStringLiteral("minorBidi"));
        // Half points again: body text is 11 pt unless a style or run says otherwise.
        w_val(xml, QStringLiteral("sz"), QStringLiteral("22"));
        w_val(xml, QStringLiteral("szCs"), QStringLiteral("22"));
        // The text is Chinese: readers pick Chinese fonts, line breaking and spell checking.
        xml.writeEmptyElement(W_NS, QStringLiteral("lang"));
        // This value covers Latin text; the East Asian attribute below carries the Chinese
        // setting.
        xml.writeAttribute(W_NS, QStringLiteral("val"), QStringLiteral("en-US"));
        xml.writeAttribute(W_NS, QStringLiteral("eastAsia"), QStringLiteral("zh-CN"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(W_NS, QStringLiteral("pPrDefault"));
        xml.writeStartElement(W_NS, QStringLiteral("pPr"));
        xml.writeEmptyElement(W_NS, QStringLiteral("spacing"));
        // Leaves 6 pt after each paragraph whose style sets no spacing of its own.
        xml.writeAttribute(W_NS, QStringLiteral("after"), QStringLiteral("120"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();

        xml.writeStartElement(W_NS, QStringLiteral("style"));
        xml.writeAttribute(W_NS, QStringLiteral("type"), QStringLiteral("paragraph"));
        // The default flag makes this the style of paragraphs that name none, which is how
        // document_xml leaves plain paragraphs.
        xml.writeAttribute(W_NS, QStringLiteral("default"), QStringLiteral("1"));
        xml.writeAttribute(W_NS, QStringLiteral("styleId"), QStringLiteral("Normal"));
        w_val(xml, QStringLiteral("name"), QStringLiteral("Normal"));
        xml.writeEmptyElement(W_NS, QStringLiteral("qFormat"));
        xml.writeEndElement();

        xml.writeStartElement(W_NS, QStringLiteral("style"));
        xml.writeAttribute(W_NS, QStringLiteral("type"), QStringLiteral("character"));
        xml.writeAttribute(W_NS, QStringLiteral("default"), QStringLiteral("1"));
        xml.writeAttribute(W_NS, QStringLiteral("styleId"), QStringLiteral("DefaultParagraphFont"));
        w_val(xml, QStringLiteral("name"), QStringLiteral("Default Paragraph Font"));
        w_val(xml, QStringLiteral("uiPriority"), QStringLiteral("1"));
        xml.writeEmptyElement(W_NS, QStringLiteral("semiHidden"));
        xml.writeEmptyElement(W_NS, QStringLiteral("unhideWhenUsed"));
        xml.writeEndElement();

        // 26 pt, not bold, with 12 pt below and no outline level.
        write_paragraph_style(xml, QStringLiteral("Title"), QStringLiteral("Title"), 52, false, 0, 240, -1);
        // Heading sizes shrink with the level: 16, 13, 12, then 11 pt.
        for (int level = 1; level <= 9; ++level) {
            const int size = level == 1 ? 32 : level == 2 ? 26 : level == 3 ? 24 : 22;
            // The id, such as Heading1, is what add_heading stores in a paragraph. The lower-case
            // name, such as "heading 1", is how Word recognises its built-in heading style.
            write_paragraph_style(xml, QStringLiteral("Heading%1").arg(level),
                                  QStringLiteral("heading %1").arg(level), size, true,
                                  level == 1 ? 480 : 200, 0, level - 1);
        }
        xml.writeEndElement();
    });
}

// Writes the title, creator and time stamps of the document properties. The title is filtered like
// the body text, because a control character in it would make this part malformed.
QByteArray core_xml(const QString& title, const QDateTime& created) {
    const QString cp = QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
    const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    return xml_part([&](QXmlStreamWriter& xml) {
        xml.writeNamespace(cp, QStringLiteral("cp"));
        xml.writeNamespace(dc, QStringLiteral("dc"));
        xml.writeNamespace(dcterms, QStringLiteral("dcterms"));
        xml.writeNamespace(xsi, QStringLiteral("xsi"));
        xml.writeStartElement(cp, QStringLiteral("coreProperties"));
        xml.writeTextElement(dc, QStringLiteral("title"), xml_safe_text(title));
        xml.writeTextElement(dc, QStringLiteral("creator"), QStringLiteral("Tessomir"));
        // The final Z states UTC, so the time has to be converted first: 09:30 at UTC+8 is written
        // as 01:30:00Z. Both stamps get the same value.
        const QString stamp = created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        for (const char* name : {"created", "modified"}) {
            xml.writeStartElement(dcterms, QString::fromLatin1(name));
            // The attribute value is itself a prefixed name, so it relies on the dcterms prefix
            // declared above.
            xml.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("dcterms:W3CDTF"));
            xml.writeCharacters(stamp);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
}

QByteArray app_xml() {
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
    return xml_part([&](QXmlStreamWriter& xml) {
        xml.writeDefaultNamespace(ns);
        xml.writeStartElement(ns, QStringLiteral("Properties"));
        xml.writeTextElement(ns, QStringLiteral("Application"), QStringLiteral("Tessomir"));
        xml.writeEndElement();
    });
}

}  // namespace

// Drops the code units that XML 1.0 does not allow and keeps the rest, so the result can be
// shorter than the input. Tab, line feed and carriage return stay; a vertical tab goes, so "A\vB"
// becomes "AB".
QString xml_safe_text(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Valid pairs are tested first and copied as a unit. Only then can the next test treat a
        // remaining surrogate as unpaired and drop it, without losing characters outside the basic
        // plane.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')) {
            continue;
        }
        out.append(c);
    }
    return out;
}

// Level 0 gives the Title style and 1 to 9 the matching heading; other levels throw before
// anything is added. The returned reference lets the caller extend the paragraph, but adding
// another one may move the storage and leave it dangling.
DocxParagraph& DocxWriter::add_heading(const QString& text, int level) {
    if (level < 0 || level > 9) {
        throw Error(QStringLiteral("标题级别必须在 0 到 9 之间: %1").arg(level));
    }
    DocxParagraph paragraph;
    paragraph.style_id = level == 0 ? QStringLiteral("Title") : QStringLiteral("Heading%1").arg(level);
    paragraph.runs.push_back({text, {}});
    paragraphs_.push_back(std::move(paragraph));
    return paragraphs_.back();
}

// Empty text gives a paragraph without runs, and the format is then unused. The reference has the
// same short life as the one from add_heading.
DocxParagraph& DocxWriter::add_paragraph(const QString& text, RunFormat format) {
    DocxParagraph paragraph;
    if (!text.isEmpty()) {
        paragraph.runs.push_back({text, std::move(format)});
    }
    paragraphs_.push_back(std::move(paragraph));
    return paragraphs_.back();
}

// Generates all parts from the current state and changes nothing, so it can be called again after
// more paragraphs are added. Relationship targets are relative to the folder of the part they
// belong to: "word/document.xml" from the package root, but "styles.xml" from inside word.
QByteArray DocxWriter::to_bytes() const {
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), content_types()},
        {QStringLiteral("_rels/.rels"),
         relationships({{REL_TYPE_BASE + QStringLiteral("officeDocument"), QStringLiteral("word/document.xml")},
                        {QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"),
                         QStringLiteral("docProps/core.xml")},
                        {REL_TYPE_BASE + QStringLiteral("extended-properties"), QStringLiteral("docProps/app.xml")}})},
        {QStringLiteral("word/document.xml"), document_xml(paragraphs_)},
        {QStringLiteral("word/_rels/document.xml.rels"),
         relationships({{REL_TYPE_BASE + QStringLiteral("styles"), QStringLiteral("styles.xml")},
                        {REL_TYPE_BASE + QStringLiteral("footer"), QStringLiteral("footer1.xml")}})},
        {QStringLiteral("word/styles.xml"), styles_xml()},
        {QStringLiteral("word/footer1.xml"), footer_xml()},
        {QStringLiteral("docProps/core.xml"), core_xml(title_, created_)},
        {QStringLiteral("docProps/app.xml"), app_xml()},
    };
    // The archive builder reads the part bytes without copying them, so the list has to stay alive
    // until this call returns.
    return docx::build_package(parts);
}

// The bytes are complete before the file is touched, so an error while building them leaves an
// existing file as it was.
void DocxWriter::save(const QString& path) const {
    write_file_atomic(path, to_bytes());
}

}  // namespace tessomir
