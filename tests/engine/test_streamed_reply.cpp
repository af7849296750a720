// SPDX-License-Identifier: GPL-3.0-or-later
// A reply streamed into its card: what the view is asked while it is written, and what the
// conversation, the daily log and the round records hold once it is complete.
#include "engine_harness.h"

#include "engine/reply_stream.h"
#include "engine/texts.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tessomir::test {
namespace {

const QStringList kDeltas{QStringLiteral("我听到了，"), QStringLiteral("你最近很累。"), QStringLiteral("能说说吗？")};
const QString kReply = QStringLiteral("我听到了，你最近很累。能说说吗？");

// Runs the engine's chat job on a thread of its own, so the test can look between chunks.
class StreamingHarness : public EngineHarness {
public:
    StreamingHarness() {
        start();
        app->set_stream_replies(true);
    }
    ~StreamingHarness() {
        if (gate) gate->open();
        if (job.joinable()) job.join();
    }

    // Sends a message whose reply comes as `chunks`, the gate closed; the chat job runs.
    void send_streamed(std::vector<QByteArray> chunks, bool drop = false) {
        gate = std::make_shared<ChunkGate>();
        server.reply_stream(std::move(chunks), gate, 0, 0, drop);
        view.input = QStringLiteral("我最近很累");
        app->send_message();
        scheduler.run_posted();   // whatever start-up posted, so that later posts are the job's
        job = std::thread([this] { pool.run_one(); });
    }
    // Lets `n` more chunks go and applies the `posts` deltas the job posted for them.
    void release(int n, int posts) {
        const int before = gate->written();
        gate->release(n);
        ASSERT_TRUE(gate->wait_written(before + n));
        wait_for_posts(scheduler, posts);
        scheduler.run_posted();
    }
    // The client reads and posts after the server wrote: waits for the posts to arrive.
    static void wait_for_posts(ManualScheduler& scheduler, int posts) {
        ASSERT_TRUE(eventually([&] { return scheduler.pending_posts() >= posts; })) << scheduler.pending_posts();
    }
    void finish() {
        gate->open();
        job.join();
        settle();
    }

    std::shared_ptr<ChunkGate> gate;
    std::thread job;
};

std::vector<QByteArray> reply_chunks() { return FakeChatServer::event_chunks(kDeltas); }

TEST(StreamedReply, TheCardGrowsAndTheMessageEntersOnlyWhenComplete) {
    StreamingHarness h;
    h.send_streamed(reply_chunks());
    EXPECT_EQ(h.view.hint, texts::TYPING);
    h.release(2, 1);   // the role chunk and the first delta
    ASSERT_TRUE(h.view.streaming_card.has_value());
    EXPECT_EQ(*h.view.streaming_card, kDeltas[0]);
    EXPECT_EQ(h.view.hint, QString());        // the sign goes with the first delta
    EXPECT_TRUE(h.view.input_locked);
    EXPECT_EQ(h.roles().count(QStringLiteral("assistant")), 0);
    EXPECT_EQ(h.log_records().size(), 2u);    // welcome and the user's line only
    h.release(1, 1);
    h.scheduler.advance(ReplyStream::kFrameMs);
    EXPECT_EQ(*h.view.streaming_card, kDeltas[0] + kDeltas[1]);
    h.finish();

    EXPECT_FALSE(h.view.streaming_card.has_value());
    EXPECT_EQ(h.app->messages().back().role, QStringLiteral("assistant"));
    EXPECT_EQ(h.app->messages().back().content, kReply);
    EXPECT_FALSE(h.view.input_locked);
    // The card gives its place to the complete message's card.
    const int finished = int(h.view.calls.indexOf(QStringLiteral("finish_streaming_card")));
    ASSERT_GE(finished, 0);
    EXPECT_EQ(h.view.calls.at(finished + 1), QStringLiteral("insert_message_to_display|assistant|") + kReply);
}

// Everything a reply leaves behind, without the clock's times.
struct Outcome {
    QStringList messages;
    QStringList round_records;
    QStringList log;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(EngineHarness& h) {
    Outcome out;
    for (const auto& m : h.app->messages()) out.messages << m.role + QLatin1Char('|') + m.content;
    for (Json r : CounselingAppTestPeer::round_records(*h.app)) {
        r.erase("timestamp");
        out.round_records << QString::fromStdString(r.dump());
    }
    for (Json r : h.log_records()) {
        r.erase("timestamp");
        out.log << QString::fromStdString(r.dump());
    }
    return out;
}

TEST(StreamedReply, LeavesExactlyWhatTheUnstreamedReplyLeaves) {
    EngineHarness plain;
    plain.start();
    plain.app->set_real_time_analysis(true);
    plain.server.set_default_content(kReply);
    plain.send(QStringLiteral("我最近很累"));

    StreamingHarness streamed;
    streamed.app->set_real_time_analysis(true);
    streamed.server.set_default_content(kReply);   // the analysis requests
    streamed.send_streamed(reply_chunks());
    streamed.finish();

    EXPECT_EQ(outcome_of(streamed), outcome_of(plain));
    // The analysis trigger fired for the complete reply, as without streaming.
    EXPECT_EQ(streamed.view.count(QStringLiteral("update_analysis_card")),
              plain.view.count(QStringLiteral("update_analysis_card")));
}

TEST(StreamedReply, DeltasWithinAFrameReachTheCardTogether) {
    StreamingHarness h;
    h.send_streamed(reply_chunks());
    h.release(2, 1);
    h.release(2, 2);   // two deltas before the frame is due
    EXPECT_EQ(h.view.count(QStringLiteral("append_streaming_text")), 1);
    h.scheduler.advance(ReplyStream::kFrameMs);
    const auto appends = h.view.calls_named(QStringLiteral("append_streaming_text"));
    ASSERT_EQ(appends.size(), 2u);
    EXPECT_EQ(appends[1], QStringList{kDeltas[1] + kDeltas[2]});
    h.finish();
}

TEST(StreamedReply, ABrokenStreamIsDiscardedAndTheRetryShowsAlone) {
    StreamingHarness h;
    auto broken = reply_chunks();
    broken.pop_back();
    h.send_streamed(broken, /*drop=*/true);
    // Taken by the second attempt, which starts only once the first has failed.
    h.server.reply_stream(FakeChatServer::event_chunks({QStringLiteral("重新说。")}));
    h.release(2, 1);
    EXPECT_EQ(*h.view.streaming_card, kDeltas[0]);
    h.finish();

    EXPECT_EQ(h.view.count(QStringLiteral("discard_streaming_card")), 1);
    EXPECT_EQ(h.view.count(QStringLiteral("start_streaming_card")), 2);
    // After the discard the trainee waits again, then sees only the retry's text.
    const int discarded = int(h.view.calls.indexOf(QStringLiteral("discard_streaming_card")));
    EXPECT_EQ(h.view.calls.at(discarded + 1), QStringLiteral("set_hint|") + texts::TYPING);
    EXPECT_EQ(h.app->messages().back().content, QStringLiteral("重新说。"));
    EXPECT_EQ(h.roles().count(QStringLiteral("assistant")), 1);
}

TEST(StreamedReply, AStreamForAReplacedConversationIsDroppedMidway) {
    StreamingHarness h;
    h.send_streamed(reply_chunks());
    h.release(2, 1);
    ASSERT_TRUE(h.view.streaming_card.has_value());
    h.view.answer({false, true});   // not saved, discarded
    ASSERT_TRUE(h.app->reset_conversation(true));
    EXPECT_FALSE(h.view.streaming_card.has_value());
    const int appends = h.view.count(QStringLiteral("append_streaming_text"));
    h.finish();
    EXPECT_EQ(h.view.count(QStringLiteral("append_streaming_text")), appends);
    EXPECT_EQ(h.view.count(QStringLiteral("start_streaming_card")), 1);
    EXPECT_EQ(h.roles(), (QStringList{QStringLiteral("system"), QStringLiteral("system_display")}));
    EXPECT_FALSE(h.app->is_processing());
}

TEST(StreamedReply, SwitchedOffTheRequestIsTodaysByteForByte) {
    EngineHarness off;
    off.start();
    off.send(QStringLiteral("我最近很累"), kReply);
    StreamingHarness on;
    on.send_streamed(reply_chunks());
    on.finish();

    const QByteArray off_body = off.server.chat_requests().at(0).body;
    QByteArray on_body = on.server.chat_requests().at(0).body;
    EXPECT_TRUE(off_body.contains("\"stream\":false"));
    EXPECT_EQ(on_body.replace("\"stream\":true", "\"stream\":false"), off_body);
    EXPECT_EQ(off.view.count(QStringLiteral("start_streaming_card")), 0);
}

TEST(StreamedReply, TheSupervisorsAnswerGrowsInItsCardToo) {
    StreamingHarness h;
    auto gate = std::make_shared<ChunkGate>();
    h.server.reply_stream(reply_chunks(), gate);
    h.view.supervisor_entry = QStringLiteral("怎么回应？");
    h.app->supervisor_send();
    h.scheduler.run_posted();
    std::thread job([&] { h.pool.run_one(); });
    gate->release(2);
    ASSERT_TRUE(gate->wait_written(2));
    StreamingHarness::wait_for_posts(h.scheduler, 1);
    h.scheduler.run_posted();
    EXPECT_EQ(h.view.streaming_suggestion.value_or(QStringLiteral("<none>")), kDeltas[0]);
    gate->open();
    job.join();
    h.settle();
    EXPECT_FALSE(h.view.streaming_suggestion.has_value());
    ASSERT_EQ(h.view.cards.size(), 2u);
    EXPECT_EQ(h.view.cards[1].speaker, texts::SUPERVISOR);
    EXPECT_EQ(h.view.cards[1].text, kReply);
}

}  // namespace
}  // namespace tessomir::test
