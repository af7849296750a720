// SPDX-License-Identifier: GPL-3.0-or-later
// The Word writer, checked by python-docx: styles, run formats and texts as typed.
#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "export/docx_writer.h"
#include "outside_readers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using tessomir::DocxWriter;
using tessomir::Json;
using tessomir::RunFormat;
using tessomir::test::read_with_python_docx;

namespace {

// Checks DocxWriter from the outside: each document is built in memory, saved into a temporary
// directory that belongs to one test, and judged by what other programs find in the file.
// save_and_read covers the usual path, from save through python-docx to a Json with the title, the
// paragraphs and their runs. The footer test runs a Python script of its own instead and then has
// LibreOffice and pdftotext lay out and read the pages. The two tests of rejected input look only
// at the exception and at what is left behind, so they need no outside reader.
Json save_and_read(const DocxWriter& doc, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    doc.save(path);
    return read_with_python_docx(path);
}

// Makes a std::string from the literal's bytes, so a comparison with a Json string is byte by
// byte. The Chinese expectations therefore hold only while the source literals are compiled as
// UTF-8.
std::string s(const char* utf8) {
    return utf8;
}

TEST(DocxWriter, StylesAndRunFormatsReachPythonDocx) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    DocxWriter doc;
    doc.set_title(QStringLiteral("文档标题"));
    // Level 0 is the document title and comes back with the style "Title", while level 2 comes
    // back as "Heading 2".
    doc.add_heading(QStringLiteral("总标题"), 0);
    doc.add_heading(QStringLiteral("小节"), 2);
    // The returned reference points at the paragraph inside the writer, so runs pushed here end up
    // in the saved file. It is used up before the next add_paragraph call and need not survive the
    // growth of the document.
    auto& mixed = doc.add_paragraph();
    // The fields are bold, italic, size in half-points and font family, so 21 means 10.5 pt. The
    // empty family leaves the font to the styles.
    mixed.runs.push_back({QStringLiteral("粗体: "), RunFormat{true, false, 21, {}}});
    mixed.runs.push_back({QStringLiteral("正文"), RunFormat{false, false, 21, {}}});
    mixed.runs.push_back({QStringLiteral("楷体斜体"), RunFormat{false, true, 24, QStringLiteral("楷体")}});
    doc.add_paragraph(QStringLiteral("默认"));

    const Json read = save_and_read(doc, dir);
    const Json& ps = read["paragraphs"];
    // Has to be an ASSERT: indexing a const Json array past its end is undefined, so the lines
    // below may run only when all four paragraphs are there.
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(read["title"], s("文档标题"));
    EXPECT_EQ(ps[0]["style"], "Title");
    EXPECT_EQ(ps[0]["text"], s("总标题"));
    EXPECT_EQ(ps[1]["style"], "Heading 2");
    EXPECT_EQ(ps[2]["style"], "Normal");
    EXPECT_EQ(ps[3]["style"], "Normal");

    const Json& runs = ps[2]["runs"];
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]["bold"], true);
    // A flag that is false is left out of the file, not written as "off". python-docx reports that
    // as None, which arrives here as null, and the run goes on inheriting from its style.
    EXPECT_TRUE(runs[0]["italic"].is_null());
    EXPECT_EQ(runs[0]["size_half_points"], 21);
    EXPECT_TRUE(runs[1]["bold"].is_null());
    EXPECT_EQ(runs[1]["size_half_points"], 21);
    EXPECT_EQ(runs[2]["italic"], true);
    EXPECT_EQ(runs[2]["size_half_points"], 24);
    // Word picks the font by kind of character: eastAsia serves Chinese text, ascii and hAnsi
    // serve Latin text. One family has to fill all three slots, and a run without a family must
    // fill none of them.
    for (const char* slot : {"ascii", "hAnsi", "eastAsia"}) {
        EXPECT_EQ(runs[2][slot], s("楷体")) << slot;
        EXPECT_TRUE(runs[0][slot].is_null()) << slot;
    }
    // A run without any format carries no properties at all.
    EXPECT_TRUE(ps[3]["runs"][0]["size_half_points"].is_null());
}

// One text and what python-docx must return for it. The two differ only where the writer
// normalises a line end or drops characters that XML cannot hold.
struct TextCase {
    const char* name;
    QString written;
    QString read_back;
};

TEST(DocxWriter, TextsReadBackAsTyped) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    const std::vector<TextCase> cases = {
        {"markup characters", QStringLiteral("a < b && c > d \"q\" 'x' </w:t>"),
         QStringLiteral("a < b && c > d \"q\" 'x' </w:t>")},
        {"surrounding blanks", QStringLiteral("  两头有空格  "), QStringLiteral("  两头有空格  ")},
        {"line feeds", QStringLiteral("第一行\n第二行\n第三行"), QStringLiteral("第一行\n第二行\n第三行")},
        {"CR LF", QStringLiteral("甲\r\n乙"), QStringLiteral("甲\n乙")},
        {"tab", QStringLiteral("列1\t列2"), QStringLiteral("列1\t列2")},
        {"emoji", QStringLiteral("😀 好"), QStringLiteral("😀 好")},
        // XML cannot carry these; they are dropped instead of making the file unreadable.
        {"control characters", QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) + QChar(0xFFFF),
         QStringLiteral("ab")},
        {"unpaired surrogate", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), QStringLiteral("xy")},
    };
    QTemporaryDir dir;
    DocxWriter doc;
    // Each case becomes one paragraph of a single document, so paragraph i belongs to case i.
    for (const auto& c : cases) {
        doc.add_paragraph(c.written, RunFormat{false, false, 21, {}});
    }
    const Json read = save_and_read(doc, dir);
    // Also shows that line feeds stay inside their paragraph. If the text with three lines were
    // split into three paragraphs, the count would be too high and each later case would be
    // compared with the wrong text.
    ASSERT_EQ(read["paragraphs"].size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(tessomir::to_qstring(read["paragraphs"][i]["text"].get<std::string>()), cases[i].read_back)
            << cases[i].name;
    }
}

TEST(DocxWriter, UnwritablePathThrowsAndLeavesNoFile) {
    QTemporaryDir dir;
    DocxWriter doc;
    doc.add_paragraph(QStringLiteral("内容"));
    // Neither "missing" nor "sub" is created, so the save has no directory to write into.
    const QString path = dir.filePath(QStringLiteral("missing/sub/out.docx"));
    try {
        doc.save(path);
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "saving into a missing directory succeeded";
    } catch (const tessomir::Error& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DocxWriter, HeadingLevelOutsideRangeIsRejected) {
    DocxWriter doc;
    EXPECT_THROW(doc.add_heading(QStringLiteral("x"), 10), tessomir::Error);
    EXPECT_THROW(doc.add_heading(QStringLiteral("x"), -1), tessomir::Error);
    // The level is checked before anything is appended: a rejected heading leaves the document as
    // it was.
    EXPECT_TRUE(doc.paragraphs().empty());
}

}  // namespace

namespace {

// What python-docx finds in the style defaults and in the footer of the first section.
const char* const DEFAULTS_AND_FOOTER = R"PY(
import sys, json, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
rpr = d.styles.element.find(qn('w:docDefaults')).find(qn('w:rPrDefault')).find(qn('w:rPr'))
fonts, lang = rpr.find(qn('w:rFonts')), rpr.find(qn('w:lang'))
footer = d.sections[0].footer
sys.stdout.write(json.dumps({
    "eastAsia": fonts.get(qn('w:eastAsia')), "lang_eastAsia": lang.get(qn('w:eastAsia')),
    "footer_linked": footer.is_linked_to_previous,
    "footer": [p.text for p in footer.paragraphs],
    "fields": [t.text for t in footer._element.iter(qn('w:instrText'))]}, ensure_ascii=False))
)PY";

TEST(DocxWriter, DeclaresChineseAndNumbersItsPagesInTheFooter) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    DocxWriter doc;
    // Enough paragraphs to fill more than one page, since a document of one page could not tell a
    // live page number from a stored "1".
    for (int i = 0; i < 120; ++i) {
        doc.add_paragraph(QStringLiteral("第 %1 段：用来把文档撑到好几页的文字。").arg(i));
    }
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    doc.save(path);
    // The script goes in through -c, so the path after it becomes sys.argv[1].
    const auto r = tessomir::test::run_program(tessomir::test::docx_python(),
                                               {QStringLiteral("-c"), QString::fromUtf8(DEFAULTS_AND_FOOTER), path});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    const Json read = tessomir::parse_json(r.out.toUtf8());
    EXPECT_EQ(read["eastAsia"], s("宋体"));
    EXPECT_EQ(read["lang_eastAsia"], s("zh-CN"));
    // False means the first section has a footer definition of its own. python-docx reports true
    // when there is none.
    EXPECT_EQ(read["footer_linked"], false);
    EXPECT_EQ(read["footer"], Json::array({s("第 1 页 / 共 1 页")}));   // the fields' stored values
    // The blanks around each name are part of the stored field instruction, so they belong to the
    // expected text.
    EXPECT_EQ(read["fields"], Json::array({" PAGE ", " NUMPAGES "}));

    // LibreOffice lays the pages out and fills the fields in: each page names itself.
    const QString out_dir = dir.filePath(QStringLiteral("pdf"));
    // The separate profile directory keeps the conversion apart from the user's settings and from
    // a LibreOffice that is already running. The result takes the base name of the input, so
    // out.docx becomes out.pdf.
    const auto converted = tessomir::test::run_program(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
         out_dir, path});
    ASSERT_EQ(converted.exit_code, 0) << "LibreOffice (scripts/bootstrap installs it): " << converted.err.toStdString();
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last of
    // them blank. That piece is removed, or it would count as a page and spoil the expected total.
    QStringList pages = tessomir::test::pdf_text(out_dir + QStringLiteral("/out.pdf")).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    ASSERT_GE(pages.size(), 2);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int p = 0; p < pages.size(); ++p) {
        // pdftotext spaces Chinese text as it guesses; compare without blanks.
        const QString page = QString(pages[p]).remove(blanks);
        // p counts from 0 and pages from 1: with three pages, the piece at index 0 must contain
        // 第1页/共3页. The expected text has no blanks because they were removed from the page as
        // well.
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(pages.size()))) << page.toStdString();
    }
}

}  // namespace
