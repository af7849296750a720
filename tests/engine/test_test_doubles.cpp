// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual clock and the inline pool that the engine and window tests stand on.
#include "support/inline_worker_pool.h"
#include "support/manual_scheduler.h"

#include <thread>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

TEST(ManualScheduler, AdvanceRunsDueTimersInDueOrderAtTheirTime) {
    ManualScheduler s;
    const QDateTime start = s.now();
    std::vector<std::pair<int, qint64>> fired;   // (timer, clock when it ran)
    auto record = [&](int id) { fired.emplace_back(id, start.msecsTo(s.now())); };
    s.single_shot(300, [&] { record(300); });
    s.single_shot(100, [&] {
        record(100);
        s.single_shot(100, [&] { record(200); });   // scheduled by a timer, due within the advance
    });
    const int cancelled = s.single_shot(150, [&] { record(150); });
    s.cancel(cancelled);
    s.advance(250);
    EXPECT_EQ(fired, (std::vector<std::pair<int, qint64>>{{100, 100}, {200, 200}}));
    EXPECT_EQ(start.msecsTo(s.now()), 250);
    s.advance(50);
    EXPECT_EQ(fired.back(), (std::pair<int, qint64>{300, 300}));
    EXPECT_EQ(s.pending_timers(), 0);
}

TEST(ManualScheduler, PostIsThreadSafeAndRunsOnlyWhenAsked) {
    ManualScheduler s;
    int ran = 0;
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) s.post([&] { ++ran; });
    });
    t.join();
    EXPECT_EQ(ran, 0);
    s.post([&] { s.post([&] { ran += 1000; }); });   // posted from a posted callback
    EXPECT_EQ(s.run_posted(), 102);
    EXPECT_EQ(ran, 1100);
}

TEST(InlineWorkerPool, QueuesUntilToldAndRunsInOrder) {
    InlineWorkerPool pool;
    std::vector<int> order;
    pool.submit([&] {
        order.push_back(1);
        pool.submit([&] { order.push_back(3); });
    });
    pool.submit([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(pool.run_one());
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(pool.run_all(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(pool.run_one());
}

}  // namespace
}  // namespace tessomir::test
