// SPDX-License-Identifier: GPL-3.0-or-later
// DeepSeekService::chat_stream through the real curl client against the loopback chat server.
#include "core/error.h"
#include "core/json.h"
#include "services/deepseek_service.h"
#include "services/network_error_text.h"
#include "support/fake_chat_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessomir {
namespace {

using test::FakeChatServer;

// Runs DeepSeekService::chat_stream over real HTTP and checks what its callbacks receive, what it
// returns and how broken streams are retried. A test queues scripted streams, whole, cut, gated or
// dropped, then passes the Recorder's events to the call. The Recorder notes deltas and discards
// in one list, so the order between received text and a failed attempt can be compared. Where
// timing matters, a ChunkGate holds the server back until the test lets further chunks go.
const QString kKey = QStringLiteral("sk-test-5EcReT-7f3a");

// What the events reported, in order: "+text" for a delta, "discard" for a failed attempt.
class Recorder {
public:
    // The callbacks capture this, so the Recorder must outlive the call they are passed to.
    ChatStreamEvents events() {
        return {[this](const QString& d) { add(QStringLiteral("+") + d); },
                [this] { add(QStringLiteral("discard")); }};
    }
    QStringList seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    void add(const QString& s) {
        std::lock_guard lock(mutex_);
        seen_ << s;
    }

private:
    mutable std::mutex mutex_;
    QStringList seen_;
};

class StreamTest : public ::testing::Test {
protected:
    DeepSeekService service(int timeout_ms = 3000) { return test::chat_client_of(server, kKey, sleeper, timeout_ms); }
    const std::vector<ChatMessage> one_message{{QStringLiteral("user"), QStringLiteral("你好")}};
    const QStringList deltas{QStringLiteral("我"), QStringLiteral("明白😀，"), QStringLiteral("请继续说。")};

    FakeChatServer server;
    test::RecordingSleeper sleeper;
    test::LogCapture log;
    Recorder recorder;
};

TEST_F(StreamTest, TheRequestIsTheUnstreamedOneWithStreamTrue) {
    server.reply_content(QStringLiteral("a"));
    server.reply_stream(FakeChatServer::event_chunks(deltas));
    service().chat(one_message);
    service().chat_stream(one_message, recorder.events());
    const auto requests = server.chat_requests();
    ASSERT_EQ(requests.size(), 2u);
    QByteArray plain = requests[0].body;
    EXPECT_TRUE(plain.contains("\"stream\":false"));
    // replace() edits the copied body in place; after that one change the two requests must match
    // byte for byte.
    EXPECT_EQ(plain.replace("\"stream\":false", "\"stream\":true"), requests[1].body);
    EXPECT_EQ(requests[1].header("Authorization").value_or(""), "Bearer " + kKey.toUtf8());
}

TEST_F(StreamTest, DeltasArriveInOrderAndTheWholeTextIsReturned) {
    // One body, cut inside "data:", inside a four-byte character and between CR and LF.
    QByteArray body = FakeChatServer::joined(FakeChatServer::event_chunks(deltas));
    // The emoji takes four bytes, so cuts at +1 and +3 split it into pieces of one, two and one
    // byte. No delta may show a broken character.
    const qsizetype emoji = body.indexOf("\xF0\x9F\x98\x80");
    server.reply_stream(FakeChatServer::cut(body, {3, emoji + 1, emoji + 3, body.size() - 2}));
    EXPECT_EQ(service().chat_stream(one_message, recorder.events()), deltas.join(QString()));
    EXPECT_EQ(recorder.seen(), (QStringList{QStringLiteral("+我"), QStringLiteral("+明白😀，"),
                                            QStringLiteral("+请继续说。")}));
}

TEST_F(StreamTest, EachDeltaIsHandedOutBeforeTheNextChunkIsSent) {
    auto gate = std::make_shared<test::ChunkGate>();
    server.reply_stream(FakeChatServer::event_chunks(deltas), gate);
    std::mutex m;
    std::condition_variable cv;
    int handed = 0;
    ChatStreamEvents events{[&](const QString&) {
                                std::lock_guard lock(m);
                                ++handed;
                                cv.notify_all();
                            },
                            {}};
    std::thread caller([&] { service().chat_stream(one_message, events); });
    gate->release(2);   // the role chunk and the first delta
    {
        std::unique_lock lock(m);
        // Waits for the callback with a limit, so a delta held back until the stream's end fails
        // the test instead of hanging it: the gate opens only further down.
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return handed == 1; }));
    }
    // Still two chunks written although the first delta has been handed out, so it can't have
    // waited for the third.
    EXPECT_EQ(gate->written(), 2);
    // The remaining chunks must go out before join(), because the call returns only when its
    // stream ends.
    gate->open();
    caller.join();
    EXPECT_EQ(handed, 3);
}

TEST_F(StreamTest, AnEndpointThatIgnoresStreamIsReadAsAWholeReply) {
    server.reply_content(QStringLiteral("整段回复。"));
    EXPECT_EQ(service().chat_stream(one_message, recorder.events()), QStringLiteral("整段回复。"));
    // A whole reply gives no deltas: its text comes through the return value alone, so a caller
    // that shows only deltas would show nothing.
    EXPECT_TRUE(recorder.seen().isEmpty());
    // Without a content type the first bytes decide.
    test::ScriptedReply untyped{200, FakeChatServer::choices_body(QStringLiteral("无类型")), QByteArray()};
    // The content type is empty and the body starts as a JSON object, so it is read as a whole
    // reply.
    server.enqueue(FakeChatServer::kPath, untyped);
    EXPECT_EQ(service().chat_stream(one_message, recorder.events()), QStringLiteral("无类型"));
}

TEST_F(StreamTest, ADroppedStreamDiscardsItsTextAndTheWholeRequestIsRetried) {
    auto chunks = FakeChatServer::event_chunks(deltas);
    chunks.pop_back();   // no finish, no [DONE]
    server.reply_stream(chunks, {}, 0, 0, /*drop_after_chunks=*/true);
    server.reply_stream(FakeChatServer::event_chunks({QStringLiteral("重来。")}));
    EXPECT_EQ(service().chat_stream(one_message, recorder.events()), QStringLiteral("重来。"));
    // Text already handed out can't be taken back, so the discard tells the receiver to drop it
    // before the retry starts again from the beginning. The returned text holds only the
    // successful attempt.
    EXPECT_EQ(recorder.seen(), (QStringList{QStringLiteral("+我"), QStringLiteral("+明白😀，"),
                                            QStringLiteral("+请继续说。"), QStringLiteral("discard"),
                                            QStringLiteral("+重来。")}));
    EXPECT_EQ(server.chat_requests().size(), 2u);
    EXPECT_EQ(server.chat_requests()[0].body, server.chat_requests()[1].body);
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 1);
}

TEST_F(StreamTest, FailuresAfterTheLastAttemptReadInChinese) {
    auto chunks = FakeChatServer::event_chunks(deltas);
    chunks.pop_back();
    // One broken stream for each of the three attempts, so none of them can succeed.
    for (int i = 0; i < 3; ++i) server.reply_stream(chunks, {}, 0, 0, true);
    try {
        service().chat_stream(one_message, recorder.events());
        FAIL() << "no failure";
    } catch (const Error& e) {
        const QString shown = network_error_text(e.text());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("回复还没传完连接就断开了"))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(kKey));
    }
    // The last attempt reports its discard too, although no retry follows; the receiver is never
    // left holding text of a failed reply.
    EXPECT_EQ(recorder.seen().count(QStringLiteral("discard")), 3);
}

TEST_F(StreamTest, AnErrorEventAndAnErrorStatusFailTheAttempt) {
    // The failure arrives inside a stream, as an event and not as a status. It must use up an
    // attempt just like the 429 queued after it, leaving the third reply to succeed.
    server.reply_stream({"data: {\"error\":{\"message\":\"Insufficient Balance\"}}\n\n"});
    server.reply_status(429);
    server.reply_stream(FakeChatServer::event_chunks({QStringLiteral("好。")}));
    EXPECT_EQ(service().chat_stream(one_message, recorder.events()), QStringLiteral("好。"));
    const QStringList warnings = log.lines(QtWarningMsg);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("Insufficient Balance")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("Rate limited")));
}

TEST_F(StreamTest, AStreamThatFallsSilentFailsAsAStall) {
    std::vector<std::shared_ptr<test::ChunkGate>> gates;
    for (int i = 0; i < 3; ++i) {
        // Each attempt gets a gate of its own, so each receives two chunks and then silence.
        gates.push_back(std::make_shared<test::ChunkGate>());
        gates.back()->release(2);   // two chunks, then nothing more
        server.reply_stream(FakeChatServer::event_chunks(deltas), gates.back());
    }
    // The short timeout makes a stall show after 300 ms without data.
    DeepSeekService quick = service(300);
    try {
        quick.chat_stream(one_message, recorder.events(), 0.9, 2048);
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_TRUE(network_error_text(e.text()).startsWith(QStringLiteral("服务器长时间没有发送数据"))) << e.what();
    }
    EXPECT_EQ(recorder.seen().count(QStringLiteral("discard")), 3);
    // Lets the server finish the replies it still holds before the fixture is torn down.
    for (auto& gate : gates) gate->open();
}

TEST_F(StreamTest, AnOverlongStreamIsCutAtTheReplyCap) {
    // Chunk 0 carries the role, so index 1 picks the delta: 4000 characters of three bytes each in
    // UTF-8, or 12000 bytes of text per chunk. A large chunk reaches the cap in fewer rounds.
    test::ScriptedReply endless{200, FakeChatServer::event_chunks({QString(4000, QChar(0x4E00))})[1],
                                "text/event-stream"};
    endless.endless = true;
    // Queued three times so that each attempt, if the call retries, meets an endless stream again.
    for (int i = 0; i < 3; ++i) server.enqueue(FakeChatServer::kPath, endless);
    EXPECT_THROW(service().chat_stream(one_message, recorder.events()), Error);
    EXPECT_GE(recorder.seen().count(QStringLiteral("discard")), 1);
}

}  // namespace
}  // namespace tessomir
