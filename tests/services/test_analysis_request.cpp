// SPDX-License-Identifier: GPL-3.0-or-later
// analyze_counselor_message end to end: both requirement blocks, the context window, the
// system message, the cascade on the reply, and the request-failure mapping.
#include "core/json.h"
#include "services/deepseek_service.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Drives the real service over the curl client against a local fake server. A test scripts the
// reply, calls analyze_counselor_message, then checks three things: the request the server
// recorded, the Json that came back and the captured log. GoogleTest builds a new fixture object
// for each test, so replies and log lines do not carry over.
class AnalysisRequestTest : public ::testing::Test {
protected:
    // Builds a new service at each call, aimed at the fixture's server, so two calls in one test
    // share no service object.
    DeepSeekService service() {
        return DeepSeekService(QStringLiteral("sk-analysis"), make_curl_http_client(),
                               ChatEndpoint{server.base_url(), QStringLiteral("deepseek-chat"), 3000},
                               sleeper.sleeper());
    }
    // The two messages of the last request as (role, content).
    std::vector<std::pair<std::string, std::string>> sent_messages() {
        std::vector<std::pair<std::string, std::string>> out;
        // Kept in a named variable because the loop walks a reference into it; looping straight
        // over last_request_json()["messages"] could leave that reference pointing into a
        // destroyed temporary.
        const Json body = server.last_request_json();
        for (const Json& m : body["messages"])
            out.emplace_back(m["role"].get<std::string>(), m["content"].get<std::string>());
        return out;
    }

    test::FakeChatServer server;
    test::RecordingSleeper sleeper;
    test::LogCapture log;
};

TEST_F(AnalysisRequestTest, CounselorRoleSendsItsBlockAndOnlyTheLastTenContextLines) {
    server.reply_content(QStringLiteral("{\"technique\": \"共情\", \"highlight\": \"h\", \"weakness\": \"w\", \"suggestion\": \"s\"}"));
    QStringList context;
    for (int i = 1; i <= 15; ++i) context << QStringLiteral("来访者: 第%1句").arg(i);
    const Json result = service().analyze_counselor_message(QStringLiteral("你愿意多说一点吗？"), context,
                                                            QStringLiteral("认知行为"));
    // No role is passed in the call above, so this text also fixes the counselor block as the
    // default.
    const std::string expected_user =
        "你是一位资深认知行为督导师。分析以下咨询师发言。\n"
        "\n"
        "输出JSON，包含：\n"
        "- \"technique\": 使用的技术（结合当前流派）\n"
        "- \"highlight\": 精彩点\n"
        "- \"weakness\": 不足\n"
        "- \"suggestion\": 改进建议（具体可操作）\n"
        "\n"
        "上下文：\n"
        "来访者: 第6句\n来访者: 第7句\n来访者: 第8句\n来访者: 第9句\n来访者: 第10句\n"
        "来访者: 第11句\n来访者: 第12句\n来访者: 第13句\n来访者: 第14句\n来访者: 第15句\n"
        "发言（咨询师）：你愿意多说一点吗？\n"
        "只输出JSON，不要有任何其他文字。";
    const auto messages = sent_messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], std::make_pair(std::string("system"),
                                          std::string("你是资深认知行为督导师，擅长从认知行为理论视角分析咨询对话。")));
    EXPECT_EQ(messages[1], std::make_pair(std::string("user"), expected_user));
    EXPECT_EQ(result, Json::parse(R"({"technique": "共情", "highlight": "h", "weakness": "w", "suggestion": "s"})"));
    EXPECT_TRUE(log.empty());
}

TEST_F(AnalysisRequestTest, ClientRoleWithoutContextSendsOneEmptyLine) {
    // The reply sits inside a Markdown code fence, so the fence has to be taken off before the
    // object parses.
    server.reply_content(QStringLiteral("```json\n{\"technique\": \"空椅子\", \"goal\": \"g\", \"suggestion\": \"s\"}\n```"));
    const Json result = service().analyze_counselor_message(QStringLiteral("我们试试看。"), {},
                                                            QStringLiteral("格式塔"), QStringLiteral("client"));
    // An empty context still keeps its heading, followed by one blank line, and the speech label
    // stays 咨询师 although the role is client.
    const std::string expected_user =
        "你是一位资深格式塔督导师。分析以下咨询师发言。\n"
        "\n"
        "输出JSON，包含：\n"
        "- \"technique\": 使用的技术（结合当前流派）\n"
        "- \"goal\": 谈话目的\n"
        "- \"suggestion\": 下一步的建议（具体可操作）\n"
        "\n"
        "上下文：\n"
        "\n"
        "发言（咨询师）：我们试试看。\n"
        "只输出JSON，不要有任何其他文字。";
    const auto messages = sent_messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].second, std::string("你是资深格式塔督导师，擅长从格式塔理论视角分析咨询对话。"));
    EXPECT_EQ(messages[1].second, expected_user);
    EXPECT_EQ(result, Json::parse(R"({"technique": "空椅子", "goal": "g", "suggestion": "s"})"));
}

TEST_F(AnalysisRequestTest, OnlyTheExactWordClientSelectsTheClientBlock) {
    // A capital letter and a null string both fall back to the counselor block instead of failing.
    for (const QString& role : {QStringLiteral("Client"), QStringLiteral("counselor"), QString()}) {
        SCOPED_TRACE(role.toStdString());
        server.reply_content(QStringLiteral("{}"));
        service().analyze_counselor_message(QStringLiteral("嗯"), {QStringLiteral("a: b")}, QStringLiteral("人本"), role);
        const std::string user = sent_messages().at(1).second;
        EXPECT_NE(user.find("- \"highlight\": 精彩点\n- \"weakness\": 不足\n"), std::string::npos);
        // 谈话目的 occurs in the client block alone, so its absence shows that the two blocks were not
        // mixed.
        EXPECT_EQ(user.find("谈话目的"), std::string::npos);
    }
}

TEST_F(AnalysisRequestTest, FailedRequestGivesTheFailureMappingWithoutGoal) {
    for (const QString& role : {QStringLiteral("client"), QStringLiteral("counselor")}) {
        SCOPED_TRACE(role.toStdString());
        test::FakeChatServer busy;
        // A default reply answers every attempt; a single queued 429 would be used up by the first
        // try and the retries would meet something else.
        busy.set_default_reply(test::FakeChatServer::kPath, test::ScriptedReply(429, "{}"));
        test::LogCapture lines;
        DeepSeekService svc(QStringLiteral("sk-analysis"), make_curl_http_client(),
                            ChatEndpoint{busy.base_url()}, sleeper.sleeper());
        const Json result = svc.analyze_counselor_message(QStringLiteral("嗯"), {}, QStringLiteral("认知行为"), role);
        // Comparing the dumped text checks key order as well as values. The client role gets the
        // same keys, without "goal", and the error text travels in "suggestion".
        EXPECT_EQ(result.dump(), std::string(R"({"technique":"","highlight":"","weakness":"",)"
                                             R"("suggestion":"分析请求失败: Rate limited","raw":""})"));
        // Two critical lines in this order: the chat layer reports that its retries are used up,
        // then the analysis reports its own failure.
        EXPECT_EQ(lines.lines(QtCriticalMsg), QStringList({QStringLiteral("chat 多次重试失败: Rate limited"),
                                                         QStringLiteral("分析失败: Rate limited")}));
    }
}

TEST_F(AnalysisRequestTest, UnparseableReplyGivesTheFormatFallback) {
    server.reply_content(QStringLiteral("我觉得这句话很好。"));
    const Json result = service().analyze_counselor_message(QStringLiteral("嗯"), {}, QStringLiteral("认知行为"));
    // Unlike the request failure, this fallback has "goal", puts "raw" first and keeps the model's
    // text there, so the user can still read it.
    EXPECT_EQ(result.dump(), std::string(R"({"raw":"我觉得这句话很好。","technique":"","goal":"","highlight":"",)"
                                         R"("weakness":"","suggestion":"AI返回格式异常，请手动分析"})"));
    // The request itself succeeded, so the unreadable reply is a warning and nothing is logged as
    // critical.
    EXPECT_EQ(log.lines(QtWarningMsg), QStringList{QStringLiteral("无法解析JSON，返回原始文本: 我觉得这句话很好。")});
    EXPECT_EQ(log.count(QtCriticalMsg), 0);
}

}  // namespace
}  // namespace tessomir
