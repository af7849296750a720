// SPDX-License-Identifier: GPL-3.0-or-later
// The Word reader: documents made by python-docx and by hand-built packages.
#include "core/error.h"
#include "export/docx_package.h"
#include "export/docx_reader.h"
#include "export/docx_writer.h"
#include "outside_readers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tessomir::DocxReader;

namespace {

// Feeds the Word reader files from python-docx, from the project's own writer and from packages
// put together by hand, and compares the paragraphs that come out. Hand-built cases wrap their XML
// in W_OPEN and W_CLOSE, pass it through build_package, and go to the reader as bytes or, through
// write_bytes, as a file. Broken input has to end in an Error that carries a text.
QString write_bytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file object is destroyed on return, which closes it and flushes the bytes before a
    // caller opens the path.
    return path;
}

// Declares the w: prefix that the hand-written paragraphs use. W_CLOSE has to follow the content,
// or the XML is not well formed.
const QByteArray W_OPEN =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QByteArray W_CLOSE = "</w:body></w:document>";

TEST(DocxReader, ReadsTheBodyParagraphsOfADocumentMadeByPythonDocx) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("资料.docx"));
    tessomir::test::make_with_python_docx(QStringLiteral(R"PY(
d = docx.Document()
d.add_heading('来访者资料', 0)
d.add_paragraph('姓名：李华')
p = d.add_paragraph()
p.add_run('年龄：').bold = True
p.add_run('28')
d.add_paragraph('')
r = d.add_paragraph().add_run('第一行')
r.add_break()
r.add_text('第二行')
t = d.add_table(rows=1, cols=1)
t.cell(0, 0).text = '表格中的字'
d.add_paragraph('情绪\t低落 <&>')
d.save(sys.argv[1])
)PY"),
                                          path);
    // read_text() puts \n between paragraphs and also uses it for a break inside one, so the two
    // look alike here: 第一行 and 第二行 are one paragraph. The empty paragraph leaves two \n in a row,
    // and the table's text is missing.
    EXPECT_EQ(DocxReader::read_text(path),
              QStringLiteral("来访者资料\n姓名：李华\n年龄：28\n\n第一行\n第二行\n情绪\t低落 <&>"));
}

TEST(DocxReader, ReadsBackWhatOurWriterWrote) {
    QTemporaryDir dir;
    tessomir::DocxWriter doc;
    doc.add_heading(QStringLiteral("标题"), 0);
    doc.add_paragraph(QStringLiteral("多行\n消息"));
    doc.add_paragraph();
    auto& two_runs = doc.add_paragraph();
    two_runs.runs.push_back({QStringLiteral("咨询师: "), {true, false, 21, {}}});
    // The emoji takes two UTF-16 units in a QString, so it shows that such pairs survive the way
    // to the file and back.
    two_runs.runs.push_back({QStringLiteral("你好 😀"), {}});
    const QString path = dir.filePath(QStringLiteral("out.docx"));
    doc.save(path);
    // paragraphs() keeps what read_text() would blur: the line break stays inside its element, the
    // empty paragraph is an empty string, and the two runs are joined.
    EXPECT_EQ(DocxReader::paragraphs(path),
              (QStringList{QStringLiteral("标题"), QStringLiteral("多行\n消息"), QString(), QStringLiteral("咨询师: 你好 😀")}));
}

TEST(DocxReader, FollowsTheRelationshipAndKeepsOnlyBodyParagraphText) {
    // The main part is not at word/document.xml; text boxes, tables and deleted text are not
    // body paragraphs, hyperlinked and inserted text are.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
        " Target=\"/content/main.xml\"/></Relationships>";
    // The text box sits in the middle of a run, so the reader has to skip it and then go on with
    // the same run: 乙 and 丙 end up in one paragraph. xml:space keeps the blank before 丙.
    const QByteArray document = W_OPEN +
        "<w:p><w:r><w:t>甲</w:t></w:r><w:hyperlink><w:r><w:t>链接</w:t></w:r></w:hyperlink>"
        "<w:ins><w:r><w:t>插入</w:t></w:r></w:ins><w:del><w:r><w:delText>删除</w:delText></w:r></w:del></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>表格</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:r><w:t>乙</w:t><w:drawing><w:txbxContent><w:p><w:r><w:t>文本框</w:t></w:r></w:p></w:txbxContent>"
        "</w:drawing><w:t xml:space=\"preserve\"> 丙</w:t></w:r></w:p>"
        "<w:sectPr/>" + W_CLOSE;
    // There is no word/document.xml in this package, so the text can be found only through the
    // relationship. Its Target starts with a slash, which the part's name does not have.
    const QByteArray package = tessomir::docx::build_package(
        {{QStringLiteral("_rels/.rels"), rels}, {QStringLiteral("content/main.xml"), document}});
    EXPECT_EQ(DocxReader::paragraphs_of_bytes(package),
              (QStringList{QStringLiteral("甲链接插入"), QStringLiteral("乙 丙")}));
}

TEST(DocxReader, BrokenFilesFailWithAReason) {
    using tessomir::docx::build_package;
    // Read once more at the end, from a package without _rels/.rels, so it also shows that
    // word/document.xml is used when no relationship names the main part.
    const QByteArray good_document = W_OPEN + "<w:p><w:r><w:t>x</w:t></w:r></w:p>" + W_CLOSE;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Cutting 12 bytes leaves the body closed and only the final w:document tag unfinished, so
    // having read all the text is not enough to succeed. The zip cut to 40 bytes loses its central
    // directory, which stands at the end of an archive.
    const std::vector<Case> cases = {
        {"plain text", QByteArray("只是文字，不是压缩包")},
        {"empty file", QByteArray()},
        {"zip without a document", build_package({{QStringLiteral("other.xml"), "<a/>"}})},
        {"malformed XML", build_package({{QStringLiteral("word/document.xml"), W_OPEN + "<w:p><w:r>"
                                                                                "<w:t>x</w:p>" + W_CLOSE}})},
        {"truncated XML", build_package({{QStringLiteral("word/document.xml"), good_document.left(good_document.size() - 12)}})},
        {"XML without a body", build_package({{QStringLiteral("word/document.xml"), "<?xml version=\"1.0\"?><root/>"}})},
        {"zip cut short", build_package({{QStringLiteral("word/document.xml"), good_document}}).left(40)},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // The name is reused: opening with WriteOnly truncates the file, so nothing of the
        // previous case remains.
        const QString path = write_bytes(dir, QStringLiteral("bad.docx"), c.bytes);
        // A try block instead of EXPECT_THROW, because the error's text is checked too.
        try {
            DocxReader::read_text(path);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const tessomir::Error& e) {
            EXPECT_FALSE(e.text().isEmpty()) << c.name;
        }
    }
    EXPECT_THROW(DocxReader::read_text(dir.filePath(QStringLiteral("不存在.docx"))), tessomir::Error);
    // The good document itself reads, so the failures above come from what was broken.
    EXPECT_EQ(DocxReader::paragraphs_of_bytes(build_package({{QStringLiteral("word/document.xml"), good_document}})),
              QStringList{QStringLiteral("x")});
}

// Element nesting is limited: a document nested a thousand times deeper than Word ever writes
// fails with the reason, one just inside the limit still reads.
TEST(DocxReader, RefusesDeeplyNestedXml) {
    using tessomir::docx::build_package;
    // Wraps one run in the given number of hyperlinks, an element whose text counts as paragraph
    // text, so the depth alone decides whether the document reads.
    const auto nested = [](int levels) {
        QByteArray open, close;
        for (int i = 0; i < levels; ++i) {
            open += "<w:hyperlink>";
            close += "</w:hyperlink>";
        }
        return W_OPEN + "<w:p>" + open + "<w:r><w:t>深</w:t></w:r>" + close + "</w:p>" + W_CLOSE;
    };
    // document, body, p and r take four of the 256 levels.
    EXPECT_EQ(DocxReader::paragraphs_of_bytes(build_package({{QStringLiteral("word/document.xml"), nested(250)}})),
              QStringList{QStringLiteral("深")});
    // 253 hyperlinks and the four other levels make 257, the first depth over the limit. The large
    // number is a depth at which unlimited recursion could use up the stack.
    for (int levels : {253, 100000}) {
        try {
            DocxReader::paragraphs_of_bytes(build_package({{QStringLiteral("word/document.xml"), nested(levels)}}));
            ADD_FAILURE() << levels << " levels read without an error";
        } catch (const tessomir::Error& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("嵌套层数超过 256 层"))) << e.text().toStdString();
        }
    }
    // The limit has to hold for the relationship part as well. The main part next to it has a
    // single hyperlink and is fine, so the error must come from this one.
    QByteArray deep_rels = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 100000; ++i) deep_rels += "<a>";
    EXPECT_THROW(DocxReader::paragraphs_of_bytes(build_package({{QStringLiteral("_rels/.rels"), deep_rels},
                                                                {QStringLiteral("word/document.xml"), nested(1)}})),
                 tessomir::Error);
}

}  // namespace
