// SPDX-License-Identifier: GPL-3.0-or-later
// generate_session_summary end to end: the request text, the parsed result and the fallbacks.
#include "core/json.h"
#include "services/deepseek_service.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Sends round records through a real HTTP client to a fake chat server and checks both directions:
// the prompt that arrives and the summary and state that come back. A test scripts the server's
// reply where it needs one, calls generate_session_summary, then looks at the received requests
// and the captured log. GoogleTest builds a new fixture for each test, so requests, delays and log
// lines don't carry over.
class SummaryRequestTest : public ::testing::Test {
protected:
    // Hands in the recording sleeper, so the pauses between failed attempts are noted by the
    // fixture.
    DeepSeekService service() {
        return DeepSeekService(QStringLiteral("sk-summary"), make_curl_http_client(),
                               ChatEndpoint{server.base_url(), QStringLiteral("deepseek-chat"), 3000},
                               sleeper.sleeper());
    }
    // A null argument leaves its key out altogether, which is not the same as a key holding JSON
    // null. This is how the tests make records without a speaker or without content.
    static Json record(const char* speaker, const char* content) {
        Json r = Json::object();
        if (speaker) r["speaker"] = speaker;
        if (content) r["content"] = content;
        r["analysis"] = nullptr;
        r["timestamp"] = "2026-12-20T10:00:00.000000";
        return r;
    }
    const Json kDefault = Json::parse(R"({"belief_intensity": 8, "defense_level": 7, "insight_gained": false})");

    test::FakeChatServer server;
    test::RecordingSleeper sleeper;
    test::LogCapture log;
};

TEST_F(SummaryRequestTest, SendsTheExactPromptAsOneUserMessage) {
    server.reply_content(QStringLiteral("来访者讨论了失眠。\n{\"belief_intensity\": 6, \"defense_level\": 5, \"insight_gained\": true}"));
    // The last two records cover the gaps: a missing speaker is written as "未知", and missing
    // content leaves just the speaker, a colon and a space. The line break inside the second
    // record goes into the prompt unchanged.
    const std::vector<Json> records = {record("咨询师", "最近睡得怎么样？"), record("来访者", "不太好。\n总是醒。"),
                                       record(nullptr, "没有说话人"), record("来访者", nullptr)};
    const auto [summary, state] = service().generate_session_summary(records);

    const char* expected =
        "请根据以下对话，完成两件事：\n"
        "1. 生成一段简洁的咨询摘要（约100字），包括来访者核心困扰、情绪变化、咨询师干预方向。\n"
        "2. 基于咨询师和来访者的互动，评估来访者当前的心理状态（JSON格式），包含：\n"
        "   - belief_intensity: 核心信念强度(1-10)，数值越高越坚信自己的负面看法\n"
        "   - defense_level: 防御水平(1-10)，数值越高越抗拒深入探讨\n"
        "   - insight_gained: 本轮是否有重大领悟（true/false）\n"
        "\n"
        "对话内容：\n"
        "咨询师: 最近睡得怎么样？\n"
        "来访者: 不太好。\n总是醒。\n"
        "未知: 没有说话人\n"
        "来访者: \n"
        "\n"
        "输出格式：先输出摘要文本，然后另起一行输出JSON（不要有其他文字）。";
    const Json body = server.last_request_json();
    // Must stop the test on a mismatch, since the next lines index the first message.
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_EQ(body["messages"][0]["content"].get<std::string>(), std::string(expected));

    EXPECT_EQ(summary, QStringLiteral("来访者讨论了失眠。"));
    EXPECT_EQ(state, Json::parse(R"({"belief_intensity": 6, "defense_level": 5, "insight_gained": true})"));
    EXPECT_TRUE(log.empty());
}

// Without records there is nothing to summarise, so the fixed text and the default state come back
// with no request made.
TEST_F(SummaryRequestTest, EmptyRoundSendsNothing) {
    const auto [summary, state] = service().generate_session_summary({});
    EXPECT_EQ(summary, QStringLiteral("本次咨询无实质对话。"));
    EXPECT_EQ(state, kDefault);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(SummaryRequestTest, FailedRequestGivesTheFixedFallbackAndOneSummaryError) {
    // Set as the default reply so that the retries get the 429 as well; all three attempts have to
    // fail for the fallback to be reached.
    server.set_default_reply(test::FakeChatServer::kPath, test::ScriptedReply(429, "{}"));
    const auto [summary, state] = service().generate_session_summary({record("来访者", "你好")});
    EXPECT_EQ(summary, QStringLiteral("摘要生成失败。"));
    EXPECT_EQ(state, kDefault);
    EXPECT_EQ(server.chat_requests().size(), 3u);
    // The order shows the path of the failure: the retry code logs its last attempt first, then
    // the summary code logs the same message under its own prefix.
    EXPECT_EQ(log.lines(QtCriticalMsg), QStringList({QStringLiteral("chat 多次重试失败: Rate limited"),
                                                     QStringLiteral("摘要生成失败: Rate limited")}));
}

// The failure happens while the prompt is being built, before the retry code is involved. That is
// why there is one critical line here and not the two of a failed request.
TEST_F(SummaryRequestTest, RecordThatIsNoMappingFallsBackWithoutRequest) {
    const auto [summary, state] = service().generate_session_summary({Json("只是一段文字")});
    EXPECT_EQ(summary, QStringLiteral("摘要生成失败。"));
    EXPECT_EQ(state, kDefault);
    EXPECT_TRUE(server.requests().empty());
    ASSERT_EQ(log.count(QtCriticalMsg), 1);
    EXPECT_TRUE(log.lines(QtCriticalMsg)[0].startsWith(QStringLiteral("摘要生成失败: ")));
}

// A reply without any "{" is not an error: it becomes the summary, trimmed, and the state takes
// its defaults.
TEST_F(SummaryRequestTest, UnformattedReplyBecomesTheSummary) {
    server.reply_content(QStringLiteral("  模型没有给出状态。  "));
    const auto [summary, state] = service().generate_session_summary({record("来访者", "你好")});
    EXPECT_EQ(summary, QStringLiteral("模型没有给出状态。"));
    EXPECT_EQ(state, kDefault);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tessomir
