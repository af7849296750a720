// SPDX-License-Identifier: GPL-3.0-or-later
// Drafting a profile from material text: the request sent and the reading of the reply.
#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "services/client_info_extraction.h"
#include "services/deepseek_service.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Checks how free-form model replies become a client profile, first by calling
// parse_client_info_reply on literal texts, then by running extract_client_info over HTTP against
// a loopback chat server. The parser tests compare the cleaned mapping or expect an Error. The
// Extraction fixture supplies the server and a service without real pauses, and its tests inspect
// the request that was sent, the mapping that came back and the errors of a refused request and a
// prose answer.
TEST(ClientInfoReply, ToleratesTheUsualWrappings) {
    struct Case {
        const char* reply;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name": "王芳", "age": 35, "gender": "女性"})", R"({"name": "王芳", "age": 35, "gender": "女性"})"},
        {"```json\n{\"name\": \"王芳\", \"age\": 35}\n```", R"({"name": "王芳", "age": 35})"},
        {"好的，提取结果如下：\n{\"name\": \"李强\", \"gender\": \"男\"}\n希望有帮助。",
         R"({"name": "李强", "gender": "男性"})"},
        {"{name: '李强', age: '42岁', }", R"({"name": "李强", "age": 42})"},
        // Key order of the result is the key table's, whatever the model wrote.
        {R"({"scale_scores": {"PHQ-9": "14分", "GAD-7": 9, "备注": "无"}, "emotion_state": "焦虑", "name": "A"})",
         R"({"name": "A", "emotion_state": "焦虑", "scale_scores": {"PHQ-9": 14, "GAD-7": 9}})"},
        // Unknown keys and unusable values are left out so the defaults apply.
        {R"({"name": "", "age": "不详", "gender": null, "hobby": "跑步", "scale_scores": [1, 2]})", "{}"},
        {R"({"common_actions": ["搓手", "低头"], "age": 28.6})", R"({"age": 29, "common_actions": "搓手，低头"})"},
    };
    for (const Case& c : cases) {
        // The dumped line is compared as text, so key order and number types count too. An age of
        // 28.6 must come out as 29 and a score of "14分" as the number 14, while the "备注" entry,
        // whose value holds no number, is dropped from the scores.
        EXPECT_EQ(dump_line(parse_client_info_reply(QString::fromUtf8(c.reply))), c.expected) << c.reply;
    }
}

TEST(ClientInfoReply, AReplyWithoutAnObjectIsAFailure) {
    // The list and the quoted name are valid JSON, but only an object can be a profile, so they
    // fail like the plain prose and the empty reply.
    for (const char* reply : {"抱歉，我无法从资料中提取信息。", "[1, 2, 3]", "", "\"王芳\""}) {
        EXPECT_THROW(parse_client_info_reply(QString::fromUtf8(reply)), Error) << reply;
    }
}

class Extraction : public ::testing::Test {
protected:
    DeepSeekService service() {
        // The empty sleeper makes the pauses between attempts take no time, so a failing case
        // doesn't slow the test.
        return DeepSeekService(QStringLiteral("sk-extract-test"), make_curl_http_client(),
                               ChatEndpoint{server.base_url(), QStringLiteral("deepseek-chat"), 3000},
                               [](double) {});
    }
    test::FakeChatServer server;
    test::LogCapture log;   // the retry warnings of the failing case
};

TEST_F(Extraction, SendsTheWholeMaterialAndReadsTheReply) {
    server.reply_content(QStringLiteral("```json\n{\"name\": \"赵敏\", \"age\": 31, \"gender\": \"女性\"}\n```"));
    const QString material = QStringLiteral("第一段：赵敏，31岁。\n第二段：最近失眠。\n😀 结尾");
    const Json mapping = service().extract_client_info(material);
    EXPECT_EQ(dump_line(mapping), R"({"name": "赵敏", "age": 31, "gender": "女性"})");

    ASSERT_EQ(server.chat_requests().size(), 1u);
    const Json body = server.last_request_json();
    const Json& messages = body["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["role"], "system");
    const QString instruction = to_qstring(messages[0]["content"].get<std::string>());
    // The keys are looked up in the system message, since the model can only return those it was
    // told about.
    for (const char* key : {"name", "age", "gender", "personality_traits", "emotion_state", "speaking_style",
                            "common_actions", "scale_scores"}) {
        EXPECT_TRUE(instruction.contains(QString::fromUtf8(key))) << key;
    }
    EXPECT_EQ(messages[1]["role"], "user");
    // The material must appear unbroken, with its line breaks and the emoji; contains() leaves
    // room for other text around it.
    EXPECT_TRUE(to_qstring(messages[1]["content"].get<std::string>()).contains(material));
}

TEST_F(Extraction, ServiceFailureAndUnreadableReplyBothThrowShowableTexts) {
    // As the default reply it answers each attempt, so a retry meets the same 401.
    server.set_default_reply(test::FakeChatServer::kPath, {401, R"({"error": "bad key"})"});
    try {
        service().extract_client_info(QStringLiteral("资料"));
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_FALSE(e.text().contains(QStringLiteral("sk-extract-test")));
    }

    // A server of its own, so the 401 default above plays no part: here the request succeeds and
    // only the reading of the answer can fail.
    test::FakeChatServer prose;
    prose.reply_content(QStringLiteral("这份资料信息不足。"));
    const DeepSeekService on_prose(QStringLiteral("k"), make_curl_http_client(),
                                   ChatEndpoint{prose.base_url(), QStringLiteral("deepseek-chat"), 3000}, [](double) {});
    EXPECT_THROW(on_prose.extract_client_info(QStringLiteral("资料")), Error);
}

}  // namespace
}  // namespace tessomir
