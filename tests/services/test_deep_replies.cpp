// SPDX-License-Identifier: GPL-3.0-or-later
// Replies nested tens of thousands of levels deep (a hostile or broken server) end in the
// readers' usual fallbacks: the depth is checked on the raw bytes, before any tree exists.
#include "services/aip_speech.h"
#include "services/deepseek_service.h"
#include "services/json_salvage.h"
#include "services/summary_parser.h"
#include "support/fake_baidu_server.h"
#include "support/fake_chat_server.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace tessomir {
namespace {

// Nests arrays 55000 levels deep and hands them to the reply readers, which must give their
// fallback or throw an Error instead of exhausting the stack. deep_text(3) gives "[[[]]]",
// balanced and valid JSON, so depth is the only thing wrong with it. The first test passes the
// text straight to the parsers, the second lets loopback chat and speech servers send it.
QString deep_text(int levels) {
    return QString(levels, QLatin1Char('[')) + QString(levels, QLatin1Char(']'));
}

TEST(DeepReplies, ModelRepliesFallBackWithoutCrashing) {
    const QString deep = deep_text(55000);
    // Here the nesting sits inside an object, in a code fence after prose, so the readers that
    // search a text for its JSON meet the depth as well.
    const QString wrapped = QStringLiteral("分析：```json\n{\"a\": ") + deep + QStringLiteral("}\n```");
    EXPECT_EQ(parse_summary_response(QStringLiteral("总结。\n{\"x\": ") + deep + QStringLiteral("}")).second,
              default_state_assessment());
    for (const QString& reply : {deep, wrapped}) {
        const Json salvaged = extract_json_from_text(reply);
        EXPECT_TRUE(salvaged.is_object());   // the unparseable-reply mapping
        EXPECT_EQ(salvage_json(reply), std::nullopt);
    }
}

TEST(DeepReplies, ChatAndSpeechRepliesFailCleanly) {
    test::FakeChatServer chat_server;
    const QByteArray deep = deep_text(55000).toUtf8();
    chat_server.set_default_reply(test::FakeChatServer::kPath, test::ScriptedReply{200, "{\"choices\": " + deep + "}"});
    DeepSeekService chat(QStringLiteral("sk-deep"), make_curl_http_client(),
                         ChatEndpoint{chat_server.base_url(), QStringLiteral("deepseek-chat")}, [](double) {});
    test::LogCapture log;
    EXPECT_THROW(chat.chat({{QStringLiteral("user"), QStringLiteral("你好")}}), Error);
    EXPECT_THROW(chat.extract_client_info(QStringLiteral("姓名：李华")), Error);

    test::FakeBaiduServer speech_server;
    // The deep text answers the token request, so asr() fails before it has a token to send audio
    // with.
    speech_server.set_default_reply(test::FakeBaiduServer::kTokenPath, test::ScriptedReply{200, deep});
    AipSpeech speech(QStringLiteral("1"), QStringLiteral("api"), QStringLiteral("secret"), speech_server.endpoints(),
                     make_curl_http_client());
    EXPECT_THROW(speech.asr(QByteArray(32, '\0'), QStringLiteral("wav"), 16000), Error);
    // The logged limit shows that the depth check refused a reply, not some other failure.
    EXPECT_TRUE(log.contains(QStringLiteral("嵌套层数超过 256 层")));
}

}  // namespace
}  // namespace tessomir
