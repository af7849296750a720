// A job's cancel token: it cuts the retry pauses short, stops further attempts and aborts a
// curl transfer that waits on a slow server.
#include "services/cancel_token.h"
#include "services/http_client.h"
#include "services/retry.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tessomir {
namespace {

using Clock = std::chrono::steady_clock;
using test::FakeHttpServer;
using test::LogCapture;
using test::ScriptedReply;

long long ms_since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Cancels `token` after `ms` on a thread of its own, joined by the destructor.
struct CancelLater {
    CancelLater(std::shared_ptr<CancelToken> token, int ms)
        : thread([token, ms] {
              std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              token->cancel();
          }) {}
    ~CancelLater() { thread.join(); }
    std::thread thread;
};

TEST(CancelToken, OutsideAScopeNothingIsCancelledAndSleepsAsAsked) {
    EXPECT_FALSE(job_cancelled());
    EXPECT_EQ(current_cancel_token(), nullptr);
    const auto start = Clock::now();
    real_sleep(0.05);
    EXPECT_GE(ms_since(start), 45);
}

TEST(CancelToken, ARetryPauseEndsAtTheCancelAndNoFurtherAttemptIsMade) {
    auto token = std::make_shared<CancelToken>();
    CancelScope scope(token);
    int calls = 0;
    LogCapture log;
    const auto start = Clock::now();
    {
        CancelLater later(token, 100);
        EXPECT_THROW(retry_with_backoff(
                         QStringLiteral("chat"),
                         [&]() -> int {
                             ++calls;
                             throw std::runtime_error("boom");
                         },
                         Sleeper(real_sleep)),
                     std::runtime_error);
    }
    // The first pause is at least a second; the cancel came after 100 ms.
    EXPECT_LT(ms_since(start), 900);
    EXPECT_EQ(calls, 1);   // the pause was cut short and nothing more was tried
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty());   // a cancelled job gives up silently
}

TEST(CancelToken, ACurlTransferWaitingOnASlowServerIsAborted) {
    FakeHttpServer server;
    server.enqueue("/slow", ScriptedReply{200, "late", "text/plain", 6000});
    auto http = make_curl_http_client();
    HttpRequest request;
    request.url = server.base_url() + QStringLiteral("/slow");
    request.body = "x";
    auto token = std::make_shared<CancelToken>();
    CancelScope scope(token);
    const auto start = Clock::now();
    {
        CancelLater later(token, 150);
        EXPECT_THROW(http->post(request), std::exception);
    }
    const long long took = ms_since(start);
    std::cout << "[ figures ] transfer aborted " << took - 150 << " ms after the cancel" << std::endl;
    EXPECT_LT(took, 2000);
}

}  // namespace
}  // namespace tessomir
