// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time supervision: which messages are analysed, where results go, and what a late
// result may never touch.
#include "engine_harness.h"

#include "core/json.h"
#include "core/qt_strings.h"
#include "engine/analysis_rules.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// These tests drive the analysis of single messages through a scripted chat server and a recording
// view. A click, or a sent or received message while real-time analysis is on, marks the message
// as in flight and queues a job. The job's result is posted back through the scheduler, where it
// is stored on the message, the icon is redrawn and a suggestion card may follow. Running the pool
// and the scheduler by hand lets a test look between these steps. A fresh conversation holds the
// system prompt at 0 and the welcome at 1, so the first real message is at 2.
const QString kAnalysis = QStringLiteral(
    "{\"technique\": \"共情\", \"highlight\": \"回应及时\", \"weakness\": \"提问偏多\", \"suggestion\": \"💡 改进建议：多用开放式提问\"}");

// Requests that were analyses (their system message is the supervisor's).
std::vector<Json> analysis_requests(const FakeChatServer& server) {
    std::vector<Json> out;
    for (const auto& r : server.chat_requests()) {
        const Json body = parse_json(r.body);
        const std::string first = body["messages"][0]["content"].get<std::string>();
        // Requests are told apart only by how the system message begins. Questions put to the
        // supervisor begin the same way, so a test that also sends one would have it counted here.
        if (to_qstring(first).startsWith(QStringLiteral("你是资深"))) out.push_back(body);
    }
    return out;
}

// Returns the whole user prompt, which can hold earlier lines of the conversation besides the
// utterance, so callers search it instead of comparing it.
QString analysed_utterance(const Json& body) {
    return to_qstring(body["messages"][1]["content"].get<std::string>());
}

// Who is analysed depends on the trainee's role: the trainee's own message when they counsel, the
// model's reply when they play the client. The other message of the exchange must stay without an
// analysis.
TEST(RealTimeAnalysis, AnalysesExactlyTheCounsellorMessagesInEachRole) {
    struct Case {
        const char* name;
        QString role;
        QString analysed;   // the one utterance of the exchange that is the counsellor's
    };
    const std::vector<Case> cases = {
        {"trainee counsels: the trainee's message", QStringLiteral("咨询师"), QStringLiteral("你今天感觉怎么样")},
        {"trainee is the client: the model's reply", QStringLiteral("来访者"), QStringLiteral("我听到你很疲惫")},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start();
        if (c.role != h.app->role()) h.app->set_role(c.role);
        h.app->set_real_time_analysis(true);
        const bool counsels = c.role == QStringLiteral("咨询师");
        const QString said = counsels ? QStringLiteral("你今天感觉怎么样") : QStringLiteral("我很累");
        const QString reply = counsels ? QStringLiteral("很累") : QStringLiteral("我听到你很疲惫");
        // Replies in the order the requests go out: the trainee's own message is analysed
        // before the chat request leaves, the model's reply after it came back.
        h.server.reply_content(counsels ? kAnalysis : reply);
        h.server.reply_content(counsels ? reply : kAnalysis);
        h.send(said);

        const auto requests = analysis_requests(h.server);
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_TRUE(analysed_utterance(requests[0]).contains(c.analysed)) << c.name;
        // The trainee's message is at 2 and the reply at 3. The two add up to 5, so 5 - index
        // below is always the other one.
        const int index = c.role == QStringLiteral("咨询师") ? 2 : 3;
        EXPECT_TRUE(has_analysis(h.app->messages()[index].analysis)) << c.name;
        EXPECT_FALSE(has_analysis(h.app->messages()[5 - index].analysis)) << c.name;
        ASSERT_EQ(h.view.cards.size(), 1u) << c.name;
        EXPECT_EQ(h.view.cards[0].speaker, QStringLiteral("督导师"));
        // The reply's own heading before the suggestion is replaced by the card's shorter one, so
        // the heading does not appear twice.
        EXPECT_EQ(h.view.cards[0].text, QStringLiteral("💡 建议：多用开放式提问"));
        // The analysed card redrawn in place, then its icon brought into view, then the card appended.
        const int refresh = h.view.calls.lastIndexOf(QStringLiteral("update_analysis_card|%1").arg(index));
        const int reveal = h.view.calls.indexOf(QStringLiteral("reveal_analysis|%1").arg(index));
        const int card = h.view.calls.indexOf(QStringLiteral("append_suggestion|督导师|💡 建议：多用开放式提问"));
        // The last redraw is compared with the first reveal, so no redraw of this card may follow
        // the reveal. A call that is absent has index -1 and fails the chain too.
        EXPECT_TRUE(refresh >= 0 && refresh < reveal && reveal < card) << c.name;
        EXPECT_FALSE(h.app->analysis_in_flight(index)) << c.name;
        // A round record, where the role keeps one, carries the analysis of its own message only.
        for (const Json& r : h.app->current_session_messages()) {
            // The record is matched by its text, since round records have their own positions and
            // do not follow the message indices.
            const bool analysed = to_qstring(r["content"].get<std::string>()) == c.analysed;
            EXPECT_EQ(r["analysis"].is_null(), !analysed) << c.name;
        }
    }
}

// The in-flight mark is set at the click itself, before the job runs. That is what makes the
// second click do nothing while the first job still waits in the pool.
TEST(AnalysisClick, TwoQuickClicksStartOneJobAndAnAnalysedMessageIsLeftAlone) {
    EngineHarness h;
    h.start();
    h.server.set_default_content(QStringLiteral("{\"suggestion\": \"放慢节奏\"}"));
    h.app->set_role(QStringLiteral("咨询师"));
    h.app->add_message(QStringLiteral("user"), QStringLiteral("说说看"));
    h.view.clear_log();

    h.app->on_analysis_click(2);
    h.app->on_analysis_click(2);
    EXPECT_EQ(h.pool.pending(), 1);
    EXPECT_EQ(h.view.count(QStringLiteral("show_analysis_pending")), 1);
    EXPECT_EQ(h.app->analysis_icon_state(2), AnalysisIconState::Pending);
    h.settle();
    // Only the field the model sent is stored; the absent ones are not filled in. One filled field
    // is enough to count as analysed.
    EXPECT_EQ(h.app->messages()[2].analysis, (Json{{"suggestion", "放慢节奏"}}));
    EXPECT_EQ(h.app->analysis_icon_state(2), AnalysisIconState::Analysed);

    // Analysed, even if only the suggestion is filled: no further job.
    h.view.clear_log();
    h.app->on_analysis_click(2);
    // This click accounts for the single pending mark expected below, the log having been emptied.
    // Its job sends no request, so the server's total stays at the one from the first click.
    h.app->on_analysis_click(0);   // the system prompt: not analysed but no counsellor message
    // An index past the end is ignored: it neither marks anything nor fails.
    h.app->on_analysis_click(99);
    h.settle();
    EXPECT_EQ(h.view.count(QStringLiteral("show_analysis_pending")), 1);
    EXPECT_EQ(analysis_requests(h.server).size(), 1u);
    EXPECT_TRUE(h.view.cards.empty());
}

// Without a chat client the job has nothing to send, yet it must still report back. Otherwise the
// mark would stay, the icon would remain pending and later clicks would be refused.
TEST(AnalysisClick, AJobThatAsksNothingClearsItsMarkAndRedraws) {
    EngineHarness h;
    h.start(false);   // no chat client
    h.app->add_message(QStringLiteral("assistant"), QStringLiteral("我在听"));
    h.view.clear_log();
    h.app->on_analysis_click(2);
    h.settle();
    EXPECT_FALSE(h.app->analysis_in_flight(2));
    EXPECT_TRUE(h.view.cards.empty());
    EXPECT_EQ(h.view.calls.last(), QStringLiteral("update_analysis_card|2"));
    EXPECT_EQ(h.app->analysis_icon_state(2), AnalysisIconState::Idle);
}

// A job remembers only a position, and after a load or a reset another message can stand at that
// position. The result must therefore also be tied to the conversation it was asked for. Both ways
// of replacing the conversation are run.
TEST(AnalysisResult, ALateResultNeverLandsInALaterConversation) {
    for (const bool via_load : {false, true}) {
        EngineHarness h;
        h.start();
        h.server.set_default_content(kAnalysis);
        h.app->add_message(QStringLiteral("assistant"), QStringLiteral("旧对话的回复"));
        h.app->on_analysis_click(2);   // job queued, not yet run
        ASSERT_TRUE(h.app->analysis_in_flight(2));

        CounselingAppTestPeer::round_records(*h.app).clear();
        if (via_load) {
            // The session lives only until the end of this block, while the app and the queued job
            // go on, so nothing later may depend on the pointer passed below.
            Session r(1, QStringLiteral("2026-01-01T00:00:00"), {SessionMessage(QStringLiteral("咨询师"), QStringLiteral("新的"))},
                      QString(), Json::object());
            h.view.answer({true});
            h.app->load_session(&r, nullptr);
        } else {
            h.view.answer({true});
            h.app->reset_conversation();
            h.app->add_message(QStringLiteral("assistant"), QStringLiteral("新对话的回复"));
        }
        // Prompt, welcome and one message: the new message sits at 2, exactly where the old job
        // points.
        ASSERT_EQ(h.app->messages().size(), 3u);
        // The new message at the same position is not held up or greyed by the old job.
        EXPECT_FALSE(h.app->analysis_in_flight(2));
        EXPECT_EQ(h.app->analysis_icon_state(2), AnalysisIconState::Idle);
        h.app->on_analysis_click(2);
        // The old job is still queued, as replacing the conversation does not remove it, and the
        // new click adds a second one.
        EXPECT_EQ(h.pool.pending(), 2);

        // The old job finishes first: nothing is stored and no card shows; the new one lands.
        h.pool.run_one();
        h.scheduler.run_posted();
        EXPECT_FALSE(has_analysis(h.app->messages()[2].analysis));
        EXPECT_TRUE(h.view.cards.empty());
        // The old job's end must not clear the mark of the new job at the same position, or a
        // third click could start a duplicate.
        EXPECT_TRUE(h.app->analysis_in_flight(2));
        h.settle();
        EXPECT_TRUE(has_analysis(h.app->messages()[2].analysis));
        EXPECT_EQ(h.view.cards.size(), 1u);
    }
}

// Storing the result and showing its card are separate steps, so a fault in the second leaves the
// first in place. A list instead of an object is refused before anything is stored, while a
// suggestion of the wrong type is found only after the analysis is on the message.
TEST(AnalysisResult, FaultyResultsGiveTheFailureCardAndARedraw) {
    struct Case {
        const char* name;
        QString reply;
        // Empty means that no card is expected.
        QString card_prefix;
        // True also for a reply that is not JSON: a fallback analysis is stored for it, so the
        // message counts as analysed and no error is logged.
        bool analysed_after;
        int error_lines;
    };
    const std::vector<Case> cases = {
        {"not a mapping", QStringLiteral("[1, 2]"), QStringLiteral("💡 建议：分析请求失败: "), false, 1},
        {"suggestion not text", QStringLiteral("{\"technique\": \"共情\", \"suggestion\": [\"a\"]}"),
         QStringLiteral("💡 建议：分析请求失败: "), true, 1},
        {"empty suggestion: no card", QStringLiteral("{\"technique\": \"共情\", \"suggestion\": \"\"}"), QString(), true, 0},
        {"unparseable reply", QStringLiteral("我觉得还不错"), QStringLiteral("💡 建议：AI返回格式异常，请手动分析"), true, 0},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start();
        h.server.set_default_content(c.reply);
        h.app->add_message(QStringLiteral("assistant"), QStringLiteral("嗯"));
        LogCapture log;
        h.view.clear_log();
        h.app->on_analysis_click(2);
        h.settle();
        if (c.card_prefix.isEmpty()) {
            EXPECT_TRUE(h.view.cards.empty()) << c.name;
        } else {
            ASSERT_EQ(h.view.cards.size(), 1u) << c.name;
            EXPECT_TRUE(h.view.cards[0].text.startsWith(c.card_prefix)) << c.name << h.view.cards[0].text.toStdString();
        }
        EXPECT_EQ(has_analysis(h.app->messages()[2].analysis), c.analysed_after) << c.name;
        EXPECT_EQ(log.count(QtCriticalMsg), c.error_lines) << c.name;
        if (c.error_lines) {
            EXPECT_TRUE(log.lines(QtCriticalMsg).first().startsWith(QStringLiteral("分析错误: "))) << c.name;
            EXPECT_EQ(h.view.calls.last(), QStringLiteral("update_analysis_card|2")) << c.name;
        }
        // Not analysed: the icon turns idle (blue) again and can be clicked once more.
        EXPECT_EQ(h.app->analysis_icon_state(2), c.analysed_after ? AnalysisIconState::Analysed : AnalysisIconState::Idle) << c.name;
    }
}

// The trainee counsels here, so user messages are labelled as the counsellor's and assistant
// messages as the client's.
TEST(AnalysisRequest, ContextFollowsTheTraineeRole) {
    EngineHarness h;
    h.start();
    h.server.set_default_content(kAnalysis);
    h.app->set_role(QStringLiteral("咨询师"));
    h.app->add_message(QStringLiteral("user"), QStringLiteral("你好"));
    h.app->add_message(QStringLiteral("assistant"), QStringLiteral("我睡不着"));
    h.app->add_message(QStringLiteral("user"), QStringLiteral("多久了"));
    // Index 4 is the third added message. The two before it, at 2 and 3, form the context checked
    // below.
    h.app->on_analysis_click(4);
    h.settle();
    const auto requests = analysis_requests(h.server);
    ASSERT_EQ(requests.size(), 1u);
    const QString prompt = analysed_utterance(requests[0]);
    EXPECT_TRUE(prompt.contains(QStringLiteral("咨询师: 你好\n来访者: 我睡不着"))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("多久了")));
}

}  // namespace
}  // namespace tessomir::test
