// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the fresh conversation, add_message and the send-and-reply exchange.
#include "engine_harness.h"

#include "core/json.h"
#include "core/qt_strings.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Drives the engine through start-up, fresh conversations, typed and spoken messages, random
// backgrounds and speech jobs, using the harness's fake view, chat server, pool and scheduler. A
// send locks the input and queues a job; the reply arrives when settle() runs it. The tests then
// compare the transcript in messages(), the records of the current round, the conversation log and
// the request body the server received. These hold different subsets: display lines, for example,
// stay out of requests and rounds.
const QString kUser = QStringLiteral("user");
const QString kAssistant = QStringLiteral("assistant");

Json request_messages(const FakeChatServer& server) { return server.last_request_json()["messages"]; }

TEST(Startup, OpensAFreshClientConversationAndAsksForTheKeyLater) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("甲")));
    h.add_profile(profile_named(QStringLiteral("乙")));
    h.start(false);
    CounselingApp& app = *h.app;

    EXPECT_EQ(app.role(), QStringLiteral("来访者"));
    EXPECT_EQ(app.therapy_approach(), QStringLiteral("认知行为"));
    ASSERT_TRUE(app.current_client());
    EXPECT_EQ(app.current_client()->name, QStringLiteral("甲"));
    EXPECT_EQ(app.all_therapies().first(), QStringLiteral("精神分析"));
    EXPECT_EQ(h.roles(), (QStringList{QStringLiteral("system"), QStringLiteral("system_display")}));
    EXPECT_EQ(app.messages()[1].content, app.build_welcome_message());
    // A transcript entry without analysis holds an empty string, not null. The round's records use
    // null instead, as the exchange test below shows.
    EXPECT_EQ(app.messages()[0].analysis, Json(""));
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00"));
    // The window exists before the first conversation is drawn into it.
    EXPECT_EQ(h.view.calls.indexOf(QStringLiteral("create_widgets")), 0);
    // indexOf gives -1 for a call that was never made, so a result above 0 proves both that the
    // redraw happened and that it came after create_widgets at 0.
    EXPECT_GT(h.view.calls.indexOf(QStringLiteral("refresh_display|end")), 0);
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("clear_supervisor")));

    const auto log = h.log_records();
    // One record for two opening entries: the welcome line is logged, the system prompt is not.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["role"], "系统");
    EXPECT_EQ(log[0]["content"], to_std(app.messages()[1].content));
    EXPECT_EQ(log[0]["user_role"], "来访者");

    // Pins the delay at 100 ms: at 99 no dialog has been asked for, and one more millisecond
    // brings exactly one.
    h.scheduler.advance(99);
    EXPECT_EQ(h.view.count(QStringLiteral("show_api_dialog")), 0);
    h.scheduler.advance(1);
    EXPECT_EQ(h.view.count(QStringLiteral("show_api_dialog")), 1);
}

TEST(Startup, WithAKeyNoDialog) {
    EngineHarness h;
    h.start(true);
    EXPECT_TRUE(h.app->ai_service());
    EXPECT_FALSE(h.app->current_client());
    h.scheduler.advance(1000);
    EXPECT_EQ(h.view.count(QStringLiteral("show_api_dialog")), 0);
}

TEST(SendFlow, ExchangeRecordsLogsAndUnlocks) {
    EngineHarness h;
    h.start();
    CounselingApp& app = *h.app;
    h.server.reply_content(QStringLiteral("能多说说吗？"));
    h.view.input = QStringLiteral("  我最近睡不好  ");
    app.send_message();

    // Waiting: the message is in, the input locked, the hint shown, the request not answered yet.
    EXPECT_TRUE(app.is_processing());
    EXPECT_TRUE(h.view.input_locked);
    EXPECT_EQ(h.view.hint, QStringLiteral("对方正在输入…"));
    EXPECT_TRUE(h.view.input.isEmpty());
    EXPECT_TRUE(app.timer_running());
    h.view.input = QStringLiteral("第二条");
    app.send_message();   // ignored while a reply is pending
    EXPECT_EQ(h.view.input, QStringLiteral("第二条"));
    h.settle();

    EXPECT_FALSE(app.is_processing());
    EXPECT_FALSE(h.view.input_locked);
    EXPECT_TRUE(h.view.hint.isEmpty());
    EXPECT_EQ(h.roles(), (QStringList{QStringLiteral("system"), QStringLiteral("system_display"), kUser, kAssistant}));
    // The surrounding spaces typed into the box are gone from the transcript, and likewise from
    // the request below.
    EXPECT_EQ(app.messages()[2].content, QStringLiteral("我最近睡不好"));
    EXPECT_EQ(app.messages()[3].content, QStringLiteral("能多说说吗？"));

    const Json sent = request_messages(h.server);
    // System prompt and user message. The welcome line, a system_display entry, is left out of
    // what the model sees.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["role"], "system");
    EXPECT_EQ(sent[0]["content"], to_std(app.messages()[0].content));
    EXPECT_EQ(sent[1], (Json{{"role", "user"}, {"content", "我最近睡不好"}}));

    ASSERT_EQ(app.current_session_messages().size(), 2u);
    EXPECT_EQ(app.current_session_messages()[0]["speaker"], "来访者");
    EXPECT_EQ(app.current_session_messages()[1]["speaker"], "咨询师");
    // Record and transcript must carry the same timestamp, so the two entries can be matched;
    // taking the time twice could give different values.
    EXPECT_EQ(app.current_session_messages()[1]["timestamp"], to_std(app.messages()[3].timestamp));
    EXPECT_TRUE(app.current_session_messages()[1]["analysis"].is_null());

    const auto log = h.log_records();
    // Welcome, user message and reply, in that order.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1]["role"], "user");
    EXPECT_EQ(log[2]["role"], "assistant");
    EXPECT_EQ(log[2]["analysis"], "");
    EXPECT_EQ(log[2]["therapy"], "认知行为");
}

TEST(SendFlow, EachNewCardCarriesItsMessagesIndex) {
    EngineHarness h;
    h.start();
    h.send(QStringLiteral("你好"), QStringLiteral("你好，请坐"));
    h.app->add_message(QStringLiteral("system_display"), QStringLiteral("提示"));
    // The system prompt and the welcome line take 0 and 1, so the user message, the reply and the
    // added line get 2, 3 and 4. A card with a wrong index would stand for another message.
    EXPECT_EQ(h.view.inserted_indices, (std::vector<int>{2, 3, 4}));
    ASSERT_EQ(h.app->messages().size(), 5u);
    EXPECT_EQ(h.app->messages()[4].content, QStringLiteral("提示"));

    // A replaced conversation counts from its own start again.
    h.view.inserted_indices.clear();
    h.view.answer({false, true});   // not saved, discarded
    ASSERT_TRUE(h.app->reset_conversation());
    h.app->add_message(QStringLiteral("user"), QStringLiteral("重新开始"));
    EXPECT_EQ(h.view.inserted_indices, std::vector<int>{2});
}

TEST(SendFlow, NothingHappensForBlankTextAndNoClientShowsTheErrorLine) {
    struct Case {
        const char* name;
        bool key;
        QString text;
        QStringList roles_after;
        QString input_after;
    };
    const QStringList opening = {QStringLiteral("system"), QStringLiteral("system_display")};
    const std::vector<Case> cases = {
        {"empty", true, QString(), opening, QString()},
        {"white space only", true, QStringLiteral(" \n\t "), opening, QStringLiteral(" \n\t ")},
        {"no chat client", false, QStringLiteral("你好"), opening + QStringList{QStringLiteral("system_display")},
         QStringLiteral("你好")},
    };
    // A new harness for each case, so neither a left-over message nor a pending job carries over.
    for (const auto& c : cases) {
        EngineHarness h;
        h.start(c.key);
        h.view.input = c.text;
        h.app->send_message();
        h.settle();
        EXPECT_EQ(h.roles(), c.roles_after) << c.name;
        // The box must keep its text when nothing was sent: with no chat client the trainee can
        // set a key and send the same words again.
        EXPECT_EQ(h.view.input, c.input_after) << c.name;
        EXPECT_FALSE(h.app->timer_running()) << c.name;
        EXPECT_TRUE(h.app->current_session_messages().empty()) << c.name;
        EXPECT_TRUE(h.server.chat_requests().empty()) << c.name;
        EXPECT_FALSE(h.app->is_processing()) << c.name;
    }
    EngineHarness h;
    h.start(false);
    h.view.input = QStringLiteral("你好");
    h.app->send_message();
    // The table above compares roles alone, so the wording of the error line is checked separately
    // here.
    EXPECT_EQ(h.app->messages().back().content, QStringLiteral("错误：请先设置 API Key（点击⚙ 设置）。"));
}

TEST(SendFlow, AFailedRequestLeavesTheMessageAndTheNextRequestCarriesBoth) {
    EngineHarness h;
    h.start();
    // Three refusals are queued so that a retry of the first message meets the same status as the
    // first attempt, and the send ends in the error line.
    for (int i = 0; i < 3; ++i) h.server.reply_status(429, "{}");
    h.send(QStringLiteral("第一句"));

    EXPECT_EQ(h.app->messages().back().role, QStringLiteral("system_display"));
    EXPECT_EQ(h.app->messages().back().content, QStringLiteral("错误: API请求错误: 请求过于频繁，请稍后再试（Rate limited）"));
    EXPECT_FALSE(h.app->is_processing());
    EXPECT_FALSE(h.view.input_locked);
    // The error line is never recorded for the round.
    EXPECT_EQ(h.app->current_session_messages().size(), 1u);

    h.send(QStringLiteral("第二句"), QStringLiteral("嗯"));
    const Json sent = request_messages(h.server);
    // System prompt and two user messages in a row. The error line between them is not sent, and
    // no assistant entry is made up to fill the gap.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], (Json{{"role", "user"}, {"content", "第一句"}}));
    EXPECT_EQ(sent[2], (Json{{"role", "user"}, {"content", "第二句"}}));
    // No secret in anything shown.
    for (const auto& m : h.app->messages()) EXPECT_FALSE(m.content.contains(QStringLiteral("sk-test-secret")));
}

TEST(SendFlow, ARoundIsRecordedInCounsellorRoleOnlyWithACurrentClient) {
    {
        EngineHarness h;
        h.start();
        h.app->set_role(QStringLiteral("咨询师"));
        // With no stored profile, changing to the counsellor role draws a background instead of
        // using a client.
        ASSERT_TRUE(h.app->client_background());
        h.send(QStringLiteral("你好，今天想聊什么？"), QStringLiteral("我很累"));
        // The exchange did take place, with two opening entries and two messages, so the empty
        // round below is due to the missing client and not to a failed send.
        EXPECT_EQ(h.app->messages().size(), 4u);
        EXPECT_TRUE(h.app->current_session_messages().empty());
    }
    {
        EngineHarness h;
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start();
        h.app->set_role(QStringLiteral("咨询师"));
        // Pointer equality: the conversation uses the same record as the selection, not a copy
        // with the same name.
        ASSERT_EQ(h.app->current_client_used(), h.app->current_client());
        h.send(QStringLiteral("你好"), QStringLiteral("我很累"));
        ASSERT_EQ(h.app->current_session_messages().size(), 2u);
        // The speakers are swapped compared with the client role: the trainee's own message now
        // belongs to 咨询师 and the AI's reply to 来访者.
        EXPECT_EQ(h.app->current_session_messages()[0]["speaker"], "咨询师");
        EXPECT_EQ(h.app->current_session_messages()[1]["speaker"], "来访者");
        EXPECT_EQ(h.app->current_session_messages()[1]["content"], "我很累");
    }
}

TEST(RandomBackground, DrawnFieldsReachTheWelcomeAndTheVoice) {
    EngineHarness h;
    h.start();
    // Must be set before set_role(), which takes the draws in the order gender, age, problem.
    h.draws = {1, 44, 3};   // "女性", 44, the fourth problem
    h.app->set_role(QStringLiteral("咨询师"));
    ASSERT_TRUE(h.app->client_background());
    EXPECT_EQ(h.app->client_background()->gender, QStringLiteral("女性"));
    EXPECT_EQ(h.app->client_background()->age, 44);
    EXPECT_EQ(h.app->ai_client_voice(), 4197);
    EXPECT_EQ(h.app->messages()[1].content,
              QStringLiteral("对话已重置。\n您将扮演咨询师，AI扮演一位女性来访者（44岁），"
                             "因「自我价值感低，经常怀疑自己的能力，对未来感到迷茫」前来咨询。\n请以专业方式开启对话。"));
    // The AI plays the client the trainee was told about.
    EXPECT_EQ(h.app->messages()[0].content,
              QStringLiteral("你是一位正在寻求心理咨询的女性来访者，44岁，因「自我价值感低，经常怀疑自己的能力，对未来感到迷茫」"
                             "前来求助。请充分表达你的感受和想法，每次100-300字。"));

    // 0 picks 男性, 20 is used as the age itself rather than as an offset, and 9 picks the tenth
    // problem.
    h.draws = {0, 20, 9};
    const RandomBackground b = h.app->generate_random_client_background();
    EXPECT_EQ(b, (RandomBackground{QStringLiteral("男性"), 20, QStringLiteral("家庭责任重，在照顾老人和孩子之间感到身心俱疲")}));
}

TEST(RandomBackground, ProductionDrawsCoverTheWholeRange) {
    const RandomInt draw = default_random_int();
    std::set<int> ages;
    std::set<QString> genders;
    // With evenly spread draws, a given one of the 31 ages is missed in 2000 rounds with
    // probability (30/31)^2000, less than 10^-28, so the checks below do not fail by chance.
    for (int i = 0; i < 2000; ++i) {
        const RandomBackground b = generate_random_client_background(draw);
        ages.insert(b.age);
        genders.insert(b.gender);
    }
    EXPECT_EQ(*ages.begin(), 20);
    EXPECT_EQ(*ages.rbegin(), 50);
    // 20 to 50 inclusive makes 50 - 20 + 1 = 31 values. Together with the two ends checked above,
    // this rules out any gap.
    EXPECT_EQ(ages.size(), 31u);
    EXPECT_EQ(genders, (std::set<QString>{QStringLiteral("男性"), QStringLiteral("女性")}));
}

TEST(Hooks, ASpeechJobIsSubmittedForEachReplyWhileVoiceOutputIsOn) {
    EngineHarness h;
    h.start(false);
    h.app->add_message(kAssistant, QStringLiteral("关"));
    // The harness pool holds jobs until told to run them, so pending() shows whether one was
    // submitted.
    EXPECT_EQ(h.pool.pending(), 0);
    h.app->set_voice_output(true);
    h.app->add_message(kUser, QStringLiteral("我"));
    h.app->add_message(QStringLiteral("system_display"), QStringLiteral("提示"));
    // The trainee's own words and display lines are not spoken, even with voice output on.
    EXPECT_EQ(h.pool.pending(), 0);
    h.app->add_message(kAssistant, QStringLiteral("开"));
    EXPECT_EQ(h.pool.pending(), 1);
    h.settle();   // no speech service: the job does nothing
}

TEST(Hooks, RecognisedSpeechIsSentWithoutTheTypingHint) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("我在听"));
    // Start-up calls are dropped first, so the set_hint count below covers the voice message
    // alone.
    h.view.clear_log();
    h.app->push_to_talk().send_voice_text(QStringLiteral("  我想聊聊工作  "));
    EXPECT_TRUE(h.app->is_processing());
    EXPECT_TRUE(h.view.input_locked);
    EXPECT_EQ(h.view.count(QStringLiteral("set_hint")), 0);
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("focus_transcript")));
    h.settle();
    // mid(2) skips the two opening entries.
    EXPECT_EQ(h.roles().mid(2), (QStringList{kUser, kAssistant}));
    EXPECT_EQ(h.app->messages()[2].content, QStringLiteral("我想聊聊工作"));
    EXPECT_FALSE(h.view.input_locked);
    EXPECT_EQ(h.app->current_session_messages().size(), 2u);
}

}  // namespace
}  // namespace tessomir::test
