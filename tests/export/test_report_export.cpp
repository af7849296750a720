// SPDX-License-Identifier: GPL-3.0-or-later
// The round report as Word and PDF files, read back by python-docx and pdftotext.
#include "core/qt_strings.h"
#include "export/report_export.h"
#include "outside_readers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessomir;

namespace {

// Takes one sample round through both exports and reads the files back as text. The round and the
// one before it become a RoundReport, which is rendered under the shared header either as a Word
// document or as a PdfStory that write_pdf draws. The Word test compares every paragraph in order,
// while the PDF test looks for selected pieces and then inspects the mark-up of the same story.
// The perspective changes some section headings, so the two tests expect different words for the
// same section.
QString q(const Json& v) {
    return to_qstring(v.get<std::string>());
}

Session sample_round() {
    const QString C = QStringLiteral("咨询师");
    // Two analysed counsellor messages with one client message between them. The empty weakness of
    // the first counts as none, which gives 1 / 2 in the report. The technique is written once
    // with a closing 。 and once without, and both must be counted as one technique, × 2.
    std::vector<SessionMessage> messages = {
        SessionMessage(C, QStringLiteral("你好，今天想聊些什么？"),
                       Json{{"technique", "开放式提问。"}, {"highlight", "邀请自然"}, {"weakness", ""},
                            {"suggestion", "可以先共情"}}),
        SessionMessage(QStringLiteral("来访者"), QStringLiteral("我 <总是> 睡不着 & 很累")),
        SessionMessage(C, QStringLiteral("睡不着的时候 <你> 在想什么 & 感受如何？"),
                       Json{{"technique", "开放式提问"}, {"weakness", "一次问了两个问题 <太多>"},
                            {"suggestion", "一次只问一个"}}),
    };
    return Session(2, QStringLiteral("2025-03-02T09:12:00.000000"), std::move(messages),
                   QStringLiteral("来访者谈到失眠与疲惫。"),
                   Json{{"belief_intensity", 7}, {"defense_level", 6}, {"insight_gained", false}});
}

// Chosen against the sample round to show two trends: belief falls from 8 to 7 and gives ↓,
// defence stays at 6 and gives =.
const Session PREVIOUS(1, QStringLiteral("2025-03-01T09:11:00.000000"), {}, QStringLiteral("首轮"),
                       Json{{"belief_intensity", 8}, {"defense_level", 6}, {"insight_gained", false}});

// The export time is passed in, not read from the clock, so the header is the same on each run.
// The round's time is shown to the minute, the export time to the second.
HeadLines header() {
    return report_header(QStringLiteral("来访者: 甲"), 2, QStringLiteral("2025-03-02T09:12:00.000000"),
                         QDateTime(QDate(2025, 3, 3), QTime(8, 0, 1)));
}

TEST(ReportExport, WordDocumentAsPythonDocxReadsIt) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("督导报告.docx"));
    const RoundReport report = build_round_report(sample_round(), &PREVIOUS);
    report_docx(header(), report, ReportPerspective::Trainee).save(path);
    const Json doc = test::read_with_python_docx(path);
    QStringList texts;
    QStringList styles;
    for (const auto& p : doc["paragraphs"]) {
        texts << q(p["text"]);
        styles << q(p["style"]);
    }
    // Speech numbers count the counsellor's messages only, so the third message of the round is 第
    // 2 条发言. A quote is cut after 20 characters and gets "…": the second one stops after 感受, while
    // the first has 11 characters and stays whole.
    const QStringList expected = {
        QStringLiteral("本轮督导报告"),
        QStringLiteral("来访者: 甲 | 第 2 轮 - 2025-03-02 09:12"),
        QStringLiteral("导出时间: 2025-03-03 08:00:01"),
        QString(40, QLatin1Char('=')),
        QStringLiteral("本轮摘要"),
        QStringLiteral("来访者谈到失眠与疲惫。"),
        QStringLiteral("概况"),
        QStringLiteral("咨询师发言 2 条，已分析 2 条"),
        QStringLiteral("有不足的发言 1 / 2 条"),
        QStringLiteral("使用的技术"),
        QStringLiteral("开放式提问 × 2"),
        QStringLiteral("精彩点"),
        QStringLiteral("邀请自然（第 1 条发言「你好，今天想聊些什么？」）"),
        QStringLiteral("不足"),
        QStringLiteral("一次问了两个问题 <太多>（第 2 条发言「睡不着的时候 <你> 在想什么 & 感受…」）"),
        QStringLiteral("改进建议"),
        QStringLiteral("可以先共情（第 1 条发言「你好，今天想聊些什么？」）"),
        QStringLiteral("一次只问一个（第 2 条发言「睡不着的时候 <你> 在想什么 & 感受…」）"),
        QStringLiteral("来访者状态"),
        QStringLiteral("核心信念强度：7（上一轮 8，↓）"),
        QStringLiteral("防御水平：6（上一轮 6，=）"),
        QStringLiteral("重大领悟：无（上一轮 无）"),
    };
    EXPECT_EQ(texts, expected);
    // value() returns an empty string for an index that does not exist, so a document that is too
    // short fails the comparison instead of crashing the test. Index 4 is the first section
    // heading, after the title, two header lines and the rule.
    EXPECT_EQ(styles.value(0), QStringLiteral("Title"));
    EXPECT_EQ(styles.value(4), QStringLiteral("Heading 1"));
    EXPECT_EQ(styles.value(5), QStringLiteral("Normal"));
    EXPECT_EQ(q(doc["title"]), QStringLiteral("本轮督导报告"));
}

TEST(ReportExport, PdfShowsEveryLineLiterallyAsPdftotextReadsIt) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("督导报告.pdf"));
    const RoundReport report = build_round_report(sample_round(), &PREVIOUS);
    const PdfStory story = report_pdf_story(header(), report, ReportPerspective::Observer);
    write_pdf(story, find_pdf_font(), report_export_text::TITLE, path);
    const QString text = test::pdf_text(path);
    // Only short pieces are looked for, because a long line that wraps on the page comes back with
    // a line break inside it.
    for (const QString& expected :
         {QStringLiteral("本轮督导报告"), QStringLiteral("来访者: 甲 | 第 2 轮 - 2025-03-02 09:12"),
          QStringLiteral("观察到的技术"), QStringLiteral("开放式提问 × 2"), QStringLiteral("下一步建议"),
          QStringLiteral("一次问了两个问题 <太多>"), QStringLiteral("核心信念强度：7（上一轮 8，↓）")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n--- in ---\n" << text.toStdString();
    }
    // Headings are bold mark-up, every text escaped.
    const QStringList markup = story.paragraph_markup();
    EXPECT_TRUE(markup.contains(QStringLiteral("<b>观察到的技术</b>")));
    // The counterpart of the search above: the angle brackets show on the page but must not appear
    // raw in the mark-up, where they would be read as a tag. Joining the paragraphs checks all of
    // them at once.
    EXPECT_FALSE(markup.join(QString()).contains(QStringLiteral("<太多>")));
}

}  // namespace
