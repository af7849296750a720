// SPDX-License-Identifier: GPL-3.0-or-later
// Results that arrive after their conversation was replaced: chat replies and errors, and
// analyses, touch only the conversation and the round records they were asked for.
#include "engine_harness.h"

#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

const QString kCounsellor = QStringLiteral("咨询师");

// Sends `text`; the request stays queued on the inline pool until the test runs it.
void send_unanswered(EngineHarness& h, const QString& text) {
    h.view.input = text;
    h.app->send_message();
    ASSERT_EQ(h.pool.pending(), 1);
    ASSERT_TRUE(h.view.input_locked);
}

TEST(LateChatResults, AReplyOrErrorForAReplacedConversationIsDroppedAndTheInputUnlocked) {
    struct Case {
        const char* name;
        bool error;                  // the request fails instead of answering
        bool role_switch;            // replaced by a role switch instead of 结束咨询
    };
    const Case cases[] = {
        {"reply after 结束咨询", false, false},
        {"error after 结束咨询", true, false},
        {"reply after a role switch", false, true},
        {"error after a role switch", true, true},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.start();
        if (c.error) {
            h.server.reply_status(401, "{}");
        } else {
            h.server.reply_content(QStringLiteral("迟到的回复"));
        }
        send_unanswered(h, QStringLiteral("你好"));
        if (c.role_switch) {
            h.view.answer({true, false, true});   // switch, not saved, discard
            h.app->set_role(kCounsellor);
        } else {
            h.view.answer({false, true});         // not saved, discard
            h.app->end_session();
        }
        const int generation = h.app->conversation_generation();
        ASSERT_EQ(h.app->messages().size(), 2u) << c.name;
        const auto records_before = h.app->current_session_messages();
        const auto log_before = h.log_records().size();

        h.settle();

        EXPECT_EQ(h.app->conversation_generation(), generation) << c.name;
        EXPECT_EQ(h.app->messages().size(), 2u) << c.name;
        EXPECT_EQ(h.app->current_session_messages(), records_before) << c.name;
        EXPECT_EQ(h.log_records().size(), log_before) << c.name;
        EXPECT_FALSE(h.app->is_processing()) << c.name;
        EXPECT_FALSE(h.view.input_locked) << c.name;
        EXPECT_TRUE(h.view.hint.isEmpty()) << c.name;
        EXPECT_FALSE(h.app->timer_running()) << c.name;

        // The fresh conversation works as usual afterwards.
        h.send(QStringLiteral("重新开始"), QStringLiteral("好的"));
        ASSERT_EQ(h.app->messages().size(), 4u) << c.name;
        EXPECT_EQ(h.app->messages()[3].content, QStringLiteral("好的")) << c.name;
    }
}

TEST(LateChatResults, AReplyForTheLiveConversationStillLands) {
    EngineHarness h;
    h.start();
    h.server.reply_content(QStringLiteral("准时的回复"));
    send_unanswered(h, QStringLiteral("你好"));
    h.settle();
    ASSERT_EQ(h.app->messages().size(), 4u);
    EXPECT_EQ(h.app->messages()[3].content, QStringLiteral("准时的回复"));
}

}  // namespace
}  // namespace tessomir::test
