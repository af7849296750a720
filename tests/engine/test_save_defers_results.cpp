// SPDX-License-Identifier: GPL-3.0-or-later
// While a round is being saved, results of other jobs wait: they are applied after the save
// has finished, in the order they arrived, and never reach the round being written.
#include "engine_harness.h"

#include "engine/deferring_scheduler.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

const QString kAnalysis = QStringLiteral("{\"technique\": \"共情\", \"suggestion\": \"💡 改进建议：多用开放式提问\"}");
const QString kSummaryReply = QStringLiteral("来访者谈到工作压力。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

TEST(DeferringScheduler, HeldResultsRunAfterTheReleaseInArrivalOrder) {
    ManualScheduler inner;
    DeferringScheduler gate(inner);
    QStringList ran;
    gate.post([&] { ran << QStringLiteral("before"); });
    inner.run_posted();
    gate.hold();
    gate.post([&] { ran << QStringLiteral("a"); });
    gate.post([&] { ran << QStringLiteral("b"); });
    inner.run_posted();   // the event loop reaches them during the hold
    EXPECT_EQ(ran, QStringList{QStringLiteral("before")});
    EXPECT_EQ(gate.deferred_count(), 2);
    gate.post([&] { ran << QStringLiteral("c"); });   // reaches the loop only after the release
    gate.release();
    EXPECT_EQ(ran, QStringList{QStringLiteral("before")});   // not inside the releasing operation
    inner.run_posted();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("before"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(gate.deferred_count(), 0);
}

TEST(SaveDefersResults, AnAnalysisAndAnAnswerArrivingDuringTheSummaryWaitForTheSave) {
    EngineHarness h;
    h.start();
    h.app->set_real_time_analysis(true);
    h.app->add_message(QStringLiteral("user"), QStringLiteral("我很累"));
    h.app->add_message(QStringLiteral("assistant"), QStringLiteral("我听到你很疲惫"));   // analysis queued
    h.view.supervisor_entry = QStringLiteral("怎么回应更好？");
    h.app->supervisor_send();   // question queued
    ASSERT_EQ(h.pool.pending(), 2);
    // The jobs reach the server in the order they were queued, the summary last.
    h.server.reply_content(kAnalysis);
    h.server.reply_content(QStringLiteral("督导的回答"));
    h.server.reply_content(kSummaryReply);
    h.view.answer({true});
    h.view.clear_log();

    h.app->end_session();

    // Both results reached the UI thread during the summary and are still waiting.
    EXPECT_EQ(h.server.chat_requests().size(), 3u);
    EXPECT_EQ(h.view.count(QStringLiteral("append_suggestion")), 0);
    ClientModeSessionStore store(data_file(h.home.data_dir(), CLIENT_MODE_SESSIONS_FILE));
    ASSERT_EQ(store.count(), 1);
    const auto saved = store.get_all()[0]->messages;
    ASSERT_EQ(saved.size(), 2u);
    for (const SessionMessage& m : saved) EXPECT_TRUE(m.analysis.is_null());
    const int done = h.view.calls.indexOf(QStringLiteral("set_save_progress_text|✓ 保存完成！"));
    ASSERT_GE(done, 0);

    h.settle();

    // Applied afterwards, in order: the answer's card comes after the save; the analysis
    // belonged to the conversation the save closed and lands nowhere.
    const int answer = h.view.calls.indexOf(QStringLiteral("append_suggestion|督导师|督导的回答"));
    EXPECT_GT(answer, done);
    EXPECT_EQ(h.view.count(QStringLiteral("append_suggestion")), 1);
    ASSERT_EQ(h.app->messages().size(), 2u);
    EXPECT_TRUE(h.app->current_session_messages().empty());
    ClientModeSessionStore again(data_file(h.home.data_dir(), CLIENT_MODE_SESSIONS_FILE));
    ASSERT_EQ(again.count(), 1);
    for (const SessionMessage& m : again.get_all()[0]->messages) EXPECT_TRUE(m.analysis.is_null());
}

}  // namespace
}  // namespace tessomir::test
