// SPDX-License-Identifier: GPL-3.0-or-later
// The supervisor pane: the exact plain text the record export reads back, the card tags,
// de-duplication by fingerprint, clearing, and the card kinds of supervision and questions.
#include "ui/card_rules.h"
#include "ui/supervisor_view.h"

#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

// Drives a SupervisorView under a fixed clock and compares its plain text, tag ranges and
// fingerprints with exact expected values. card() builds the text one card should have, while
// bodies() collects what the view tagged as body, so layout and content can be checked apart.
// Cards go in through append_suggestion and the helpers for questions, answers, suggestions and
// failures, and a text whose fingerprint is already known is refused. The streaming test grows a
// card in pieces, replaces it with the final one and compares the result with a view filled
// directly.
const QString BAR = QStringLiteral(" \u258C ");
const QString BULB = QStringLiteral("\U0001F4A1 建议：");

class SupervisorTest : public ::testing::Test {
protected:
    // The clock must stay in step with the 09:08:07 written out in card(), or the exact text
    // comparisons fail. The small size lets a few dozen cards overflow the view, which the
    // scrolling test needs.
    void SetUp() override {
        view.resize(300, 300);
        view.set_clock([] { return QDateTime(QDate(2026, 5, 1), QTime(9, 8, 7)); });
        view.show();
    }

    // The two-space indent stands before the first line of the text only; later lines of a body
    // start without it. The pads of two line feeds belong to the card itself, so the expected text
    // of several cards is plain concatenation.
    static QString card(const QString& label, const QString& text) {
        return QStringLiteral("\n\n") + BAR + QStringLiteral("09:08:07  ") + label + QStringLiteral("\n  ") + text +
               QStringLiteral("\n\n");
    }

    // Each entry keeps the two-space indent, because the sv_body range starts before it; expected
    // lists must include it.
    QStringList bodies() const {
        QStringList out;
        for (const TagRange& r : view.tag_ranges(QStringLiteral("sv_body"))) {
            out << view.text_range(r.start, r.end);
        }
        return out;
    }

    SupervisorView view;
};

TEST_F(SupervisorTest, OneSupervisorCardInAnEmptyViewIsExactlyThisText) {
    EXPECT_TRUE(view.append_suggestion(QStringLiteral("督导师"), QStringLiteral("多用开放式提问")));
    EXPECT_EQ(view.plain_text(), card(QStringLiteral("督导师"), QStringLiteral("多用开放式提问")));
    // sv_card covers the top pad to the bottom pad, lowest of all tags.
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_card")), (QList<TagRange>{{1, view.end_position() - 1}}));
    EXPECT_EQ(view.tag_names().first(), QStringLiteral("sv_card"));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_bar_sv")).size(), 1);
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("sv_bar_me")).isEmpty());
}

TEST_F(SupervisorTest, ConsecutiveCardsAreSeparatedByFourLineFeeds) {
    view.add_question_card(QStringLiteral("这个技术叫什么？"));
    view.add_answer_card(QStringLiteral("这是共情。\n第二行"));
    EXPECT_EQ(view.plain_text(), card(QStringLiteral("我"), QStringLiteral("这个技术叫什么？")) +
                                     card(QStringLiteral("督导师"), QStringLiteral("这是共情。\n第二行")));
    // The four line feeds are the two that close the question card plus the two that open the
    // answer card.
    EXPECT_TRUE(view.plain_text().contains(QStringLiteral("？\n\n\n\n") + BAR));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_role_me")).size(), 1);
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_role_sv")).size(), 1);
    // Every line of a body is indented by the body's margin.
    const int second = view.plain_text().indexOf(QStringLiteral("第二行"));
    // An index into the plain text serves as a document position here. That works because the two
    // count characters alike; the second line is a block of its own and needs its own margin.
    EXPECT_EQ(view.document()->findBlock(second).blockFormat().leftMargin(), 18);
}

TEST_F(SupervisorTest, DuplicatesAreDroppedWhateverTheSpeaker) {
    struct Step {
        QString speaker;
        QString text;
        bool shown;
    };
    // The rows run in order on one view, so each result depends on the rows before it. The first
    // row leaves the fingerprint of 多倾听 without its prefix, which is what the next three rows run
    // into; moving a row can change its expected value.
    const Step steps[] = {
        {QStringLiteral("督导师"), BULB + QStringLiteral("多倾听"), true},
        {QStringLiteral("督导师"), QStringLiteral("多倾听"), false},  // same without the prefix
        {QStringLiteral("我"), QStringLiteral("多倾听"), false},  // another speaker, same text
        {QStringLiteral("督导师"), QStringLiteral("\U0001F4A1 改进建议：多倾听"), false},
        {QStringLiteral("督导师"), QStringLiteral("先共情\n再提问"), true},
        {QStringLiteral("我"), QStringLiteral("  先共情 再提问 "), false},  // blanks for line breaks, padding
        {QStringLiteral("系统"), QStringLiteral("系统通知"), false},  // system notices never show
        {QStringLiteral("系统"), QStringLiteral("新文本"), false},
        {QStringLiteral("督导师"), QStringLiteral("新文本"), true},  // ...and leave no fingerprint
        {QStringLiteral("其他人"), QStringLiteral("别的"), true},
        {QStringLiteral("督导师"), QStringLiteral(""), true},  // an empty card, once
        {QStringLiteral("我"), QStringLiteral(""), false},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(view.append_suggestion(s.speaker, s.text), s.shown)
            << s.speaker.toStdString() << ": " << s.text.toStdString();
    }
    // Normalizing affects only the comparison: the shown bodies keep their prefix and line break.
    // The empty card consists of the indent alone.
    EXPECT_EQ(bodies(), (QStringList{QStringLiteral("  ") + BULB + QStringLiteral("多倾听"), QStringLiteral("  先共情\n再提问"),
                                     QStringLiteral("  新文本"), QStringLiteral("  别的"), QStringLiteral("  ")}));
    // Any speaker other than "我" is labelled and accented as the supervisor.
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_role_sv")).size(), 5);
    EXPECT_TRUE(view.tag_ranges(QStringLiteral("sv_role_me")).isEmpty());
    EXPECT_FALSE(view.fingerprints().contains(QStringLiteral("系统通知")));
}

TEST_F(SupervisorTest, ClearingEmptiesTheViewAndForgetsFingerprints) {
    view.add_suggestion_card(QStringLiteral("多倾听"));
    view.clear_supervisor();
    EXPECT_EQ(view.plain_text(), QStringLiteral(""));
    EXPECT_TRUE(view.fingerprints().isEmpty());
    // Would be refused as a duplicate if the fingerprint had outlived the clearing. The exact text
    // below also shows that no line feeds of the old card remain.
    EXPECT_TRUE(view.add_suggestion_card(QStringLiteral("多倾听")));
    EXPECT_EQ(view.plain_text(), card(QStringLiteral("督导师"), BULB + QStringLiteral("多倾听")));
}

TEST_F(SupervisorTest, CardKindsOfSupervision) {
    // The longer prefix and the blank after it are removed and the standard one is put in front,
    // so the body reads 建议：放慢节奏 after the bulb instead of carrying two prefixes.
    EXPECT_TRUE(view.add_suggestion_card(QStringLiteral("\U0001F4A1 改进建议： 放慢节奏")));
    // Differs from append_suggestion, which accepts an empty text once.
    EXPECT_FALSE(view.add_suggestion_card(QStringLiteral("")));  // no suggestion, no card
    EXPECT_TRUE(view.add_failure_card(QStringLiteral("网络超时")));
    // Failure cards go through the same duplicate check, so a repeated identical error adds no
    // second card.
    EXPECT_FALSE(view.add_failure_card(QStringLiteral("网络超时")));
    EXPECT_EQ(bodies(), (QStringList{QStringLiteral("  ") + BULB + QStringLiteral("放慢节奏"),
                                     QStringLiteral("  ") + BULB + QStringLiteral("分析请求失败: 网络超时")}));
    EXPECT_EQ(view.tag_ranges(QStringLiteral("sv_bar_sv")).size(), 2);
}

TEST_F(SupervisorTest, FontSizeReachesExistingCardsAtTheNextAppend) {
    view.add_answer_card(QStringLiteral("第一张"));
    view.set_font_size(20);
    auto size_of_first_body = [&] {
        QTextCursor cursor(view.document());
        // charFormat() reports the character before the cursor, so start + 1 reads the first
        // character of the body itself. The range is looked up on each call, since an append may
        // change the document.
        cursor.setPosition(view.tag_ranges(QStringLiteral("sv_body")).first().start + 1);
        return cursor.charFormat().property(QTextFormat::FontPixelSize).toInt();
    };
    // Still the old size: set_font_size alone leaves existing text as it is, and the next append
    // brings it up to 20.
    EXPECT_EQ(size_of_first_body(), 14);
    view.add_answer_card(QStringLiteral("第二张"));
    EXPECT_EQ(size_of_first_body(), 20);
}

TEST_F(SupervisorTest, AppendingScrollsToTheEnd) {
    for (int i = 0; i < 30; ++i) view.add_answer_card(QStringLiteral("回答 %1").arg(i));
    QScrollBar* bar = view.verticalScrollBar();
    // Without an overflow the next check would compare 0 with 0 and prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(SupervisorTest, AStreamedAnswerGrowsLastAndEndsAsItsCard) {
    view.append_suggestion(QStringLiteral("我"), QStringLiteral("怎么回应？"));
    view.start_streaming_card(QStringLiteral("督导师"));
    view.grow_card(QStringLiteral("先共情，"));
    // A suggestion that arrives meanwhile goes before the growing card.
    view.add_suggestion_card(QStringLiteral("多停顿"));
    view.grow_card(QStringLiteral("再提问。"));
    EXPECT_EQ(view.plain_text(), card(QStringLiteral("我"), QStringLiteral("怎么回应？")) +
                                     card(QStringLiteral("督导师"), QStringLiteral("💡 建议：多停顿")) +
                                     card(QStringLiteral("督导师"), QStringLiteral("先共情，再提问。")));
    // The growing card has to go before the final text is appended, or the answer would stand
    // there twice. The append must then succeed, so the streamed text must not have left a
    // fingerprint that makes its own final card a duplicate.
    EXPECT_TRUE(view.remove_growing_card());
    view.append_suggestion(QStringLiteral("督导师"), QStringLiteral("先共情，再提问。"));

    // Needs the same fixed clock, because the time is part of the compared text. Comparing tag
    // ranges as well catches a card that reads the same but is styled differently or at other
    // positions.
    SupervisorView direct;
    direct.set_clock([] { return QDateTime(QDate(2026, 5, 1), QTime(9, 8, 7)); });
    direct.append_suggestion(QStringLiteral("我"), QStringLiteral("怎么回应？"));
    direct.add_suggestion_card(QStringLiteral("多停顿"));
    direct.append_suggestion(QStringLiteral("督导师"), QStringLiteral("先共情，再提问。"));
    EXPECT_EQ(view.plain_text(), direct.plain_text());
    for (const QString& tag : direct.tag_names()) EXPECT_EQ(view.tag_ranges(tag), direct.tag_ranges(tag));
}

}  // namespace
}  // namespace tessomir::ui
