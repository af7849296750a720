// SPDX-License-Identifier: GPL-3.0-or-later
// The supervisor record: entries read back from the pane's plain text, and the Word and PDF
// files as python-docx and pdftotext read them.
#include "core/constants.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "export/supervisor_export.h"
#include "outside_readers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessomir;

namespace {

// The plain text one card leaves in the pane: gap, pad, " ▌ ", time, two blanks, label, line
// feed, two blanks, the text, pad, gap.
QString card(const QString& time, const QString& label, const QString& text) {
    // The text "x" gives "\n\n ▌ 10:15:30  督导师\n  x\n\n". Two cards in a row therefore have four
    // line feeds between them, which must still count as one gap.
    return QStringLiteral("\n\n ▌ ") + time + QStringLiteral("  ") + label + QStringLiteral("\n  ") + text +
           QStringLiteral("\n\n");
}

// Time and label are fixed for each speaker, so the head of such a card always reads back as
// SV_HEAD, and that of me() as ME_HEAD.
QString sv(const QString& text) {
    return card(QStringLiteral("10:15:30"), QStringLiteral("督导师"), text);
}
QString me(const QString& text) {
    return card(QStringLiteral("10:16:02"), QStringLiteral("我"), text);
}

// A head as it reads back: the bar and the blanks around it are gone, the two blanks between time
// and label stay.
const QString SV_HEAD = QStringLiteral("10:15:30  督导师");
const QString ME_HEAD = QStringLiteral("10:16:02  我");

TEST(SupervisorEntries, ReadBackFromThePaneText) {
    struct Case {
        const char* name;
        QString pane;
        std::vector<SupervisorEntry> expected;
    };
    // An empty line ends an entry, and the first line of the next block becomes a head whatever it
    // says. That is why 第二段首行 is expected as a head although it is part of the answer. An entry
    // whose text is exactly 暂无建议 vanishes together with its head, while an entry without text
    // keeps its head and has empty content.
    const std::vector<Case> cases = {
        {"one card of each speaker", sv(QStringLiteral("💡 建议：多共情")) + me(QStringLiteral("怎么共情？")),
         {{SV_HEAD, QStringLiteral("💡 建议：多共情")}, {ME_HEAD, QStringLiteral("怎么共情？")}}},
        {"an empty line cuts an answer into two entries", sv(QStringLiteral("第一段\n\n第二段首行\n第二段次行")),
         {{SV_HEAD, QStringLiteral("第一段")}, {QStringLiteral("第二段首行"), QStringLiteral("第二段次行")}}},
        {"single line breaks stay one entry", sv(QStringLiteral("一行\n二行\n三行")),
         {{SV_HEAD, QStringLiteral("一行\n二行\n三行")}}},
        {"暂无建议 is skipped", sv(QStringLiteral("暂无建议")) + me(QStringLiteral("问题")),
         {{ME_HEAD, QStringLiteral("问题")}}},
        {"only the exact text is skipped", sv(QStringLiteral("暂无建议。")), {{SV_HEAD, QStringLiteral("暂无建议。")}}},
        {"an empty card is its head alone", sv(QString()), {{SV_HEAD, QString()}}},
        {"an empty pane", QString(), {}},
        {"only whitespace", QStringLiteral(" \n\n \n"), {}},
        {"every leading bar is stripped", QStringLiteral("▌▌ 头\n内容"), {{QStringLiteral("头"), QStringLiteral("内容")}}},
        {"a closing line end of the view", sv(QStringLiteral("文字")) + QStringLiteral("\n"),
         {{SV_HEAD, QStringLiteral("文字")}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_supervisor_entries(c.pane), c.expected) << c.name;
    }
}

// The fixed time makes the export line predictable. The therapy name is a parameter so that the
// PDF test can pass one with mark-up characters in it.
HeadLines header_of(const QString& therapy = QStringLiteral("人本主义")) {
    return HeadLines::make(Role::COUNSELOR, therapy, QDateTime(QDate(2025, 1, 2), QTime(13, 4, 5)));
}

QString q(const Json& v) {
    return to_qstring(v.get<std::string>());
}

TEST(SupervisorExport, WordDocumentAsPythonDocxReadsIt) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("督导记录.docx"));
    // The last card has no text, to show what the export does with a head that stands alone.
    const auto entries = get_supervisor_entries(sv(QStringLiteral("试着复述\n再提问")) + me(QStringLiteral("好的")) +
                                                sv(QString()));
    supervisor_docx(header_of(), entries).save(path);
    const Json ps = test::read_with_python_docx(path)["paragraphs"];

    QStringList texts;
    for (const auto& p : ps) {
        texts.append(q(p["text"]));
    }
    // Four header paragraphs are followed by five for the three entries: the empty content adds no
    // paragraph after its head. The answer with two lines stays one paragraph with a line feed in
    // it.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("心理咨询督导记录"), QStringLiteral("角色: 咨询师 | 流派: 人本主义"),
                                  QStringLiteral("导出时间: 2025-01-02 13:04:05"), QString(40, QLatin1Char('=')),
                                  SV_HEAD, QStringLiteral("试着复述\n再提问"), ME_HEAD, QStringLiteral("好的"), SV_HEAD}));
    ASSERT_EQ(ps.size(), 9u);
    EXPECT_EQ(ps[0]["style"], "Title");
    // Starts after the title, the two header lines and the rule, which do not belong to the
    // entries.
    for (size_t i = 4; i < ps.size(); ++i) {
        const bool is_head = q(ps[i]["text"]) == SV_HEAD || q(ps[i]["text"]) == ME_HEAD;
        ASSERT_EQ(ps[i]["runs"].size(), 1u) << i;
        const Json& run = ps[i]["runs"][0];
        // bold is null when it was not set, and a null Json never equals true, so content runs
        // count as not bold without a separate check for null.
        EXPECT_EQ(run["bold"] == true, is_head) << i;
        EXPECT_EQ(run["size_half_points"], 21) << i;
    }
}

TEST(SupervisorExport, PdfKeepsEachContentLineAndShowsMarkupLiterally) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    const auto entries = get_supervisor_entries(sv(QStringLiteral("第一行 <a> & b\n第二行")) + me(QStringLiteral("问>题")));
    const PdfStory story = supervisor_pdf_story(header_of(QStringLiteral("自定<义>&")), entries);
    // Unlike the Word file, the story has one paragraph for each content line, so 第二行 stands by
    // itself, and it has no rule of "=" signs. Only the heads carry <b>. Header and content are
    // both escaped, so 自定<义>& becomes 自定&lt;义&gt;&amp;.
    EXPECT_EQ(story.paragraph_markup(),
              (QStringList{QStringLiteral("心理咨询督导记录"), QStringLiteral("角色: 咨询师 | 流派: 自定&lt;义&gt;&amp;"),
                           QStringLiteral("导出时间: 2025-01-02 13:04:05"), QStringLiteral("<b>10:15:30  督导师</b>"),
                           QStringLiteral("第一行 &lt;a&gt; &amp; b"), QStringLiteral("第二行"),
                           QStringLiteral("<b>10:16:02  我</b>"), QStringLiteral("问&gt;题")}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("督导记录.pdf"));
    write_pdf(story, find_pdf_font(), export_text::SUPERVISOR_TITLE, path);
    const QStringList lines = test::pdf_text(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& line : lines) {
        // Blank lines and the form feed that ends a page come from the layout, not from the
        // record, so they are left out of the comparison.
        if (!line.trimmed().isEmpty() && line.trimmed() != QStringLiteral("\f")) {
            trimmed.append(line.trimmed());
        }
    }
    // pdftotext keeps two blanks as they are drawn; compare with blanks collapsed.
    QStringList simplified;
    for (const QString& line : trimmed) {
        // simplified() turns each run of blanks into one, so "10:15:30  督导师" is compared as
        // "10:15:30 督导师".
        simplified.append(line.simplified());
    }
    // The whole page is compared, so the page number in the footer comes last. The entities of the
    // mark-up are plain characters again once drawn.
    EXPECT_EQ(simplified, (QStringList{QStringLiteral("心理咨询督导记录"), QStringLiteral("角色: 咨询师 | 流派: 自定<义>&"),
                                       QStringLiteral("导出时间: 2025-01-02 13:04:05"), QStringLiteral("10:15:30 督导师"),
                                       QStringLiteral("第一行 <a> & b"), QStringLiteral("第二行"),
                                       QStringLiteral("10:16:02 我"), QStringLiteral("问>题"),
                                       QStringLiteral("第 1 页 / 共 1 页")}));
}

}  // namespace
