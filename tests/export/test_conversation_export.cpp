// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation document: entries, analysis lines per role, and the Word and PDF files
// as python-docx and poppler read them.
#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "export/conversation_export.h"
#include "outside_readers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tessomir;
using tessomir::test::pdf_fonts;
using tessomir::test::pdf_text;
using tessomir::test::read_with_python_docx;

namespace {

// Follows a conversation from raw messages to finished documents. Messages become entries, entries
// become a Word document or a PDF story, and the saved file is read back by an outside program and
// compared with the text that went in. The helpers build messages with a fixed timestamp and a
// header with a fixed date, so the expected strings can be written out in full. Tests that run an
// outside reader start with the skip macro, while those on lines, entries and markup need no other
// program.
ConversationMessage msg(const char* role, const QString& content, Json analysis = nullptr) {
    return {QString::fromLatin1(role), content, std::move(analysis), QStringLiteral("2024-05-01T10:00:00.000000")};
}

// Fills the fields of both roles plus "raw", so a test shows which ones a role leaves out as well
// as which it prints.
Json full_analysis() {
    return Json{{"technique", "共情"}, {"goal", "建立关系"}, {"highlight", "语气温和"},
                {"weakness", "提问过多"}, {"suggestion", "多倾听"}, {"raw", "原始回复"}};
}

// For values that must be text. Unset font slots come back from the reader as null and are checked
// with is_null() instead.
QString q(const Json& v) {
    return to_qstring(v.get<std::string>());
}

// The single-digit month, day, hour, minute and second show that the time line pads with zeros:
// 7:08:09 becomes 07:08:09.
HeadLines header_of(const QString& therapy = QStringLiteral("认知行为")) {
    return HeadLines::make(Role::CLIENT, therapy, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
}

TEST(ConversationExport, HeaderLines) {
    EXPECT_EQ(header_of().info_line, QStringLiteral("角色: 来访者 | 流派: 认知行为"));
    EXPECT_EQ(header_of().time_line, QStringLiteral("导出时间: 2024-03-05 07:08:09"));
}

TEST(ConversationExport, AnalysisLinesFollowTheTraineesRole) {
    struct Case {
        const char* name;
        QString role;
        Json analysis;
        QStringList expected;
    };
    // The same full analysis goes in for both roles: a client trainee gets no highlight or
    // weakness line, a counsellor trainee gets no goal line, and "raw" gives a line for neither.
    // The remaining cases cover empty, null and missing values, which must give no label standing
    // alone.
    const std::vector<Case> cases = {
        {"client: technique, goal, suggestion", Role::CLIENT, full_analysis(),
         {QStringLiteral("【技术】共情"), QStringLiteral("【目的】建立关系"), QStringLiteral("【建议】多倾听")}},
        {"counsellor: technique, highlight, weakness, suggestion", Role::COUNSELOR, full_analysis(),
         {QStringLiteral("【技术】共情"), QStringLiteral("【精彩点】语气温和"), QStringLiteral("【不足】提问过多"),
          QStringLiteral("【建议】多倾听")}},
        {"empty fields give no line", Role::COUNSELOR,
         Json{{"technique", ""}, {"highlight", "好"}, {"weakness", nullptr}, {"suggestion", ""}},
         {QStringLiteral("【精彩点】好")}},
        {"missing fields give no line", Role::CLIENT, Json{{"suggestion", "继续"}}, {QStringLiteral("【建议】继续")}},
        {"all fields empty", Role::CLIENT, Json{{"technique", ""}, {"goal", ""}, {"suggestion", ""}}, {}},
        {"empty mapping", Role::CLIENT, Json::object(), {}},
        {"empty text instead of a mapping", Role::CLIENT, Json(""), {}},
        {"absent", Role::CLIENT, Json(nullptr), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(analysis_lines(c.role, c.analysis), c.expected) << c.name;
    }
}

// Seven messages, of which "system" and "system_display" are not entries, so five remain. The
// fifth message has a full analysis, the last one an analysis with only empty fields, and the
// sixth has line breaks inside its text.
std::vector<ConversationMessage> sample_conversation() {
    return {
        msg("system", QStringLiteral("你是一位咨询师")),
        msg("assistant", QStringLiteral("你好，我是你的咨询师。")),
        msg("user", QStringLiteral("最近压力很大")),
        msg("system_display", QStringLiteral("网络错误")),
        msg("assistant", QStringLiteral("能说说 <具体> 发生了什么 & 吗？"), full_analysis()),
        msg("user", QStringLiteral("第一行\n第二行\n第三行")),
        msg("assistant", QStringLiteral("嗯"), Json{{"technique", ""}, {"suggestion", ""}}),
    };
}

TEST(ConversationExport, EntriesLeaveOutSystemLinesAndCarrySpeakerWords) {
    const auto with = conversation_entries(sample_conversation(), Role::CLIENT, true);
    // An ASSERT, because the lines below index entries 0 to 4.
    ASSERT_EQ(with.size(), 5u);
    // The trainee plays the client here, so "user" messages carry the client's word and
    // "assistant" messages the counsellor's.
    const QStringList speakers = {with[0].speaker, with[1].speaker, with[2].speaker, with[3].speaker, with[4].speaker};
    EXPECT_EQ(speakers, (QStringList{Role::COUNSELOR, Role::CLIENT, Role::COUNSELOR, Role::CLIENT, Role::COUNSELOR}));
    EXPECT_EQ(with[2].analysis_lines.size(), 3);
    EXPECT_TRUE(with[4].analysis_lines.isEmpty());

    // With the last argument false, even the message that has a full analysis must come out
    // without lines.
    for (const auto& entry : conversation_entries(sample_conversation(), Role::CLIENT, false)) {
        EXPECT_TRUE(entry.analysis_lines.isEmpty()) << entry.text.toStdString();
    }
}

TEST(ConversationExport, WordDocumentAsPythonDocxReadsIt) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("对话.docx"));
    conversation_docx(header_of(), conversation_entries(sample_conversation(), Role::CLIENT, true)).save(path);
    const Json read = read_with_python_docx(path);
    const Json& ps = read["paragraphs"];

    // python-docx gives a line break inside a paragraph as \n, so the three-line message is one
    // element of this list and not three.
    QStringList texts;
    for (const auto& p : ps) {
        texts.append(q(p["text"]));
    }
    EXPECT_EQ(texts, (QStringList{
                         QStringLiteral("心理咨询对话记录"),
                         QStringLiteral("角色: 来访者 | 流派: 认知行为"),
                         QStringLiteral("导出时间: 2024-03-05 07:08:09"),
                         QString(40, QLatin1Char('=')),
                         QStringLiteral("咨询师: 你好，我是你的咨询师。"),
                         QStringLiteral("来访者: 最近压力很大"),
                         QStringLiteral("咨询师: 能说说 <具体> 发生了什么 & 吗？"),
                         QStringLiteral("【技术】共情"),
                         QStringLiteral("【目的】建立关系"),
                         QStringLiteral("【建议】多倾听"),
                         QStringLiteral("来访者: 第一行\n第二行\n第三行"),
                         QStringLiteral("咨询师: 嗯"),
                     }));
    // Four header paragraphs, five entries and three analysis lines make 12. The checks below use
    // fixed indexes, so a different count has to stop the test here.
    ASSERT_EQ(ps.size(), 12u);
    EXPECT_EQ(ps[0]["style"], "Title");
    // Paragraphs 1 to 3 are the info line, the time line and the row of equals signs.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(ps[i]["style"], "Normal") << i;
    }

    // An entry: bold speaker run and plain text run, both 10.5 pt.
    const Json& entry_runs = ps[6]["runs"];
    ASSERT_EQ(entry_runs.size(), 2u);
    EXPECT_EQ(q(entry_runs[0]["text"]), QStringLiteral("咨询师: "));
    EXPECT_EQ(entry_runs[0]["bold"], true);
    // The probe doubles the point size, so 10.5 pt arrives as the whole number 21.
    EXPECT_EQ(entry_runs[0]["size_half_points"], 21);
    // A run that does not set bold or italic is reported as null, so the check is "not true" and
    // accepts both null and false.
    EXPECT_NE(entry_runs[1]["bold"], true);
    EXPECT_NE(entry_runs[1]["italic"], true);
    EXPECT_EQ(entry_runs[1]["size_half_points"], 21);

    // An analysis line: one italic run in 楷体 for every script slot, 10.5 pt, not bold.
    for (int i = 7; i <= 9; ++i) {
        const Json& runs = ps[i]["runs"];
        ASSERT_EQ(runs.size(), 1u) << i;
        EXPECT_EQ(runs[0]["italic"], true) << i;
        EXPECT_NE(runs[0]["bold"], true) << i;
        EXPECT_EQ(runs[0]["size_half_points"], 21) << i;
        for (const char* slot : {"ascii", "hAnsi", "eastAsia"}) {
            EXPECT_EQ(q(runs[0][slot]), QStringLiteral("楷体")) << i << slot;
        }
    }
    // Entry runs keep the document font.
    EXPECT_TRUE(entry_runs[1]["eastAsia"].is_null());
}

TEST(ConversationExport, WithoutSuggestionsNoAnalysisParagraphs) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.docx"));
    conversation_docx(header_of(), conversation_entries(sample_conversation(), Role::CLIENT, false)).save(path);
    const Json read = read_with_python_docx(path);
    // The four header paragraphs and the five entries; the three analysis paragraphs of the full
    // version are gone.
    ASSERT_EQ(read["paragraphs"].size(), 4u + 5u);
    for (const auto& p : read["paragraphs"]) {
        EXPECT_FALSE(q(p["text"]).startsWith(QStringLiteral("【"))) << p["text"];
    }
}

TEST(ConversationExport, SystemPromptAndWelcomeOnlyGiveTheHeader) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    const std::vector<ConversationMessage> two = {msg("system", QStringLiteral("提示词")),
                                                  msg("system_display", QStringLiteral("欢迎"))};
    // The role passed here has no effect on the result, because neither message has a speaker. The
    // header still says client, since header_of() fixes that role.
    const auto entries = conversation_entries(two, Role::COUNSELOR, true);
    EXPECT_TRUE(entries.empty());

    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("a.docx"));
    conversation_docx(header_of(), entries).save(docx);
    // Without entries the Word file still has its title, info line, time line and separator.
    EXPECT_EQ(read_with_python_docx(docx)["paragraphs"].size(), 4u);

    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    write_pdf(conversation_pdf_story(header_of(), entries), find_pdf_font(), export_text::CONVERSATION_TITLE, pdf);
    // simplified() turns line ends, form feeds and repeated spaces into single spaces, so the
    // comparison does not depend on the layout. Because it covers the whole text, it also shows
    // that the PDF has no row of equals signs and that a document without entries is one numbered
    // page.
    const QString text = pdf_text(pdf).simplified();
    EXPECT_EQ(text, QStringLiteral("心理咨询对话记录 角色: 来访者 | 流派: 认知行为 导出时间: 2024-03-05 07:08:09 "
                                   "第 1 页 / 共 1 页"));
}

TEST(ConversationExport, PdfShowsTheTextInOrderAndMarkupCharactersLiterally) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("对话.pdf"));
    // The therapy name holds < > and & too, so the header line is tested for literal markup
    // characters as well as the messages.
    const HeadLines header = header_of(QStringLiteral("我的<流派>&方法"));
    const auto font = find_pdf_font();
    // Stops the test early, because the embedded Kai face checked at the end cannot be there when
    // the fallback font is used.
    ASSERT_FALSE(font.is_fallback()) << "scripts/bootstrap installs a Kai face";
    write_pdf(conversation_pdf_story(header, conversation_entries(sample_conversation(), Role::CLIENT, true)),
              font, export_text::CONVERSATION_TITLE, path);

    const QString text = pdf_text(path).simplified();
    const QStringList expected_in_order = {
        QStringLiteral("心理咨询对话记录"),
        QStringLiteral("角色: 来访者 | 流派: 我的<流派>&方法"),
        QStringLiteral("导出时间: 2024-03-05 07:08:09"),
        QStringLiteral("咨询师: 你好，我是你的咨询师。"),
        QStringLiteral("来访者: 最近压力很大"),
        QStringLiteral("咨询师: 能说说 <具体> 发生了什么 & 吗？"),
        QStringLiteral("【技术】共情"),
        QStringLiteral("【目的】建立关系"),
        QStringLiteral("【建议】多倾听"),
        QStringLiteral("来访者: 第一行 第二行 第三行"),
        QStringLiteral("咨询师: 嗯"),
    };
    // The search for each piece starts behind the previous match, so text that is present but too
    // early counts as missing. After a miss the position stays where it was, and the remaining
    // pieces are still checked.
    qsizetype from = 0;
    for (const QString& piece : expected_in_order) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\nin: " << text.toStdString();
        if (at >= 0) {
            from = at + piece.size();
        }
    }
    // Text escaped twice would show these entities to the reader; text not escaped at all would
    // already have failed above, where <具体> is expected.
    EXPECT_FALSE(text.contains(QStringLiteral("&lt;")) || text.contains(QStringLiteral("&amp;")));
    EXPECT_FALSE(text.contains(QStringLiteral("网络错误")));

    const QStringList fonts = pdf_fonts(path);
    // One matching row is enough, since the file may use other fonts beside the Kai face.
    const bool kai_embedded = std::any_of(fonts.begin(), fonts.end(), [](const QString& row) {
        // Counted from the end, because the type column can hold a space, as in "CID TrueType". A
        // row ending in "yes yes yes 8 0" has emb five places from the end, as the object ID takes
        // two columns.
        const QStringList cols = row.simplified().split(QLatin1Char(' '));
        // name ... emb sub uni object ID: "yes" in the emb column.
        return row.contains(QStringLiteral("UKai"), Qt::CaseInsensitive) && cols.size() >= 5 &&
               cols[cols.size() - 5] == QStringLiteral("yes");
    });
    EXPECT_TRUE(kai_embedded) << fonts.join(QLatin1Char('\n')).toStdString();
}

TEST(ConversationExport, AMessageOfSeveralLinesIsOnePdfParagraph) {
    const std::vector<ConversationMessage> messages = {msg("system", QStringLiteral("p")),
                                                       msg("user", QStringLiteral("一\n二\n三"))};
    // Looks at the story before any file is written, so this test needs neither a font nor an
    // outside reader.
    const PdfStory story = conversation_pdf_story(header_of(), conversation_entries(messages, Role::CLIENT, true));
    const QStringList paragraphs = story.paragraph_markup();
    ASSERT_EQ(paragraphs.size(), 4);   // title, info, time, the entry
    EXPECT_EQ(paragraphs[3], QStringLiteral("<b>来访者:</b> 一\n二\n三"));
}

TEST(ConversationExport, PdfWithoutAnyFontFileFallsBackToHelvetica) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    // The temporary directory is new and empty, so the only candidate path does not exist and the
    // search has to fall back.
    const auto font = find_pdf_font({dir.filePath(QStringLiteral("simkai.ttf"))});
    ASSERT_TRUE(font.is_fallback());
    // Plain Latin text, so that the message can be read back from a file set in a font without
    // Chinese characters.
    const std::vector<ConversationMessage> messages = {msg("system", QStringLiteral("p")),
                                                       msg("user", QStringLiteral("plain words & <tags>"))};
    write_pdf(conversation_pdf_story(header_of(), conversation_entries(messages, Role::CLIENT, true)), font,
              export_text::CONVERSATION_TITLE, path);
    EXPECT_TRUE(pdf_text(path).contains(QStringLiteral("plain words & <tags>")));
    // The Latin text is set in Helvetica (or what the system gives for it), not in the Kai face.
    const QStringList fonts = pdf_fonts(path);
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                            [](const QString& row) { return !row.contains(QStringLiteral("Kai")); }))
        << fonts.join(QLatin1Char('\n')).toStdString();
}

TEST(ConversationExport, UnwritablePdfPathThrows) {
    QTemporaryDir dir;
    // The missing parent directories make the write fail; they must not be created on the way, and
    // no file may be left behind.
    const QString path = dir.filePath(QStringLiteral("no/such/dir/a.pdf"));
    EXPECT_THROW(write_pdf(conversation_pdf_story(header_of(), {}), find_pdf_font(), export_text::CONVERSATION_TITLE, path),
                 Error);
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace

namespace {

// A conversation of many long messages: each word is a numbered token, so the text a reader
// takes out of the file can be compared with the conversation word for word.
std::vector<ConversationMessage> numbered_conversation(int messages, int words, QStringList& tokens) {
    // The system message gives no entry, so its text is not added to the tokens.
    std::vector<ConversationMessage> out = {msg("system", QStringLiteral("p"))};
    for (int m = 0; m < messages; ++m) {
        QStringList text;
        for (int w = 0; w < words; ++w) {
            // Message 3, word 17 gives "w3x17". The x keeps the two numbers apart: without it,
            // message 1 word 12 and message 11 word 2 would look the same.
            text << QStringLiteral("w%1x%2").arg(m).arg(w);
        }
        // Appends to the caller's list in message order, which is the order the words must have in
        // the file.
        tokens << text;
        out.push_back(msg(m % 2 ? "assistant" : "user", text.join(QLatin1Char(' '))));
    }
    return out;
}

TEST(ConversationExport, EveryPageHoldsItsOwnLinesOnceAndItsPageNumber) {
    SKIP_WITHOUT_OUTSIDE_READERS();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("长对话.pdf"));
    QStringList tokens;
    const auto messages = numbered_conversation(40, 60, tokens);
    // 40 messages of 60 words give 2400 tokens, enough to run over several page breaks.
    write_pdf(conversation_pdf_story(header_of(), conversation_entries(messages, Role::CLIENT, true)),
              find_pdf_font(), export_text::CONVERSATION_TITLE, path);

    const QString text = pdf_text(path);
    QStringList read;
    // Matches only whole tokens, so speaker words, the header and page numbers do not get into the
    // comparison.
    static const QRegularExpression token(QStringLiteral("w\\d+x\\d+"));
    for (const auto& match : token.globalMatch(text)) {
        read << match.captured();
    }
    EXPECT_EQ(read.size(), tokens.size());
    // The size check above does not stop the test, so the loop ends at the shorter list. ASSERT_EQ
    // then stops at the first difference, because one lost word would shift every later one.
    for (qsizetype i = 0; i < std::min(read.size(), tokens.size()); ++i) {
        ASSERT_EQ(read[i], tokens[i]) << "word " << i;   // every word once, in order
    }

    QStringList pages = text.split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. It has to go, because pages.size() is the total expected in the page numbers.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) {
        pages.removeLast();
    }
    // At least three pages, so that a page with a break both before and after it is covered.
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].count(QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size())), 1)
            << "page " << p + 1;
    }
}

}  // namespace
