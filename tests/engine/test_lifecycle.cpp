// SPDX-License-Identifier: GPL-3.0-or-later
// The round lifecycle: every question sequence, both saves, loading a round, the timer.
#include "engine_harness.h"

#include "core/json.h"
#include "core/qt_strings.h"

#include "support/log_capture.h"

#include <QDir>
#include <optional>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Role names double as the speaker names of stored rounds: a user entry is stored under the role
// in force and an assistant entry under the other one. In the client role "user" becomes 来访者, in
// the counsellor role 咨询师.
const QString kCounsellor = QStringLiteral("咨询师");
const QString kClient = QStringLiteral("来访者");
// The save splits this reply: the sentence before the line break becomes the round's summary and
// the JSON object its state_after. The 6 here is also what a later counsellor prompt shows as
// 6/10.
const QString kSummaryReply = QStringLiteral("来访者谈到工作压力，情绪逐渐平稳。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

// A user and an assistant entry added directly, as the send flow would.
void exchange(CounselingApp& app, const QString& said = QStringLiteral("我最近很焦虑"),
              const QString& answered = QStringLiteral("能具体说说吗")) {
    // No request is sent, so replies queued on the server stay there for the summary. A fresh
    // conversation holds two opening entries, hence the 4 messages the tests expect after one
    // exchange. Both entries also become round records when the round can be saved; a random
    // client's conversation gets none.
    app.add_message(QStringLiteral("user"), said);
    app.add_message(QStringLiteral("assistant"), answered);
}

// Opens a second repository on the same file, so the result is what reached the disk and not what
// the app holds in memory. The sessions are copied out because the repository ends with the call.
std::vector<Session> stored_rounds(const EngineHarness& h, int profile = 0) {
    ClientRepository repo(data_file(h.home.data_dir(), CLIENTS_FILE));
    // A missing profile and a profile without rounds both give an empty vector, so a test that
    // expects no rounds should be sure which profile stands at this index.
    if (repo.count() <= profile) return {};
    return repo.at(profile)->sessions;
}

// Reads the client-mode file through a store of its own, as stored_rounds does for profiles. The
// shared pointers keep the sessions alive after that local store is gone.
std::vector<std::shared_ptr<Session>> stored_client_mode(const EngineHarness& h) {
    ClientModeSessionStore store(data_file(h.home.data_dir(), CLIENT_MODE_SESSIONS_FILE));
    return store.get_all();
}

// Covers endings where there is no round to save: nothing said, or a random client's conversation.
// An ending with round records asks to save instead, as the save tests below show.
TEST(EndSession, QuestionSequences) {
    struct Case {
        const char* name;
        // The background is random because the harness gets no profile here, so the counsellor
        // role has no stored client to talk to.
        bool counsellor;      // role "咨询师" with a random background
        bool exchange;
        std::vector<bool> answers;
        QStringList titles;
        QStringList texts;
        // Whether a new conversation must have replaced the old one by the end.
        bool fresh;
    };
    const QString end_idle = QStringLiteral("确定要结束当前咨询吗？");
    const QString end_active = QStringLiteral("当前有未保存的对话内容，结束后将丢失。\n确定要结束吗？");
    const QString discard = QStringLiteral("当前有未保存的对话内容，重置后将永久丢失，确定要继续吗？");
    // Answers are used in the order the questions come, so each row lists as many answers as
    // titles. A No at either step leaves the conversation as it was.
    const std::vector<Case> cases = {
        {"nothing said, yes", false, false, {true}, {QStringLiteral("结束咨询")}, {end_idle}, true},
        {"nothing said, no", false, false, {false}, {QStringLiteral("结束咨询")}, {end_idle}, false},
        {"random background after an exchange: end then discard", true, true, {true, true},
         {QStringLiteral("结束咨询"), QStringLiteral("丢弃对话")}, {end_active, discard}, true},
        {"random background, No to the discard", true, true, {true, false},
         {QStringLiteral("结束咨询"), QStringLiteral("丢弃对话")}, {end_active, discard}, false},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start(false);
        if (c.counsellor) h.app->set_role(kCounsellor);
        if (c.exchange) exchange(*h.app);
        // Taken after set_role, which starts a conversation of its own; a later difference can
        // then come from end_session alone.
        const int generation = h.app->conversation_generation();
        // Forgets questions recorded during setup, so that the lists compared below hold those of
        // end_session.
        h.view.questions.clear();
        h.view.answers.assign(c.answers.begin(), c.answers.end());
        h.app->end_session();
        EXPECT_EQ(h.view.question_titles(), c.titles) << c.name;
        EXPECT_EQ(h.view.question_texts(), c.texts) << c.name;
        EXPECT_EQ(h.app->conversation_generation() != generation, c.fresh) << c.name;
        // Reads as (fresh or nothing said) ? 2 : 4. "nothing said, no" keeps its two opening
        // entries, while a No to the discard keeps those two and the exchange, which makes 4.
        EXPECT_EQ(h.app->messages().size(), c.fresh || !c.exchange ? 2u : 4u) << c.name;
        if (c.fresh) {
            EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00")) << c.name;
        }
    }
}

// start(false) leaves the app without a chat client. The round must still be stored, with an empty
// summary and an empty state object, and the conversation replaced as after any successful save.
TEST(SaveClientMode, WithoutAChatClientTheRoundIsStoredWithoutSummary) {
    EngineHarness h;
    h.start(false);
    exchange(*h.app);
    // One answer is enough: with round records present the save question takes the place of the
    // "end?" question, and a Yes to it ends the round.
    h.view.answer({true});
    h.app->end_session();

    ASSERT_EQ(h.view.questions.size(), 1u);
    EXPECT_EQ(h.view.questions[0].title, QStringLiteral("保存对话"));
    EXPECT_EQ(h.view.questions[0].text, QStringLiteral("是否将当前对话保存为第 1 轮咨询记录？"));
    const auto rounds = stored_client_mode(h);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0]->round, 1);
    EXPECT_EQ(rounds[0]->summary, QString());
    EXPECT_EQ(rounds[0]->state_after, Json::object());
    ASSERT_EQ(rounds[0]->messages.size(), 2u);
    EXPECT_EQ(rounds[0]->messages[0].speaker, kClient);
    EXPECT_EQ(rounds[0]->messages[1].speaker, kCounsellor);
    EXPECT_TRUE(h.app->current_session_messages().empty());
    EXPECT_EQ(h.app->messages().size(), 2u);
    EXPECT_EQ(h.view.hint, QStringLiteral("✓ 第 1 轮咨询记录已保存"));
    // No chat client: the label never announces a summary.
    EXPECT_EQ(h.view.count(QStringLiteral("set_save_progress_text")), 1);
}

// The save finishes inside end_session, so the store and the texts can be checked right after it,
// but the dialog stays up for a further 1200 ms of scheduler time.
TEST(SaveProgress, OpensThenClosesTwelveHundredMillisecondsAfterTheSave) {
    EngineHarness h;
    h.start();
    // exchange sends nothing, so this reply is still waiting when the save asks for its summary,
    // and last_request_json below is that summary request.
    h.server.reply_content(kSummaryReply);
    exchange(*h.app);
    h.view.answer({true});
    h.view.clear_log();
    h.app->end_session();

    EXPECT_EQ(h.view.calls_named(QStringLiteral("open_save_progress")), (std::vector<QStringList>{{QStringLiteral("保存咨询记录")}}));
    EXPECT_EQ(h.view.calls_named(QStringLiteral("set_save_progress_text")),
              (std::vector<QStringList>{{QStringLiteral("正在生成 AI 摘要...")}, {QStringLiteral("✓ 保存完成！")}}));
    EXPECT_TRUE(h.view.progress_open);
    // Checks both sides of the limit: still open at 1199 ms, closed at 1199 + 1 = 1200 ms.
    h.scheduler.advance(1199);
    EXPECT_TRUE(h.view.progress_open);
    h.scheduler.advance(1);
    EXPECT_FALSE(h.view.progress_open);

    const auto rounds = stored_client_mode(h);
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0]->summary, QStringLiteral("来访者谈到工作压力，情绪逐渐平稳。"));
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the commas between the braces.
    EXPECT_EQ(rounds[0]->state_after, (Json{{"belief_intensity", 6}, {"defense_level", 5}, {"insight_gained", true}}));
    // The summary request carried the round.
    const QString prompt = to_qstring(h.server.last_request_json()["messages"][0]["content"].get<std::string>());
    EXPECT_TRUE(prompt.contains(QStringLiteral("来访者: 我最近很焦虑\n咨询师: 能具体说说吗"))) << prompt.toStdString();
}

TEST(SaveCounsellorMode, HintsWithAndWithoutAChatClientAndTheNextPromptRemembers) {
    // With a key the summary is made and carried into the next prompt; without one the round is
    // saved just the same, but the hint says the summary was skipped and the prompt has nothing to
    // recall.
    for (const bool key : {true, false}) {
        EngineHarness h;
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start(key);
        h.server.reply_content(kSummaryReply);
        h.app->set_role(kCounsellor);
        exchange(*h.app);
        h.view.answer({true});
        h.view.questions.clear();
        h.app->end_session();

        ASSERT_EQ(h.view.question_texts(), QStringList{QStringLiteral("是否将当前对话保存为「林晓」的第 1 轮咨询记录？")});
        EXPECT_EQ(h.view.hint, key ? QStringLiteral("✓ 第 1 轮对话已保存，摘要已生成")
                                   : QStringLiteral("✓ 第 1 轮对话已保存（未配置 AI，跳过摘要）"));
        const auto rounds = stored_rounds(h);
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_EQ(rounds[0].messages[0].speaker, kCounsellor);
        // The store was reloaded: the current client is the store's new record of the profile.
        ASSERT_TRUE(h.app->current_client());
        // Compares pointers, not contents. The app must hold the very record the repository holds,
        // or later changes would go to an object that the repository does not write.
        EXPECT_EQ(h.app->current_client(), h.app->client_repo().at(0));
        EXPECT_EQ(h.app->current_client()->sessions.size(), 1u);
        // Entry 0 is the system prompt of the conversation started after the save, so it shows
        // what the app remembers of the round just stored.
        const QString prompt = h.app->messages()[0].content;
        EXPECT_EQ(prompt.contains(QStringLiteral("历史咨询回顾：第1轮：来访者谈到工作压力，情绪逐渐平稳。")), key);
        EXPECT_EQ(prompt.contains(QStringLiteral("- 核心信念强度：6/10")), key);
        // Expected in both runs: the recalled state comes without this heading, even when the
        // belief line is there.
        EXPECT_EQ(prompt.contains(QStringLiteral("\n【当前心理状态】")), false);
    }
}

TEST(SaveCounsellorMode, AFailedSummaryIsNotAnnouncedAsMade) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("林晓")));
    h.start(true);
    // Three failures in a row, so that a request tried again twice still meets an error.
    for (int i = 0; i < 3; ++i) h.server.reply_status(500, "down");
    h.app->set_role(kCounsellor);
    exchange(*h.app);
    LogCapture log;
    h.view.answer({true});
    h.app->end_session();
    const auto rounds = stored_rounds(h);
    ASSERT_EQ(rounds.size(), 1u);
    // A failed summary does not stop the save. The round gets a fixed text as its summary and
    // still has a state object with the three keys, so the hint is what tells the user that the
    // summary is missing.
    EXPECT_EQ(rounds[0].summary, QStringLiteral("摘要生成失败。"));
    EXPECT_EQ(rounds[0].state_after, (Json{{"belief_intensity", 8}, {"defense_level", 7}, {"insight_gained", false}}));
    EXPECT_EQ(h.view.hint, QStringLiteral("✓ 第 1 轮对话已保存（摘要生成失败）"));
}

// The save changes memory as well as the file, so a failed write has to undo the first: the
// session leaves the profile again, while the records and the conversation stay. Otherwise a retry
// would store the round twice or have nothing left to store.
TEST(SaveCounsellorMode, AFailedWriteKeepsTheRoundOutOfMemoryAndTheRecordsForARetry) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("林晓")));
    h.start(false);
    h.app->set_role(kCounsellor);
    exchange(*h.app);
    // The file cannot be replaced: a directory stands where it was.
    const QString path = data_file(h.home.data_dir(), CLIENTS_FILE);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));

    LogCapture log;
    h.view.answer({true});
    // Clears the recorded calls and questions but not the queued answer, which end_session still
    // uses.
    h.view.clear_log();
    h.app->end_session();
    EXPECT_EQ(h.app->current_session_messages().size(), 2u);
    EXPECT_EQ(h.app->messages().size(), 4u);                 // no fresh conversation
    EXPECT_TRUE(h.app->current_client()->sessions.empty());  // the failed round left memory
    EXPECT_EQ(h.view.count(QStringLiteral("flash_hint")), 0);
    // Calls are logged as name|argument. The dialog may open for a failed save, but it must not
    // announce completion.
    EXPECT_FALSE(h.view.calls.contains(QStringLiteral("set_save_progress_text|✓ 保存完成！")));
    EXPECT_EQ(log.count(QtCriticalMsg), 1);
    // The failure path has to close the dialog too; after the same 1200 ms it must be gone.
    h.scheduler.advance(1200);
    EXPECT_FALSE(h.view.progress_open);

    // The retry after the disk is fixed stores the round exactly once.
    ASSERT_TRUE(QDir(path).removeRecursively());
    h.view.answer({true});
    h.app->end_session();
    const auto rounds = stored_rounds(h);
    ASSERT_EQ(rounds.size(), 1u);
    // Still number 1: the failed attempt left no session in memory that could push the next number
    // to 2.
    EXPECT_EQ(rounds[0].round, 1);
    EXPECT_TRUE(h.app->current_session_messages().empty());
}

// The client-mode store's file made a directory: every write of that store fails.
QString block_client_mode_store(const EngineHarness& h) {
    const QString path = data_file(h.home.data_dir(), CLIENT_MODE_SESSIONS_FILE);
    // The result is ignored because the file may not exist yet; all that matters is that the name
    // is free for the directory.
    QFile::remove(path);
    // EXPECT and not ASSERT, since gtest's fatal assertions return without a value and so cannot
    // be used in a function that returns one.
    EXPECT_TRUE(QDir().mkpath(path));
    // The caller removes this directory to make the store writable again for a retry.
    return path;
}

TEST(SaveClientMode, AFailedWriteIsNotKeptInTheStore) {
    EngineHarness h;
    h.start(false);
    exchange(*h.app);
    const QString path = block_client_mode_store(h);
    LogCapture log;
    h.view.answer({true});
    h.app->end_session();
    // Asks the app's own store, not the file: the rejected round must not linger in memory, where
    // the next successful write would store it along with the retry.
    EXPECT_EQ(h.app->client_mode_store().count(), 0);
    EXPECT_EQ(h.app->current_session_messages().size(), 2u);
    EXPECT_EQ(h.view.count(QStringLiteral("flash_hint")), 0);

    ASSERT_TRUE(QDir(path).removeRecursively());
    h.view.answer({true});
    h.app->end_session();
    EXPECT_EQ(stored_client_mode(h).size(), 1u);
}

TEST(SaveCounsellorMode, AProfileDeletedFromTheStoreIsNeverReportedSaved) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("林晓")));
    h.add_profile(profile_named(QStringLiteral("王芳")));
    h.start(false);
    h.app->set_role(kCounsellor);
    exchange(*h.app);
    {
        // A second repository on the same file plays an outside change: the app's repository still
        // holds 林晓 until refresh_client_list reads the file again. After the deletion 王芳 moves to
        // index 0, which is the profile stored_rounds reads below.
        ClientRepository other(data_file(h.home.data_dir(), CLIENTS_FILE));
        other.delete_at(0);
    }
    h.app->refresh_client_list();
    ASSERT_EQ(h.app->current_client()->name, QStringLiteral("林晓"));   // kept, though gone from the store

    h.view.answer({true});
    h.app->end_session();
    EXPECT_EQ(h.view.hint, QStringLiteral("未保存：来访者「林晓」已不在来访者列表中，请重新选择来访者后再保存"));
    EXPECT_FALSE(h.view.hint.contains(QStringLiteral("已保存，")));
    // A save without a target counts as failed: the records and the four messages stay, so the
    // user can still decide what becomes of the round.
    EXPECT_EQ(h.app->current_session_messages().size(), 2u);
    EXPECT_EQ(h.app->messages().size(), 4u);
    const auto rounds = stored_rounds(h);   // 王芳, untouched
    EXPECT_TRUE(rounds.empty());

    // Choosing a stored profile offers the round to the gone one again; a discard clears it.
    h.view.answer({false, true});
    h.app->select_client(h.app->clients().at(0));
    EXPECT_EQ(h.app->current_client()->name, QStringLiteral("王芳"));
    EXPECT_TRUE(h.app->current_session_messages().empty());
}

// A role switch asks twice when there are records: first whether to switch, then whether to save.
// Where the round goes depends on the role it was spoken in, not on the role being switched to.
TEST(SetRole, SwitchingWithRoundRecords) {
    {   // to "咨询师" with a client: the client-role round goes to the client-mode store, never
        // to the client's profile
        EngineHarness h;
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start(false);
        exchange(*h.app);
        // Yes to the switch and Yes to the save.
        h.view.answer({true, true});
        h.app->set_role(kCounsellor);
        EXPECT_EQ(h.view.question_titles(), (QStringList{QStringLiteral("切换角色"), QStringLiteral("保存对话")}));
        EXPECT_EQ(h.view.question_texts(),
                  (QStringList{QStringLiteral("切换角色将重置当前对话，未保存的对话将丢失。\n是否继续？"),
                               QStringLiteral("是否将当前对话保存为第 1 轮咨询记录？")}));
        EXPECT_TRUE(stored_rounds(h).empty());
        const auto rounds = stored_client_mode(h);
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_EQ(rounds[0]->messages[0].speaker, kClient);
        EXPECT_EQ(h.app->role(), kCounsellor);
        EXPECT_EQ(h.app->messages().size(), 2u);
        EXPECT_TRUE(h.app->current_session_messages().empty());
    }
    {   // to "咨询师" without any profile: the same offer, so nothing waits for a client
        EngineHarness h;
        h.start(false);
        exchange(*h.app);
        h.view.answer({true, true});
        h.app->set_role(kCounsellor);
        EXPECT_EQ(h.view.question_texts().last(), QStringLiteral("是否将当前对话保存为第 1 轮咨询记录？"));
        EXPECT_EQ(stored_client_mode(h).size(), 1u);
        EXPECT_TRUE(h.app->current_session_messages().empty());
        EXPECT_EQ(h.app->role(), kCounsellor);
        EXPECT_EQ(h.app->messages().size(), 2u);
    }
    {   // back to "来访者" from a client's round: it is offered to that client
        EngineHarness h;
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start(false);
        h.app->set_role(kCounsellor);
        exchange(*h.app);
        h.view.clear_log();
        h.view.answer({true, true});
        h.app->set_role(kClient);
        EXPECT_EQ(h.view.question_texts().last(), QStringLiteral("是否将当前对话保存为「林晓」的第 1 轮咨询记录？"));
        ASSERT_EQ(stored_rounds(h).size(), 1u);
        EXPECT_EQ(stored_rounds(h)[0].messages[0].speaker, kCounsellor);
        EXPECT_TRUE(stored_client_mode(h).empty());
    }
    {   // declined: the selector goes back, nothing else changes
        EngineHarness h;
        h.start(false);
        h.app->add_message(QStringLiteral("system_display"), QStringLiteral("错误: x"));   // any added line counts
        h.view.clear_log();
        h.view.answer({false});
        h.app->set_role(kCounsellor);
        EXPECT_EQ(h.app->role(), kClient);
        // Compares the whole call log, which shows that a declined switch does nothing in the view
        // beyond the question and putting the selector back.
        EXPECT_EQ(h.view.calls, (QStringList{QStringLiteral("ask_yes_no|切换角色|切换角色将重置当前对话，未保存的对话将丢失。\n是否继续？"),
                                             QStringLiteral("update_role_selector")}));
    }
}

TEST(SetTherapy, SameNothingDeclinedRevertsAcceptedResets) {
    EngineHarness h;
    h.start(false);
    h.view.clear_log();
    // This is the approach in force at the start, so choosing it again must leave the view
    // untouched.
    h.app->set_therapy(QStringLiteral("认知行为"));
    EXPECT_TRUE(h.view.calls.isEmpty());

    h.app->set_therapy(QStringLiteral("后现代"));   // nothing active: no question
    EXPECT_TRUE(h.view.questions.empty());
    EXPECT_EQ(h.app->therapy_approach(), QStringLiteral("后现代"));
    // Entry 1 is the opening display line. It names the approach, so the new name there shows that
    // the conversation was really rebuilt.
    EXPECT_TRUE(h.app->messages()[1].content.contains(QStringLiteral("后现代")));

    h.app->add_message(QStringLiteral("user"), QStringLiteral("你好"));
    h.view.answer({false});
    h.app->set_therapy(QStringLiteral("精神分析"));
    EXPECT_EQ(h.view.question_texts(), QStringList{QStringLiteral("切换流派将重置当前对话，未保存的内容会丢失。\n确定要切换到「精神分析」吗？")});
    EXPECT_EQ(h.app->therapy_approach(), QStringLiteral("后现代"));
    EXPECT_EQ(h.view.calls.last(), QStringLiteral("update_therapy_selector"));

    // Yes, then No to the save and No to the discard: the new therapy stays, the old conversation too.
    h.view.questions.clear();
    // Yes to the switch, No to the save, No to the discard. The approach is set before the last
    // two questions, so refusing them keeps the conversation but does not bring the old approach
    // back.
    h.view.answer({true, false, false});
    h.app->set_therapy(QStringLiteral("精神分析"));
    EXPECT_EQ(h.view.question_titles(), (QStringList{QStringLiteral("切换流派"), QStringLiteral("保存对话"), QStringLiteral("丢弃对话")}));
    EXPECT_EQ(h.app->therapy_approach(), QStringLiteral("精神分析"));
    // The two opening entries and the one user entry added above.
    EXPECT_EQ(h.app->messages().size(), 3u);
}

TEST(SelectClient, SavesTheOldClientsRoundThenSwitches) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("林晓")));
    h.add_profile(profile_named(QStringLiteral("张伟"), QStringLiteral("男性")));
    h.start(false);
    h.app->set_role(kCounsellor);
    exchange(*h.app);
    h.view.answer({true});
    // The round is saved to the old client before the switch. That save reloads the repository, so
    // the pointer passed in here no longer belongs to it and the app has to find the matching new
    // record.
    h.app->select_client(h.app->clients().at(1));

    EXPECT_EQ(h.view.question_texts(), QStringList{QStringLiteral("是否将当前与「林晓」的对话保存为第 1 轮咨询记录？")});
    EXPECT_EQ(stored_rounds(h, 0).size(), 1u);
    EXPECT_EQ(h.app->current_client()->name, QStringLiteral("张伟"));
    EXPECT_EQ(h.app->current_client(), h.app->client_repo().at(1));   // the store's record after the reload
    EXPECT_EQ(h.app->current_client_used(), h.app->current_client());
    EXPECT_EQ(h.app->ai_client_voice(), 4195);
    EXPECT_EQ(h.view.client_button, QStringLiteral("👥 张伟"));
    EXPECT_EQ(h.view.hint, QStringLiteral("当前来访者：张伟"));

    // The next round goes to the new client.
    exchange(*h.app);
    h.view.answer({true});
    h.app->end_session();
    EXPECT_EQ(stored_rounds(h, 1).size(), 1u);
    // The first profile still has one round, so the second save did not go to the client the app
    // started with.
    EXPECT_EQ(stored_rounds(h, 0).size(), 1u);
}

TEST(SelectClient, ActiveConversationWithoutRecordsAsksToSwitch) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("林晓")));
    h.start(false);
    exchange(*h.app);
    // Leaves the messages but takes away the records: the conversation is active with nothing to
    // save, which is the case that gets the plain switch question instead of the save offer.
    CounselingAppTestPeer::round_records(*h.app).clear();
    h.view.answer({false});
    h.app->select_client(h.app->clients().at(0));
    EXPECT_EQ(h.view.question_titles(), QStringList{QStringLiteral("切换来访者")});
    EXPECT_EQ(h.view.question_texts(), QStringList{QStringLiteral("当前有未保存的对话内容，切换到「林晓」后将丢失，确定要切换吗？")});
    EXPECT_EQ(h.app->messages().size(), 4u);
}

TEST(RefreshClientList, RepointsByNameOrPicksTheFirst) {
    EngineHarness h;
    h.start(false);
    EXPECT_FALSE(h.app->current_client());
    EXPECT_EQ(h.app->client_button_label(), QStringLiteral("👥 选择来访者"));
    {
        ClientRepository other(data_file(h.home.data_dir(), CLIENTS_FILE));
        other.add(std::make_shared<ClientProfile>(profile_named(QStringLiteral("甲"))));
        other.add(std::make_shared<ClientProfile>(profile_named(QStringLiteral("乙"))));
    }
    h.app->refresh_client_list();
    ASSERT_TRUE(h.app->current_client());
    EXPECT_EQ(h.app->current_client()->name, QStringLiteral("甲"));
    EXPECT_EQ(h.view.client_button, QStringLiteral("👥 甲"));

    // Sets the current client directly, without the questions and the new conversation of
    // select_client.
    CounselingAppTestPeer::make_current(*h.app, h.app->clients().at(1));
    const auto before = h.app->current_client();
    h.app->refresh_client_list();
    // Holding the old pointer in before keeps that object alive, so the new record cannot share
    // its address and the comparison is sound.
    EXPECT_NE(h.app->current_client(), before);                    // reload made new records
    EXPECT_EQ(h.app->current_client(), h.app->client_repo().at(1));  // the one with the same name
}

// Builds round n with three speakers: the first entry has a null analysis, the second an object
// and the third is given none. n is placed after a fixed 0 in the dates, so it must be a single
// digit for them to be valid.
Session saved_round(int n, const QString& summary) {
    return Session(n, QStringLiteral("2026-02-0%1T10:00:00.000000").arg(n),
                   {SessionMessage(QStringLiteral("咨询师"), QStringLiteral("第%1轮开场").arg(n), nullptr,
                                   QStringLiteral("2026-02-0%1T09:30:00.000000").arg(n)),
                    SessionMessage(QStringLiteral("来访者"), QStringLiteral("第%1轮回应").arg(n),
                                   Json{{"technique", "倾听"}}),
                    SessionMessage(QStringLiteral("系统"), QStringLiteral("旁白"))},
                   summary, Json{{"belief_intensity", 7}, {"defense_level", 6}, {"insight_gained", false}});
}

TEST(LoadSession, ContinueRoundTwoOfThreeAndSaveAsRoundFour) {
    EngineHarness h;
    ClientProfile p = profile_named(QStringLiteral("林晓"));
    p.sessions = {saved_round(1, QStringLiteral("一")), saved_round(2, QStringLiteral("二")), saved_round(3, QStringLiteral("三"))};
    h.add_profile(p);
    h.start(false);
    h.app->set_role(kCounsellor);
    h.app->add_message(QStringLiteral("user"), QStringLiteral("正在进行"));
    // Puts five seconds on the running timer, so that the 00:00 expected after loading shows a
    // real reset.
    h.scheduler.advance(5000);
    const auto profile = h.app->clients().at(0);
    const auto log_before = h.log_records().size();

    h.view.answer({true});
    // The session pointer points into the profile's own vector, so profile has to stay alive and
    // its sessions unchanged for the call. The Yes drops the entry in progress without saving it.
    h.app->load_session(&profile->sessions.at(1), profile);
    EXPECT_EQ(h.view.question_titles().last(), QStringLiteral("加载历史对话"));
    const QString system = h.app->messages()[0].content;
    // The review starts at round 2, so of the three stored rounds the last two are recalled.
    EXPECT_TRUE(system.contains(QStringLiteral("历史咨询回顾：第2轮：二。第3轮：三。")));
    EXPECT_TRUE(system.endsWith(QStringLiteral("\n【重要】以下是「林晓」第 2 轮咨询的完整记录。请在此基础上继续本轮咨询：保持与前文的连贯与记忆，不要重新打招呼、自我介绍或重新开始。")));
    EXPECT_EQ(h.app->messages()[1].content, QStringLiteral("已加载第 2 轮对话记录，可在下方输入框继续本轮咨询。\n"));
    // After the two opening entries come the loaded ones. In the counsellor role 咨询师 is the user,
    // and both 来访者 and 系统 are loaded as assistant.
    EXPECT_EQ(h.roles(), (QStringList{QStringLiteral("system"), QStringLiteral("system_display"), QStringLiteral("user"),
                                      QStringLiteral("assistant"), QStringLiteral("assistant")}));
    EXPECT_EQ(h.app->messages()[2].analysis, Json(""));   // saved null
    EXPECT_EQ(h.app->messages()[3].analysis, (Json{{"technique", "倾听"}}));
    EXPECT_EQ(h.app->messages()[2].timestamp, QStringLiteral("2026-02-02T09:30:00.000000"));
    // Loaded entries are not records. They are already stored, and counting them would write them
    // again with the next save.
    EXPECT_TRUE(h.app->current_session_messages().empty());
    EXPECT_FALSE(h.app->timer_running());
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00"));
    EXPECT_EQ(h.view.hint, QStringLiteral("已加载历史对话，可继续咨询"));
    EXPECT_EQ(h.log_records().size(), log_before);   // loading writes no log line

    exchange(*h.app, QStringLiteral("我们接着上次聊"), QStringLiteral("好的"));
    h.view.answer({true});
    h.app->end_session();
    const auto rounds = stored_rounds(h);
    ASSERT_EQ(rounds.size(), 4u);
    // The number follows the three stored rounds and not the loaded round 2. The new round holds
    // just the two entries added since loading.
    EXPECT_EQ(rounds[3].round, 4);
    ASSERT_EQ(rounds[3].messages.size(), 2u);
    EXPECT_EQ(rounds[3].messages[0].content, QStringLiteral("我们接着上次聊"));
}

TEST(LoadSession, NoToTheQuestionStillChangesTheClientAndAnEmptyRoundIsRefused) {
    EngineHarness h;
    h.add_profile(profile_named(QStringLiteral("甲")));
    ClientProfile b = profile_named(QStringLiteral("乙"), QStringLiteral("男性"));
    b.sessions = {saved_round(1, QStringLiteral("一"))};
    h.add_profile(b);
    h.start(false);
    h.app->set_role(kCounsellor);
    h.app->add_message(QStringLiteral("user"), QStringLiteral("正在进行"));
    const auto target = h.app->clients().at(1);

    h.view.answer({false});
    h.app->load_session(&target->sessions.at(0), target);
    // The client is changed before the question is asked, so a No keeps the conversation but not
    // the previous client.
    EXPECT_EQ(h.app->current_client(), target);
    EXPECT_EQ(h.app->ai_client_voice(), 4195);
    EXPECT_EQ(h.view.client_button, QStringLiteral("👥 乙"));
    EXPECT_EQ(h.app->messages().size(), 3u);
    EXPECT_EQ(h.app->messages()[2].content, QStringLiteral("正在进行"));

    Session empty(5, QStringLiteral("2026-01-01T00:00:00"), {}, QString(), Json::object());
    h.view.clear_log();
    // The refusal comes before any question or client change, for an empty round as well as for a
    // null one; the call log below holds the two notices and nothing else.
    h.app->load_session(&empty, target);
    h.app->load_session(nullptr, nullptr);
    EXPECT_EQ(h.view.calls, (QStringList{QStringLiteral("show_info|提示|该轮对话没有记录。"),
                                         QStringLiteral("show_info|提示|该轮对话没有记录。")}));
}

TEST(LoadSession, AProfileHeldFromBeforeAReloadIsReplacedByTheStoresRecord) {
    EngineHarness h;
    ClientProfile a = profile_named(QStringLiteral("甲"));
    a.sessions = {saved_round(1, QStringLiteral("一"))};
    h.add_profile(a);
    h.start(false);
    h.app->set_role(kCounsellor);
    // A copy with the same name but another address, like a record a dialog still holds after the
    // repository was reloaded.
    const auto stale = std::make_shared<ClientProfile>(*h.app->clients().at(0));

    h.app->load_session(&stale->sessions.at(0), stale);
    ASSERT_EQ(h.app->current_client(), h.app->client_repo().get_all().at(0));
    EXPECT_EQ(h.app->current_client_used(), h.app->current_client());

    // A round continued from it reaches the store, not a copy the store never writes.
    h.app->add_message(QStringLiteral("user"), QStringLiteral("继续"));
    h.view.answer({true});
    // A reset offers the round for saving as well; the queued Yes stores it.
    h.app->reset_conversation();
    h.app->client_repo().reload();
    // One round was there from the start and the continued one makes 2. The reload before it means
    // the count comes from the file.
    EXPECT_EQ(h.app->client_repo().get_all().at(0)->sessions.size(), 2u);
}

TEST(LoadSession, ClientRoleContinuationAndSpeakers) {
    EngineHarness h;
    h.start(false);
    Session r = saved_round(3, QString());
    h.app->load_session(&r, nullptr);
    EXPECT_TRUE(h.view.questions.empty());   // nothing active
    EXPECT_TRUE(h.app->messages()[0].content.endsWith(
        QStringLiteral("\n【重要】以下是你与这位来访者第 3 轮咨询的完整记录。请在此基础上继续本轮咨询：保持与前文的连贯与记忆，不要重新打招呼或重新开始。")));
    // In the client role the trainee's own word is "来访者".
    EXPECT_EQ(h.roles().mid(2), (QStringList{QStringLiteral("assistant"), QStringLiteral("user"), QStringLiteral("assistant")}));
}

TEST(SessionTimer, StartsAtTheFirstUserEntryAndResets) {
    EngineHarness h;
    h.start(false);
    h.app->add_message(QStringLiteral("system_display"), QStringLiteral("x"));
    h.app->add_message(QStringLiteral("assistant"), QStringLiteral("y"));
    EXPECT_FALSE(h.app->timer_running());
    h.app->add_message(QStringLiteral("user"), QStringLiteral("z"));
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00"));
    const struct {
        long long advance_ms;
        const char* text;
    } steps[] = {{999, "⏱ 00:00"}, {1, "⏱ 00:01"}, {3598000, "⏱ 59:59"}, {1000, "⏱ 1:00:00"}, {32700000, "⏱ 10:05:00"}};
    for (const auto& s : steps) {
        h.scheduler.advance(s.advance_ms);
        EXPECT_EQ(h.view.timer_text, QString::fromUtf8(s.text)) << s.text;
    }
    h.app->add_message(QStringLiteral("user"), QStringLiteral("again"));   // running: no restart
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 10:05:00"));
    // A second user entry must not add a timer beside the running one.
    EXPECT_EQ(h.scheduler.pending_timers(), 1);

    h.view.answer({true});   // discard the round records
    CounselingAppTestPeer::round_records(*h.app).clear();
    h.view.answer({true});
    h.app->reset_conversation();
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00"));
    EXPECT_EQ(h.scheduler.pending_timers(), 0);
    // With the timer cancelled, more time must not move the label.
    h.scheduler.advance(5000);
    EXPECT_EQ(h.view.timer_text, QStringLiteral("⏱ 00:00"));
}

TEST(OnGenderChange, SetsTheWordAndTheStatus) {
    EngineHarness h;
    h.start(false);
    h.view.clear_log();
    h.app->on_gender_change(QStringLiteral("男"));
    EXPECT_EQ(h.app->counselor_gender(), QStringLiteral("男"));
    // The whole call log: the change asks no question and starts no conversation.
    EXPECT_EQ(h.view.calls, QStringList{QStringLiteral("update_status")});
}


// ---------------------------------------------------------------- whose round it is

// A profile added through the client manager: stored, then the list refreshed (it becomes
// the current client when there was none).
void add_client(EngineHarness& h, const QString& name) {
    h.app->client_repo().add(std::make_shared<ClientProfile>(profile_named(name)));
    h.app->refresh_client_list();
}

// The owner of a round is fixed by the role and client its conversation began with. The test lets
// role and current client change under an old conversation and follows where its records go.
TEST(RoundOwner, AClientRoleRoundNeverBecomesAClientsRound) {
    EngineHarness h;
    h.start(false);
    exchange(*h.app, QStringLiteral("我最近工作压力很大…"), QStringLiteral("能具体说说吗？"));
    // The switch offers the round to the client-mode store; No, and No to discarding it: the
    // counsellor role is in force with the old conversation and its records.
    h.view.answer({true, false, false});
    h.app->set_role(kCounsellor);
    ASSERT_EQ(h.app->role(), kCounsellor);
    ASSERT_EQ(h.app->current_session_messages().size(), 2u);
    exchange(*h.app, QStringLiteral("（在旧对话里继续）"), QStringLiteral("好"));
    // The new entries join the messages but not the records, because the conversation was begun in
    // the client role and the role in force no longer matches it.
    EXPECT_EQ(h.app->current_session_messages().size(), 2u) << "the old conversation is no counsellor's round";

    add_client(h, QStringLiteral("王芳"));
    ASSERT_EQ(h.app->current_client()->name, QStringLiteral("王芳"));
    h.view.clear_log();
    h.view.answer({true});
    h.app->select_client(h.app->clients().at(0));
    EXPECT_EQ(h.view.question_texts(), QStringList{QStringLiteral("是否将当前对话保存为第 1 轮咨询记录？")});
    EXPECT_TRUE(stored_rounds(h).empty()) << "王芳 has no round";
    const auto rounds = stored_client_mode(h);
    ASSERT_EQ(rounds.size(), 1u);
    // Two entries and not four: what was said after the role switch is not part of the stored
    // round.
    ASSERT_EQ(rounds[0]->messages.size(), 2u);
    EXPECT_EQ(rounds[0]->messages[0].speaker, kClient);
    EXPECT_EQ(rounds[0]->messages[0].content, QStringLiteral("我最近工作压力很大…"));
    EXPECT_EQ(h.app->current_client_used()->name, QStringLiteral("王芳"));
    EXPECT_EQ(h.app->messages().size(), 2u);

    // Her own round holds only what was said with her.
    exchange(*h.app, QStringLiteral("你好，王芳"), QStringLiteral("你好"));
    h.view.clear_log();
    h.view.answer({true});
    h.app->end_session();
    EXPECT_EQ(h.view.question_texts(), QStringList{QStringLiteral("是否将当前对话保存为「王芳」的第 1 轮咨询记录？")});
    const auto hers = stored_rounds(h);
    ASSERT_EQ(hers.size(), 1u);
    ASSERT_EQ(hers[0].messages.size(), 2u);
    EXPECT_EQ(hers[0].messages[0].speaker, kCounsellor);
    EXPECT_EQ(hers[0].messages[0].content, QStringLiteral("你好，王芳"));
}

TEST(RoundOwner, ARandomClientsConversationBelongsToNoProfile) {
    EngineHarness h;
    h.start(false);
    h.app->set_role(kCounsellor);
    ASSERT_TRUE(h.app->client_background());
    exchange(*h.app);
    add_client(h, QStringLiteral("王芳"));   // current now, but the conversation is the random client's
    exchange(*h.app);
    // Neither exchange leaves records, not even the one made after 王芳 became current, so there is
    // nothing that could be saved under her name.
    EXPECT_TRUE(h.app->current_session_messages().empty());

    h.view.clear_log();
    h.view.answer({true});
    h.app->select_client(h.app->clients().at(0));
    EXPECT_EQ(h.view.question_titles(), QStringList{QStringLiteral("切换来访者")});
    EXPECT_TRUE(stored_rounds(h).empty());

    // Ending the random conversation instead: no save question either.
    EngineHarness e;
    e.start(false);
    e.app->set_role(kCounsellor);
    exchange(*e.app);
    add_client(e, QStringLiteral("王芳"));
    exchange(*e.app);
    e.view.clear_log();
    e.view.answer({true, true});
    e.app->end_session();
    // Without records the end goes through the plain question and the discard, although a stored
    // client is now current.
    EXPECT_EQ(e.view.question_titles(), (QStringList{QStringLiteral("结束咨询"), QStringLiteral("丢弃对话")}));
    EXPECT_TRUE(stored_rounds(e).empty());
}

// ---------------------------------------------------------------- closing the window

const QString kCloseText = QStringLiteral("本轮对话尚未保存，是否保存后退出？");

TEST(ConfirmClose, NothingToSaveClosesAtOnce) {
    EngineHarness h;
    h.start(false);
    EXPECT_TRUE(h.app->confirm_close());
    h.app->set_role(kCounsellor);
    exchange(*h.app);   // a random client's conversation: no round to save
    h.view.clear_log();
    // Closing asks about savable rounds and not about an active conversation, so this one is
    // dropped without a question.
    EXPECT_TRUE(h.app->confirm_close());
    EXPECT_EQ(h.view.count(QStringLiteral("ask_save_discard_cancel")), 0);
}

TEST(ConfirmClose, EachAnswer) {
    const struct {
        const char* name;
        bool counsellor;
        std::optional<SaveChoice> choice;   // none: the box closed with Escape
        bool closes;
        size_t client_mode_rounds;
        size_t profile_rounds;
    } cases[] = {
        {"保存, client role", false, SaveChoice::Save, true, 1, 0},
        {"保存, counsellor with a client", true, SaveChoice::Save, true, 0, 1},
        {"不保存", false, SaveChoice::Discard, true, 0, 0},
        {"取消", false, SaveChoice::Cancel, false, 0, 0},
        {"Escape", true, std::nullopt, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start();
        h.server.reply_content(kSummaryReply);
        if (c.counsellor) h.app->set_role(kCounsellor);
        exchange(*h.app);
        h.view.clear_log();
        // With no choice queued the box reports none, as after Escape, and confirm_close treats
        // that like Cancel.
        if (c.choice) h.view.save_choices.push_back(*c.choice);
        EXPECT_EQ(h.app->confirm_close(), c.closes);
        EXPECT_EQ(h.view.calls_named(QStringLiteral("ask_save_discard_cancel")),
                  (std::vector<QStringList>{{QStringLiteral("退出"), kCloseText}}));
        EXPECT_EQ(stored_client_mode(h).size(), c.client_mode_rounds);
        EXPECT_EQ(stored_rounds(h).size(), c.profile_rounds);
        // An empty optional compares unequal to a value, so the Escape row is skipped here.
        if (c.choice == SaveChoice::Save) {
            // The save of 结束咨询: progress dialog and summary.
            EXPECT_EQ(h.view.count(QStringLiteral("open_save_progress")), 1);
            // Copied and not bound to a reference: the helpers return temporaries, which are gone
            // at the end of this statement.
            const std::vector<SessionMessage> messages =
                c.counsellor ? stored_rounds(h)[0].messages : stored_client_mode(h)[0]->messages;
            EXPECT_EQ(messages.size(), 2u);
            const QString summary = c.counsellor ? stored_rounds(h)[0].summary : stored_client_mode(h)[0]->summary;
            EXPECT_EQ(summary, QStringLiteral("来访者谈到工作压力，情绪逐渐平稳。"));
        }
        if (!c.closes) {
            EXPECT_EQ(h.app->current_session_messages().size(), 2u);
        }
    }
}

TEST(ConfirmClose, AFailedSaveKeepsTheWindow) {
    EngineHarness h;
    h.start(false);
    exchange(*h.app);
    block_client_mode_store(h);
    LogCapture log;
    h.view.save_choices = {SaveChoice::Save};
    // A chosen save that fails must hold the window open, since closing would lose the records
    // that are still only in memory.
    EXPECT_FALSE(h.app->confirm_close());
    EXPECT_EQ(h.app->current_session_messages().size(), 2u);
}

// The save waits for its summary by calling pump, so the window can ask to close while end_session
// is still on the stack. That request is refused and remembered, and the app closes the window
// itself once the save is over.
TEST(ConfirmClose, ClosingDuringASaveWaitsForItThenCloses) {
    EngineHarness h;
    h.start();
    h.server.reply_content(kSummaryReply);
    exchange(*h.app);
    // The window is closed while the summary of 结束咨询's save is being made.
    std::optional<bool> during;
    // Keeps the original pump, which the replacement has to call: it is what moves the save
    // forward.
    const auto pump = h.view.pump;
    h.view.pump = [&] {
        // Asks once, on the first pump; later rounds of the wait leave the answer as it is.
        if (!during) during = h.app->confirm_close();
        return pump();
    };
    std::vector<bool> after;
    // Acts as the real window would, by asking confirm_close again when the app tells it to close.
    h.view.on_close_window = [&] { after.push_back(h.app->confirm_close()); };
    h.view.answer({true});
    h.app->end_session();
    // Proves that the replaced pump ran during the save, without which the check after it would
    // have no value to read.
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(*during);
    EXPECT_EQ(stored_client_mode(h).size(), 1u);
    EXPECT_EQ(h.view.count(QStringLiteral("close_window")), 0) << "not while the save's operation runs";
    // Runs the work put off until end_session had returned, including the close.
    h.settle();
    EXPECT_EQ(after, std::vector<bool>{true}) << "saved: nothing left to ask";
    EXPECT_EQ(h.view.count(QStringLiteral("ask_save_discard_cancel")), 0);
}

}  // namespace
}  // namespace tessomir::test
