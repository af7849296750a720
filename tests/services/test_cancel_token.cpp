// SPDX-License-Identifier: GPL-3.0-or-later
// A job's cancel token: it cuts the retry pauses short, stops further attempts and aborts a
// curl transfer that waits on a slow server. The waits are an hour long, so only the cancel
// can end them within the test.
#include "services/cancel_token.h"
#include "services/http_client.h"
#include "services/retry.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

namespace tessomir {
namespace {

using test::FakeHttpServer;
using test::LogCapture;
using test::ScriptedReply;

// Longer than any test waits: a pause this long ends only by the cancel.
constexpr double kHourSeconds = 3600;
// How long a test waits for the cancel to take effect before it calls that a failure.
constexpr auto kGiveUp = std::chrono::seconds(30);

// Runs `work` on a thread of its own inside a scope of `token` and cancels the token once
// `ready` holds (polled), so the cancel reaches the work while it waits; returns whether the
// work then ended within kGiveUp. The thread is joined either way (`unblock` ends a work the
// cancel did not).
bool ends_at_the_cancel(const std::shared_ptr<CancelToken>& token, const std::function<void()>& work,
                        const std::function<bool()>& ready, const std::function<void()>& unblock) {
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread worker([&] {
        CancelScope scope(token);
        work();
        done.set_value();
    });
    while (!ready()) std::this_thread::yield();
    token->cancel();
    const bool in_time = ended.wait_for(kGiveUp) == std::future_status::ready;
    if (!in_time) unblock();
    worker.join();
    return in_time;
}

TEST(CancelToken, OutsideAScopeNothingIsCancelled) {
    EXPECT_FALSE(job_cancelled());
    EXPECT_EQ(current_cancel_token(), nullptr);
    EXPECT_FALSE(retry_cancelled());
}

TEST(CancelToken, ARetryPauseEndsAtTheCancelAndNoFurtherAttemptIsMade) {
    auto token = std::make_shared<CancelToken>();
    std::atomic<int> calls{0};
    std::atomic<bool> pausing{false};
    LogCapture log;
    bool threw = false;
    // The pause the policy asks for is replaced by an hour of the real, cancellable one.
    const Sleeper hour_pause = [&](double) {
        pausing = true;
        real_sleep(kHourSeconds);
    };
    const bool ended = ends_at_the_cancel(
        token,
        [&] {
            try {
                retry_with_backoff(
                    QStringLiteral("chat"),
                    [&]() -> int {
                        ++calls;
                        throw std::runtime_error("boom");
                    },
                    hour_pause);
            } catch (const std::runtime_error&) {
                threw = true;
            }
        },
        [&] { return pausing.load(); }, [] {});
    ASSERT_TRUE(ended) << "the pause outlasted the cancel";
    EXPECT_TRUE(threw);
    EXPECT_EQ(calls, 1);   // the pause was cut short and nothing more was tried
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());   // a cancelled job gives up silently
}

TEST(CancelToken, ACurlTransferWaitingOnASlowServerIsAborted) {
    auto server = std::make_unique<FakeHttpServer>();
    server->enqueue("/slow", ScriptedReply{200, "late", "text/plain", test::kHeldReplyMs});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server->base_url() + QStringLiteral("/slow");
    request.body = "x";
    request.timeout_ms = test::kHeldReplyMs;   // only the cancel can end the transfer
    auto token = std::make_shared<CancelToken>();
    bool threw = false;
    const bool ended = ends_at_the_cancel(
        token,
        [&] {
            try {
                http->post(request);
            } catch (const std::exception&) {
                threw = true;
            }
        },
        // The cancel comes while the server holds the reply: the transfer is under way.
        [&] { return server->requests_to("/slow").size() == 1; },
        [&] { server.reset(); });
    ASSERT_TRUE(ended) << "the transfer outlasted the cancel";
    EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace tessomir
