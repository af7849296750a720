// SPDX-License-Identifier: GPL-3.0-or-later
// DeepSeekService::chat through the real curl client against the loopback chat server.
#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "services/deepseek_service.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessomir {
namespace {

// Drives DeepSeekService::chat over real HTTP and checks the request it sends, its retries and
// pauses, and that the key stays out of errors and logs. The ChatTest fixture joins a loopback
// server with scripted replies, a sleeper that records pauses instead of waiting, and a log
// capture; each test scripts the replies first, then calls chat and reads back what the three
// collected. kKey is a made-up value, distinctive enough to be searched for in any text. The last
// test leaves the sleeper out to see the real pause.
const QString kKey = QStringLiteral("sk-test-5EcReT-7f3a");

class ChatTest : public ::testing::Test {
protected:
    DeepSeekService service(int timeout_ms = 3000) { return test::chat_client_of(server, kKey, sleeper, timeout_ms); }
    const std::vector<ChatMessage> one_message{{QStringLiteral("user"), QStringLiteral("你好")}};

    // Looks through the given text and also the log lines captured so far, so it belongs after the
    // call under test. An empty argument checks the log alone.
    void expect_no_key_anywhere(const QString& error_text) {
        EXPECT_FALSE(error_text.contains(kKey)) << error_text.toStdString();
        for (const auto& line : log.all()) EXPECT_FALSE(line.text.contains(kKey)) << line.text.toStdString();
    }

    test::FakeChatServer server;
    test::RecordingSleeper sleeper;
    test::LogCapture log;
};

TEST_F(ChatTest, SendsBodyMembersAndMessagesInOrderWithHeaders) {
    server.reply_content(QStringLiteral("我在听。"));
    const std::vector<ChatMessage> messages = {
        {QStringLiteral("system"), QStringLiteral("你是来访者")},
        {QStringLiteral("user"), QStringLiteral("第一句")},
        {QStringLiteral("assistant"), QStringLiteral("回答 \"引号\"\n换行")},
        {QStringLiteral("user"), QStringLiteral("第二句 😀")},
    };
    EXPECT_EQ(service().chat(messages), QStringLiteral("我在听。"));

    const auto requests = server.chat_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].header("Authorization").value_or(""), "Bearer " + kKey.toUtf8());
    EXPECT_EQ(requests[0].header("Content-Type").value_or(""), QByteArray("application/json"));

    const Json body = server.last_request_json();
    std::vector<std::string> members;
    for (const auto& item : body.items()) members.push_back(item.key());
    // Comparing the keys as a list fixes their order in the body as well as their names.
    EXPECT_EQ(members, (std::vector<std::string>{"model", "messages", "temperature", "max_tokens", "stream"}));
    EXPECT_EQ(body["model"], "deepseek-chat");
    // The call gave only the messages, so temperature, max_tokens and stream show the defaults of
    // chat().
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.9);
    EXPECT_EQ(body["max_tokens"], 2048);
    EXPECT_EQ(body["stream"], false);
    // Fatal on a mismatch, because the loop below indexes the body's messages by the size of the
    // sent list.
    ASSERT_EQ(body["messages"].size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        const Json& m = body["messages"][i];
        EXPECT_EQ(m, Json({{"role", to_std(messages[i].role)}, {"content", to_std(messages[i].content)}}));
    }

    // One pause before the (only) attempt.
    const auto pauses = sleeper.seconds();
    ASSERT_EQ(pauses.size(), 1u);
    // The pause is random within this range, so the test can only check its bounds.
    EXPECT_GE(pauses[0], 0.3);
    EXPECT_LE(pauses[0], 1.0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ChatTest, ArgumentsReachTheBody) {
    server.reply_content(QStringLiteral("ok"));
    service().chat(one_message, 0.2, 100, true);
    const Json body = server.last_request_json();
    EXPECT_DOUBLE_EQ(body["temperature"].get<double>(), 0.2);
    EXPECT_EQ(body["max_tokens"], 100);
    EXPECT_EQ(body["stream"], true);
}

struct FailingReply {
    const char* name;
    int status;
    QByteArray body;
    QString expected_error;  // "{url}" is replaced by the chat URL
};

TEST_F(ChatTest, EveryKindOfFailingReplyIsTriedThreeTimesThenPassedOn) {
    const FailingReply cases[] = {
        {"rate limited", 429, "{\"error\": \"slow down\"}", QStringLiteral("Rate limited")},
        {"rejected key", 401, "{\"error\": \"bad key " + kKey.toUtf8() + "\"}",
         QStringLiteral("401 Client Error: Unauthorized for url: {url}")},
        {"server error", 500, "oops", QStringLiteral("500 Server Error: Internal Server Error for url: {url}")},
        {"no choices", 200, "{\"id\": \"x\"}", {}},
        {"empty choices", 200, "{\"choices\": []}", {}},
        {"content not text", 200, "{\"choices\": [{\"message\": {\"content\": null}}]}", {}},
        {"not json", 200, "<html>gateway</html>", {}},
    };
    // Each case has its own server, pauses and log, which lets the counts below start from zero.
    for (const FailingReply& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeChatServer fresh;
        test::RecordingSleeper pauses;
        test::LogCapture lines;
        fresh.set_default_reply(test::FakeChatServer::kPath, test::ScriptedReply(c.status, c.body));
        const QString url = fresh.base_url() + QStringLiteral("/v1/chat/completions");
        DeepSeekService svc(kKey, make_curl_http_client(),
                            ChatEndpoint{fresh.base_url(), QStringLiteral("deepseek-chat"), 3000},
                            pauses.sleeper());
        QString error;
        try {
            svc.chat(one_message);
            ADD_FAILURE() << "a failing reply was returned as an answer";
        } catch (const Error& e) {
            error = e.text();
        }
        if (!c.expected_error.isEmpty()) {
            QString expected = c.expected_error;
            // replace() changes the string in place, hence the copy of the const row. The URL is
            // known only now, as each server has its own.
            EXPECT_EQ(error, expected.replace(QStringLiteral("{url}"), url));
        } else {
            // Rows without an expected text fail while the reply is being read; the test asks only
            // that some message reaches the caller.
            EXPECT_FALSE(error.isEmpty());
        }
        EXPECT_EQ(fresh.chat_requests().size(), 3u);
        // Three attempts give two warnings, one for each failure that is followed by a retry; the
        // third failure is logged as critical instead, with the same text the caller gets.
        EXPECT_EQ(lines.count(QtWarningMsg), 2);
        EXPECT_EQ(lines.lines(QtCriticalMsg), QStringList{QStringLiteral("chat 多次重试失败: ") + error});
        // pause, delay, pause, delay, pause
        const auto s = pauses.seconds();
        ASSERT_EQ(s.size(), 5u);
        // Even positions are the pauses before the three requests, odd ones the delays after a
        // failure. The delay starts at 1 s and then 2 s, with less than a second added at random:
        // 1.4 and 2.7 would pass, 2.0 as the first would not.
        for (size_t i : {0u, 2u, 4u}) {
            EXPECT_GE(s[i], 0.3);
            EXPECT_LE(s[i], 1.0);
        }
        EXPECT_GE(s[1], 1.0);
        EXPECT_LT(s[1], 2.0);
        EXPECT_GE(s[3], 2.0);
        EXPECT_LT(s[3], 3.0);
        EXPECT_FALSE(error.contains(kKey));
        for (const auto& line : lines.all()) EXPECT_FALSE(line.text.contains(kKey)) << line.text.toStdString();
    }
}

TEST_F(ChatTest, FirstAttemptFailsSecondSucceeds) {
    // Scripted replies are used up in the order they were queued, so the 503 meets the first
    // attempt and the text the second.
    server.reply_status(503, "busy");
    server.reply_content(QStringLiteral("第二次的回答"));
    EXPECT_EQ(service().chat(one_message), QStringLiteral("第二次的回答"));
    EXPECT_EQ(server.chat_requests().size(), 2u);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    EXPECT_EQ(log.count(QtCriticalMsg), 0);
    EXPECT_TRUE(log.lines(QtWarningMsg).value(0).startsWith(QStringLiteral("chat 第 1 次失败，")));
    // The delay in the middle of the line is random, so only the text before and after it is
    // compared.
    EXPECT_TRUE(log.lines(QtWarningMsg).value(0).endsWith(
        QStringLiteral("s 后重试: 503 Server Error: Service Unavailable for url: ") + server.base_url() +
        QStringLiteral("/v1/chat/completions")));
}

TEST_F(ChatTest, ServerThatNeverAnswersTimesOutAndIsRetried) {
    // Held for 5000 ms against a timeout of 300 ms, the first reply can't arrive in time. Its
    // request still reached the server, which is why two are counted below.
    server.reply_content(QStringLiteral("太迟了"), 5000);
    server.reply_content(QStringLiteral("及时"));
    EXPECT_EQ(service(300).chat(one_message), QStringLiteral("及时"));
    EXPECT_EQ(server.chat_requests().size(), 2u);
    EXPECT_EQ(log.count(QtWarningMsg), 1);
    expect_no_key_anywhere(log.lines(QtWarningMsg).value(0));
}

TEST_F(ChatTest, UnreachableServerFailsWithoutShowingTheKey) {
    int dead_port = 0;
    {
        test::FakeHttpServer gone;
        // The port is noted while the server holds it; once the block ends the server is gone and
        // connecting to that port should fail.
        dead_port = gone.port();
    }
    DeepSeekService svc(kKey, make_curl_http_client(),
                        ChatEndpoint{QStringLiteral("http://127.0.0.1:%1").arg(dead_port)}, sleeper.sleeper());
    QString error;
    try {
        svc.chat(one_message);
    } catch (const Error& e) {
        error = e.text();
    }
    EXPECT_FALSE(error.isEmpty());
    // A failed connection is retried like a bad status: two warnings, then one critical line.
    EXPECT_EQ(log.count(QtWarningMsg), 2);
    EXPECT_EQ(log.count(QtCriticalMsg), 1);
    expect_no_key_anywhere(error);
}

TEST_F(ChatTest, PlainHttpToARemoteHostIsNeverSent) {
    DeepSeekService svc(kKey, make_curl_http_client(), ChatEndpoint{QStringLiteral("http://api.example.com")},
                        sleeper.sleeper());
    // The loopback servers of the other tests are also reached over plain http, so it is the
    // remote host that makes the difference here.
    EXPECT_THROW(svc.chat(one_message), Error);
    expect_no_key_anywhere({});
}

TEST_F(ChatTest, KeyWithALineBreakIsNotSentAsAHeader) {
    // The server would answer any request with success, so the Error and the empty request list
    // below together show that the call was refused before sending.
    server.set_default_content(QStringLiteral("ok"));
    DeepSeekService svc(QStringLiteral("sk-abc\r\nX-Injected: 1"), make_curl_http_client(),
                        ChatEndpoint{server.base_url()}, sleeper.sleeper());
    EXPECT_THROW(svc.chat(one_message), Error);
    EXPECT_TRUE(server.chat_requests().empty());
    // Only the part before the line break is searched for, as a log line could show the key cut at
    // that point.
    for (const auto& line : log.all()) EXPECT_FALSE(line.text.contains(QStringLiteral("sk-abc")));
}

TEST_F(ChatTest, OneInstanceServesConcurrentCalls) {
    server.set_default_content(QStringLiteral("同时"));
    // One const instance is shared by the three threads, so chat() must keep no state of a single
    // call in the service.
    const DeepSeekService shared = service();
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            if (shared.chat(one_message) == QStringLiteral("同时")) ++answered;
        });
    // The threads hold references to the locals above, so they must end before the results are
    // read and the test returns.
    for (auto& t : threads) t.join();
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(server.chat_requests().size(), 3u);
}

TEST(ChatRealPause, EvenAFirstSuccessWaitsThePauseBeforeItsRequest) {
    test::FakeChatServer server;
    server.reply_content(QStringLiteral("好"));
    DeepSeekService svc(kKey, make_curl_http_client(), ChatEndpoint{server.base_url()});
    // The pause is the real one: a ticker on another thread ticks while the call is in it,
    // before anything reaches the server.
    std::atomic<bool> calling{true};
    std::atomic<int> ticks_before_request{0};
    std::thread ticker([&] {
        while (calling && server.chat_requests().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Checked again after the sleep, so a tick during which the request arrived isn't
            // counted. With the 0.3 s minimum the other tests allow, about 30 ticks of 10 ms fit;
            // asking for just one keeps the test steady on a slow machine.
            if (server.chat_requests().empty()) ++ticks_before_request;
        }
    });
    EXPECT_EQ(svc.chat({{QStringLiteral("user"), QStringLiteral("嗨")}}), QStringLiteral("好"));
    // Ends the ticker even if the call returned without any request reaching the server; join()
    // would otherwise wait forever.
    calling = false;
    ticker.join();
    EXPECT_EQ(server.chat_requests().size(), 1u);
    EXPECT_GT(ticks_before_request, 0);
}

}  // namespace
}  // namespace tessomir
