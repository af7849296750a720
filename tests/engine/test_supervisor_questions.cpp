// Questions to the supervisor: quoting into the box, expansion at sending, the request.
#include "engine_harness.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "engine/quote_rules.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// The passage has to be longer than the ends a token keeps, or it would not be shortened. Its
// first six characters, 我总觉得自己, and its last six, 别人都比我强, are what remains; the seven between them
// are left out.
const QString kPassage = QStringLiteral("我总觉得自己做什么都不够好别人都比我强");   // 19 code points

TEST(QuoteSelectedText, LayoutInTheBoxAndTheMap) {
    struct Case {
        const char* name;
        QString box;
        QString expected;
    };
    const QString token = QStringLiteral("“我总觉得自己……别人都比我强”");
    // The token begins on a line of its own: a line feed is added before it only if the box has
    // text that does not end in one. Two line feeds follow, so that the trainee types on below the
    // quote.
    const std::vector<Case> cases = {
        {"empty box starts with the token", QString(), token + QStringLiteral("\n\n")},
        {"text without a final line feed", QStringLiteral("请看这句"), QStringLiteral("请看这句\n") + token + QStringLiteral("\n\n")},
        {"text with a final line feed", QStringLiteral("请看这句\n"), QStringLiteral("请看这句\n") + token + QStringLiteral("\n\n")},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start(false);
        h.view.supervisor_entry = c.box;
        // The white space around the selection must reach neither the token nor the map. With it,
        // the six characters kept at each end would be partly blanks.
        h.view.selection = QStringLiteral("\n  ") + kPassage + QStringLiteral("  \n");
        h.app->quote_selected_text();
        EXPECT_EQ(h.view.supervisor_entry, c.expected) << c.name;
        // The box shows the shortened token while the map keeps the full passage under it. Sending
        // depends on this entry to put the passage back.
        EXPECT_EQ(h.app->quote_map().value(token), kPassage) << c.name;
        EXPECT_TRUE(h.view.calls.contains(QStringLiteral("clear_supervisor_placeholder"))) << c.name;
    }
}

TEST(QuoteSelectedText, NothingSelectedFlashesTheHint) {
    EngineHarness h;
    h.start(false);
    h.view.selection = QStringLiteral("  \n ");
    h.view.clear_log();
    h.app->quote_selected_text();
    // The whole call list is compared, so the hint must be the only thing that happens: a
    // selection of mere white space touches neither the box nor the placeholder.
    EXPECT_EQ(h.view.calls, QStringList{QStringLiteral("flash_hint|请先在聊天区或建议区划选要引用的文字|4000")});
    EXPECT_TRUE(h.app->quote_map().isEmpty());
}

TEST(SupervisorSend, ExpandsQuotesShowsTheQuestionAndSendsThePrompt) {
    EngineHarness h;
    h.start();
    h.app->set_therapy(QStringLiteral("人本主义"));
    h.server.reply_content(QStringLiteral("可以先反映情感。"));
    h.view.supervisor_entry = QStringLiteral("这句话怎么回应？");
    h.view.selection = kPassage;
    h.app->quote_selected_text();
    // The text is added after the two line feeds that the quote left, which is why the expanded
    // question has a blank line between the passage and this sentence.
    h.view.supervisor_entry += QStringLiteral("我该共情还是提问？");
    h.view.clear_log();
    h.app->supervisor_send();

    const QString question = QStringLiteral("这句话怎么回应？\n") + kPassage + QStringLiteral("\n\n我该共情还是提问？");
    ASSERT_GE(h.view.cards.size(), 1u);
    EXPECT_EQ(h.view.cards[0].speaker, QStringLiteral("我"));
    EXPECT_EQ(h.view.cards[0].text, question);
    EXPECT_TRUE(h.view.supervisor_entry.isEmpty());
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("hide_quote_delete_button")));
    // The box is empty after sending, so no token is left that could need its entry. The passages
    // went into the question before the map was emptied.
    EXPECT_TRUE(h.app->quote_map().isEmpty());

    h.settle();
    const Json sent = h.server.last_request_json()["messages"];
    ASSERT_EQ(sent.size(), 2u);
    // The chosen approach is filled in twice, once for the supervisor's title and once for the
    // theory to argue from.
    EXPECT_EQ(sent[0], (Json{{"role", "system"}, {"content", "你是资深人本主义督导师，擅长从人本主义理论视角分析咨询对话。"}}));
    EXPECT_EQ(sent[1]["role"], "user");
    // No exchange has taken place, so the part for the conversation record is empty and only its
    // line feeds remain. The question carries the full passage here too and not the token seen in
    // the box.
    EXPECT_EQ(to_qstring(sent[1]["content"].get<std::string>()),
              QStringLiteral("对话记录：\n\n\n督导师问题：") + question + QStringLiteral("\n请给出专业回答。"));
    ASSERT_EQ(h.view.cards.size(), 2u);
    EXPECT_EQ(h.view.cards[1].speaker, QStringLiteral("督导师"));
    EXPECT_EQ(h.view.cards[1].text, QStringLiteral("可以先反映情感。"));
}

TEST(SupervisorSend, TwoQuotesWithTheSameTokenTheEarlierKeepsItsToken) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("好"));
    const QString first = QStringLiteral("我总觉得自己第一次说的话都不够好别人都比我强");
    h.view.selection = first;
    h.app->quote_selected_text();
    // Built from the same six characters at both ends with another middle, so both passages
    // shorten to one token although they differ.
    h.view.selection = kPassage.left(6) + QStringLiteral("第二次") + kPassage.right(6);   // same ends
    h.app->quote_selected_text();
    ASSERT_EQ(h.view.quote_ranges.size(), 2u);
    const QString token = quote_token(first);
    ASSERT_EQ(quote_token(h.view.selection), token);
    h.app->supervisor_send();
    // One token can lead to one passage only. The later quote is expanded and the earlier keeps
    // its token, instead of both showing the later passage; the line feeds at the end are trimmed
    // away.
    EXPECT_EQ(h.view.cards[0].text, token + QStringLiteral("\n\n") + h.view.selection);
}

TEST(SupervisorSend, NothingHappensWithoutAClientOrWithABlankBox) {
    // Each round has one reason to do nothing: without a key the box holds a real question, with a
    // key it holds white space alone. In both the box keeps its text, so nothing typed is lost.
    for (const bool key : {false, true}) {
        EngineHarness h;
        h.start(key);
        h.view.supervisor_entry = key ? QStringLiteral(" \n ") : QStringLiteral("问题");
        h.view.clear_log();
        h.app->supervisor_send();
        h.settle();
        EXPECT_TRUE(h.view.cards.empty());
        EXPECT_FALSE(h.view.supervisor_entry.isEmpty());
        EXPECT_TRUE(h.server.chat_requests().empty());
    }
}

TEST(SupervisorSend, AFailedRequestIsLoggedAndShownAsASystemCard) {
    EngineHarness h;
    h.start();
    // Three failing replies are queued so that repeated attempts at the same request meet a
    // failure as well, and not some other reply.
    for (int i = 0; i < 3; ++i) h.server.reply_status(500, "oops");
    h.view.supervisor_entry = QStringLiteral("怎么办");
    LogCapture log;
    h.app->supervisor_send();
    EXPECT_TRUE(h.view.question_pending);   // waiting while the request is out
    h.settle();
    ASSERT_EQ(h.view.cards.size(), 2u);   // the question, then the failure
    EXPECT_EQ(h.view.cards[1].speaker, QStringLiteral("系统"));
    EXPECT_TRUE(h.view.cards[1].text.startsWith(QStringLiteral("提问失败: "))) << h.view.cards[1].text.toStdString();
    // The card has to say more than its fixed opening, so the cause of the failure must follow it.
    EXPECT_GT(h.view.cards[1].text.size(), QStringLiteral("提问失败: ").size());
    EXPECT_FALSE(h.view.cards[1].text.contains(QStringLiteral("sk-test-secret")));
    EXPECT_FALSE(h.view.question_pending);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("督导师API错误: "))) << errors.last().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("sk-test-secret")));
}

TEST(SupervisorSend, TheWaitingStateLastsUntilTheLastAnswer) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("第一个回答"));
    h.server.reply_content(QStringLiteral("第二个回答"));
    for (const char* q : {"第一问", "第二问"}) {
        h.view.supervisor_entry = QString::fromUtf8(q);
        h.app->supervisor_send();
    }
    // The second question is sent while the first is still out, so the waiting state is switched
    // on once and not again.
    EXPECT_EQ(h.view.calls_named(QStringLiteral("set_question_pending")), std::vector<QStringList>{{QStringLiteral("on")}});
    // Finishing one of two questions must not end the waiting state; it ends when none is left. A
    // plain on/off flag cleared by each answer would fail at this point.
    ASSERT_TRUE(h.pool.run_one());
    h.scheduler.run_posted();
    EXPECT_TRUE(h.view.question_pending);
    h.settle();
    EXPECT_FALSE(h.view.question_pending);
    ASSERT_EQ(h.view.cards.size(), 4u);
    // Cards 0 and 1 are the questions, shown at sending, so the answers start at 2 and come in the
    // order asked.
    EXPECT_EQ(h.view.cards[2].text, QStringLiteral("第一个回答"));
    EXPECT_EQ(h.view.cards[3].text, QStringLiteral("第二个回答"));
}

TEST(QuoteMap, AResetLeavesTheBoxAndTheMap) {
    EngineHarness h;
    h.start(false);
    h.view.selection = kPassage;
    h.app->quote_selected_text();
    h.app->reset_conversation();
    // The quoted text is still in the supervisor box after a reset, so its entry has to survive or
    // the token could no longer be expanded. An entry goes when its quote is forgotten by token.
    EXPECT_EQ(h.app->quote_map().size(), 1);
    h.app->forget_quote(quote_token(kPassage));
    EXPECT_TRUE(h.app->quote_map().isEmpty());
}

}  // namespace
}  // namespace tessomir::test
