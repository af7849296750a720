// SPDX-License-Identifier: GPL-3.0-or-later
// Questions to the supervisor: quoting into the box, expansion at sending, the request.
#include "engine_harness.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "engine/quote_rules.h"
#include "engine/supervisor_context.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// These tests follow a question from the supervisor box to the answer card. Quoting puts a short
// token in the box and keeps the full passage in a map under that token. Sending swaps tokens for
// passages, shows the question as a card, empties the box and the map, and queues a request whose
// prompt holds the recent conversation and the question. The answer or the failure arrives as a
// second card once the pool and the scheduler have run. Most checks compare whole strings, so the
// line feeds in the layout matter.
const QString kPassage = QStringLiteral("我总觉得自己做什么都不够好别人都比我强");   // 19 code points

TEST(QuoteSelectedText, LayoutInTheBoxAndTheMap) {
    struct Case {
        const char* name;
        QString box;
        QString expected;
    };
    // The token keeps the first six and the last six characters of the passage and puts an
    // ellipsis for the seven between.
    const QString token = QStringLiteral("“我总觉得自己……别人都比我强”");
    const std::vector<Case> cases = {
        {"empty box starts with the token", QString(), token + QStringLiteral("\n\n")},
        {"text without a final line feed", QStringLiteral("请看这句"), QStringLiteral("请看这句\n") + token + QStringLiteral("\n\n")},
        {"text with a final line feed", QStringLiteral("请看这句\n"), QStringLiteral("请看这句\n") + token + QStringLiteral("\n\n")},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start(false);
        h.view.supervisor_entry = c.box;
        // The blanks and line feeds around the passage must be trimmed, or they would show up in
        // the token and in the map's value.
        h.view.selection = QStringLiteral("\n  ") + kPassage + QStringLiteral("  \n");
        h.app->quote_selected_text();
        EXPECT_EQ(h.view.supervisor_entry, c.expected) << c.name;
        EXPECT_EQ(h.app->quote_map().value(token), kPassage) << c.name;
        EXPECT_TRUE(h.view.calls.contains(QStringLiteral("clear_supervisor_placeholder"))) << c.name;
    }
}

// A selection of blanks counts as no selection. The log is emptied first so that the hint can be
// checked as the only call made.
TEST(QuoteSelectedText, NothingSelectedFlashesTheHint) {
    EngineHarness h;
    h.start(false);
    h.view.selection = QStringLiteral("  \n ");
    h.view.clear_log();
    h.app->quote_selected_text();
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
    // Quoting left the box ending in a blank line, so this text starts a paragraph of its own
    // after the token.
    h.view.supervisor_entry += QStringLiteral("我该共情还是提问？");
    h.view.clear_log();
    h.app->supervisor_send();

    const QString question = QStringLiteral("这句话怎么回应？\n") + kPassage + QStringLiteral("\n\n我该共情还是提问？");
    ASSERT_GE(h.view.cards.size(), 1u);
    EXPECT_EQ(h.view.cards[0].speaker, QStringLiteral("我"));
    EXPECT_EQ(h.view.cards[0].text, question);
    // The box, the delete button and the map are cleared at sending, before the request has run.
    // The quotes have already been expanded, so the job no longer needs them.
    EXPECT_TRUE(h.view.supervisor_entry.isEmpty());
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("hide_quote_delete_button")));
    EXPECT_TRUE(h.app->quote_map().isEmpty());

    h.settle();
    const Json sent = h.server.last_request_json()["messages"];
    ASSERT_EQ(sent.size(), 2u);
    // The chosen therapy's name goes into the system message twice, as the supervisor's school and
    // as the point of view.
    EXPECT_EQ(sent[0], (Json{{"role", "system"}, {"content", "你是资深人本主义督导师，擅长从人本主义理论视角分析咨询对话。"}}));
    EXPECT_EQ(sent[1]["role"], "user");
    EXPECT_EQ(to_qstring(sent[1]["content"].get<std::string>()),
              QStringLiteral("对话记录：\n\n\n督导师问题：") + question + QStringLiteral("\n请给出专业回答。"));
    ASSERT_EQ(h.view.cards.size(), 2u);
    EXPECT_EQ(h.view.cards[1].speaker, QStringLiteral("督导师"));
    EXPECT_EQ(h.view.cards[1].text, QStringLiteral("可以先反映情感。"));
}

// What the supervisor is asked about: the session so far, under "对话记录：".
QString sent_question_prompt(EngineHarness& h, const QString& question) {
    h.server.reply_content(QStringLiteral("好"));
    h.view.supervisor_entry = question;
    h.app->supervisor_send();
    h.settle();
    return to_qstring(h.server.last_request_json()["messages"][1]["content"].get<std::string>());
}

TEST(SupervisorSend, TheQuestionCarriesTheConversationInBothRoles) {
    EngineHarness h;
    h.start();
    h.send(QStringLiteral("我最近工作压力很大"), QStringLiteral("能具体说说吗？"));
    h.app->quote_selected_text();   // nothing selected: no line of its own
    EXPECT_EQ(sent_question_prompt(h, QStringLiteral("这个回应好吗？")),
              QStringLiteral("对话记录：\n来访者：我最近工作压力很大\n咨询师：能具体说说吗？\n\n"
                             "督导师问题：这个回应好吗？\n请给出专业回答。"));

    // In the other role the labels swap: what the trainee types is now the counsellor's line.
    EngineHarness counsellor;
    counsellor.start();
    counsellor.app->set_role(QStringLiteral("咨询师"));
    ASSERT_EQ(counsellor.app->role(), QStringLiteral("咨询师"));
    // A line feed inside a message is kept, and the label stands only before the message's first
    // line.
    counsellor.send(QStringLiteral("你好，今天想聊什么？"), QStringLiteral("我睡不好。\n总是醒。"));
    EXPECT_EQ(sent_question_prompt(counsellor, QStringLiteral("下一步？")),
              QStringLiteral("对话记录：\n咨询师：你好，今天想聊什么？\n来访者：我睡不好。\n总是醒。\n\n"
                             "督导师问题：下一步？\n请给出专业回答。"));
}

TEST(SupervisorSend, ALongConversationCarriesItsMostRecentPart) {
    EngineHarness h;
    h.start();
    // Twelve exchanges of 600-code-point messages (emoji: two UTF-16 units each).
    const auto said = [](int i, const char* mark) {
        // Two digits, the mark, 597 filler characters and one emoji make 601 code points, or 605
        // with the label. Nine such lines take 5445 and a tenth would reach 6050, past the limit.
        return QString::number(i) + QString::fromUtf8(mark) + QString(597, QChar(0x5B57)) + QStringLiteral("😀");
    };
    for (int i = 10; i < 22; ++i) h.send(said(i, "问"), said(i, "答"));
    // Each line is 4 + 600 code points: nine fit in 6000, the newest last.
    QString expected = QStringLiteral("对话记录：\n（更早的对话已省略）\n");
    // k numbers the 24 messages from 0, even ones being the trainee's. The last nine start at k =
    // 15, the reply of exchange 17, so the cut may fall inside an exchange but never inside a
    // message.
    for (int k = 15; k < 24; ++k) {
        const int i = 10 + k / 2;
        expected += (k % 2 == 0 ? QStringLiteral("来访者：") + said(i, "问") : QStringLiteral("咨询师：") + said(i, "答")) +
                    QStringLiteral("\n");
    }
    expected += QStringLiteral("\n督导师问题：如何收尾？\n请给出专业回答。");
    EXPECT_EQ(sent_question_prompt(h, QStringLiteral("如何收尾？")), expected);
}

// The budget counts label and text: the three lines cost 7, 6 and 5, together 18. At 18 all fit,
// so line feeds cost nothing. At 17 the oldest is dropped whole, leaving 11, and the omission line
// is added without being charged. At 1 the newest still stays, though it costs 5.
TEST(SupervisorContext, BudgetKeepsWholeRecentMessages) {
    const auto entry = [](const char* role, const QString& content) {
        return ConversationMessage{QString::fromLatin1(role), content, Json(""), QStringLiteral("2026-03-01T10:00:00.000000")};
    };
    // The system prompt and the display-only messages, including the error in the middle, are left
    // out and do not count as omitted conversation.
    const std::vector<ConversationMessage> messages = {
        entry("system", QStringLiteral("提示")), entry("system_display", QStringLiteral("欢迎")),
        entry("user", QStringLiteral("一二三")), entry("system_display", QStringLiteral("错误: x")),
        entry("assistant", QStringLiteral("四五")), entry("user", QStringLiteral("六"))};
    const QString client = QStringLiteral("来访者");
    const struct { qsizetype budget; QStringList lines; } cases[] = {
        {100, {QStringLiteral("来访者：一二三"), QStringLiteral("咨询师：四五"), QStringLiteral("来访者：六")}},
        {18, {QStringLiteral("来访者：一二三"), QStringLiteral("咨询师：四五"), QStringLiteral("来访者：六")}},
        {17, {SUPERVISOR_CONTEXT_OMITTED, QStringLiteral("咨询师：四五"), QStringLiteral("来访者：六")}},
        {1, {SUPERVISOR_CONTEXT_OMITTED, QStringLiteral("来访者：六")}},   // the newest, however long
    };
    for (const auto& c : cases) {
        EXPECT_EQ(supervisor_context_lines(messages, client, c.budget), c.lines) << c.budget;
    }
    // With nothing but such messages the list is empty, without an omission line.
    EXPECT_EQ(supervisor_context_lines({messages[0], messages[1]}, client), QStringList{});
    EXPECT_EQ(supervisor_context_lines(messages, QStringLiteral("咨询师"), 100).first(), QStringLiteral("咨询师：一二三"));
}

// Both passages share their first and last six characters and so give the same token. The map has
// one place per token, which the later quote takes over. At sending only the later occurrence is
// expanded, and the earlier stays in the text as its token.
TEST(SupervisorSend, TwoQuotesWithTheSameTokenTheEarlierKeepsItsToken) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("好"));
    const QString first = QStringLiteral("我总觉得自己第一次说的话都不够好别人都比我强");
    h.view.selection = first;
    h.app->quote_selected_text();
    h.view.selection = kPassage.left(6) + QStringLiteral("第二次") + kPassage.right(6);   // same ends
    h.app->quote_selected_text();
    ASSERT_EQ(h.view.quote_ranges.size(), 2u);
    const QString token = quote_token(first);
    // Guards the test's premise: if the tokens differed, the expansion below would prove nothing
    // about the clash.
    ASSERT_EQ(quote_token(h.view.selection), token);
    h.app->supervisor_send();
    // The blank line that quoting leaves at the end of the box is trimmed from the question.
    EXPECT_EQ(h.view.cards[0].text, token + QStringLiteral("\n\n") + h.view.selection);
}

// The first pass has a question but no client, the second a client but only blanks. Either way the
// box keeps its text, so a typed question is not lost.
TEST(SupervisorSend, NothingHappensWithoutAClientOrWithABlankBox) {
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
    // A failed request is tried again and each attempt takes the next queued reply, so several
    // failures are needed before the error reaches the user.
    for (int i = 0; i < 3; ++i) h.server.reply_status(500, "oops");
    h.view.supervisor_entry = QStringLiteral("怎么办");
    LogCapture log;
    h.app->supervisor_send();
    EXPECT_TRUE(h.view.question_pending);   // waiting while the request is out
    h.settle();
    ASSERT_EQ(h.view.cards.size(), 2u);   // the question, then the failure
    EXPECT_EQ(h.view.cards[1].speaker, QStringLiteral("系统"));
    EXPECT_TRUE(h.view.cards[1].text.startsWith(QStringLiteral("提问失败: "))) << h.view.cards[1].text.toStdString();
    // The prefix alone would not do; some reason must follow it.
    EXPECT_GT(h.view.cards[1].text.size(), QStringLiteral("提问失败: ").size());
    EXPECT_FALSE(h.view.cards[1].text.contains(QStringLiteral("sk-test-secret")));
    EXPECT_FALSE(h.view.question_pending);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("督导师API错误: "))) << errors.last().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("sk-test-secret")));
}

// The waiting state belongs to all open questions together. Two sends switch it on once, and the
// first answer must not switch it off while the second request is still out.
TEST(SupervisorSend, TheWaitingStateLastsUntilTheLastAnswer) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("第一个回答"));
    h.server.reply_content(QStringLiteral("第二个回答"));
    for (const char* q : {"第一问", "第二问"}) {
        h.view.supervisor_entry = QString::fromUtf8(q);
        h.app->supervisor_send();
    }
    EXPECT_EQ(h.view.calls_named(QStringLiteral("set_question_pending")), std::vector<QStringList>{{QStringLiteral("on")}});
    ASSERT_TRUE(h.pool.run_one());
    h.scheduler.run_posted();
    EXPECT_TRUE(h.view.question_pending);
    h.settle();
    EXPECT_FALSE(h.view.question_pending);
    ASSERT_EQ(h.view.cards.size(), 4u);
    // Both question cards were shown at sending, so the answers come at 2 and 3, in the order
    // asked.
    EXPECT_EQ(h.view.cards[2].text, QStringLiteral("第一个回答"));
    EXPECT_EQ(h.view.cards[3].text, QStringLiteral("第二个回答"));
}

// The box may still hold a token after a reset, so its passage has to stay in the map. Here it
// goes only when the quote itself is forgotten.
TEST(QuoteMap, AResetLeavesTheBoxAndTheMap) {
    EngineHarness h;
    h.start(false);
    h.view.selection = kPassage;
    h.app->quote_selected_text();
    h.app->reset_conversation();
    EXPECT_EQ(h.app->quote_map().size(), 1);
    h.app->forget_quote(quote_token(kPassage));
    EXPECT_TRUE(h.app->quote_map().isEmpty());
}

}  // namespace
}  // namespace tessomir::test
