// SPDX-License-Identifier: GPL-3.0-or-later
// Analyses reach the round records of the messages they describe, so a saved round keeps
// them and a loaded round shows them again.
#include "engine_harness.h"

#include "engine/analysis_rules.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

const QString kCounsellor = QStringLiteral("咨询师");
const QString kClient = QStringLiteral("来访者");
const QString kAnalysis = QStringLiteral(
    "{\"technique\": \"共情\", \"highlight\": \"回应及时\", \"weakness\": \"提问偏多\", \"suggestion\": \"💡 改进建议：多用开放式提问\"}");
const QString kSummaryReply = QStringLiteral("来访者谈到工作压力。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}");

// Parsed from the same text the fake server returns, so the checks compare JSON values rather than
// formatting.
Json expected_analysis() { return parse_json(kAnalysis.toUtf8()); }

// A file that cannot be opened yields an empty array, so a search in it fails as an ordinary
// expectation.
QByteArray file_bytes(const EngineHarness& h, const char* name) {
    QFile f(data_file(h.home.data_dir(), name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs once for each role of the trainee, because the analysed record and the store both depend on
// it. As counsellor, the trainee speaks first, so record 0 is analysed and the round is saved
// under the client profile. As client, the model's reply is the counsellor's utterance, so record
// 1 is analysed and the round goes to the client mode store.
TEST(RoundAnalyses, ASavedRoundKeepsTheAnalysesOfItsCounsellorMessages) {
    for (const bool counsels : {true, false}) {
        EngineHarness h;
        if (counsels) h.add_profile(profile_named(QStringLiteral("林晓")));
        h.start();
        if (counsels) h.app->set_role(kCounsellor);
        h.app->set_real_time_analysis(true);
        // The trainee's own message is analysed before the chat request leaves; the model's
        // reply after it came back.
        h.server.reply_content(counsels ? kAnalysis : QStringLiteral("我听到你很疲惫"));
        // Replies are handed out in the order they are queued, so the analysis has to come first
        // in one role and second in the other.
        h.server.reply_content(counsels ? QStringLiteral("很累") : kAnalysis);
        h.send(counsels ? QStringLiteral("你今天感觉怎么样") : QStringLiteral("我很累"));
        const int analysed = counsels ? 0 : 1;   // record of the counsellor's utterance
        ASSERT_EQ(h.app->current_session_messages().size(), 2u);
        EXPECT_EQ(h.app->current_session_messages()[analysed]["analysis"], expected_analysis());
        EXPECT_TRUE(h.app->current_session_messages()[1 - analysed]["analysis"].is_null());

        // Queued only now, when the analysis and the chat reply are used up, so that the request
        // made by ending the session receives the summary.
        h.server.reply_content(kSummaryReply);
        h.view.answer({true});
        h.app->end_session();
        h.settle();

        std::vector<SessionMessage> saved;
        if (counsels) {
            // A fresh repository reads the file from disk, so the check does not rely on what the
            // running app holds in memory.
            ClientRepository repo(data_file(h.home.data_dir(), CLIENTS_FILE));
            ASSERT_EQ(repo.count(), 1);
            ASSERT_EQ(repo.at(0)->sessions.size(), 1u);
            saved = repo.at(0)->sessions[0].messages;
        } else {
            ClientModeSessionStore store(data_file(h.home.data_dir(), CLIENT_MODE_SESSIONS_FILE));
            ASSERT_EQ(store.count(), 1);
            saved = store.get_all()[0]->messages;
        }
        ASSERT_EQ(saved.size(), 2u) << counsels;
        EXPECT_EQ(saved[analysed].analysis, expected_analysis()) << counsels;
        EXPECT_TRUE(saved[1 - analysed].analysis.is_null()) << counsels;
        const QByteArray bytes = file_bytes(h, counsels ? CLIENTS_FILE : CLIENT_MODE_SESSIONS_FILE);
        EXPECT_TRUE(bytes.contains("\"technique\": \"共情\"")) << bytes.toStdString();
    }
}

// An analysis is requested for one message, then that message's record disappears before the job
// runs. The late result must be dropped in both cases, whether the whole conversation was replaced
// or only its records were emptied.
TEST(RoundAnalyses, AnAnalysisForAnotherMessageTouchesNoRecord) {
    struct Case {
        const char* name;
        bool replace;   // the conversation is replaced (else only its records are emptied)
    };
    for (const Case c : {Case{"earlier conversation", true}, Case{"records emptied meanwhile", false}}) {
        EngineHarness h;
        h.start();
        h.server.set_default_content(kAnalysis);
        h.app->add_message(QStringLiteral("assistant"), QStringLiteral("旧的回复"));
        // Index 2 counts displayed messages, not records: two messages precede the added one and
        // have no record.
        h.app->on_analysis_click(2);   // queued, not yet run
        if (c.replace) {
            h.view.answer({false, true});   // not saved, discarded
            ASSERT_TRUE(h.app->reset_conversation());
        } else {
            CounselingAppTestPeer::round_records(*h.app).clear();
        }
        // The new message's record takes position 0, where the old one was, so a result matched by
        // position alone would land on the wrong message.
        h.app->add_message(QStringLiteral("assistant"), QStringLiteral("新的回复"));
        // A copy taken before the queued job runs, to compare with the records afterwards.
        const auto records = h.app->current_session_messages();
        ASSERT_EQ(records.size(), 1u) << c.name;

        h.settle();

        EXPECT_EQ(h.app->current_session_messages(), records) << c.name;
        EXPECT_TRUE(h.app->current_session_messages()[0]["analysis"].is_null()) << c.name;
    }
}

TEST(RoundAnalyses, ALoadedRoundShowsItsAnalysesAgain) {
    EngineHarness h;
    h.start(false);
    Session round(1, QStringLiteral("2026-01-01T00:00:00"),
                  {SessionMessage(kClient, QStringLiteral("我很累")),
                   SessionMessage(kCounsellor, QStringLiteral("我听到你很疲惫"), expected_analysis(),
                                  QStringLiteral("2026-01-01T00:00:05"))},
                  QStringLiteral("摘要"), Json::object());
    // Drops the calls logged during start, so the refresh found below must come from loading the
    // round.
    h.view.clear_log();
    h.app->load_session(&round, nullptr);

    // The two records of the round follow two opening messages, so they are displayed at 2 and 3.
    // Only the counsellor's message at 3 carries an analysis, which is why the icon at 2 stays
    // idle.
    ASSERT_EQ(h.app->messages().size(), 4u);
    EXPECT_EQ(h.app->messages()[3].analysis, expected_analysis());
    EXPECT_EQ(h.app->analysis_icon_state(3), AnalysisIconState::Analysed);
    EXPECT_EQ(h.app->analysis_icon_state(2), AnalysisIconState::Idle);
    EXPECT_TRUE(h.view.calls.contains(QStringLiteral("refresh_display|end")));
}

}  // namespace
}  // namespace tessomir::test
