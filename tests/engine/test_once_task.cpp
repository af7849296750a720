// SPDX-License-Identifier: GPL-3.0-or-later
// Work done once by whichever thread comes first: the worker it was handed to, or the thread
// that needs the result and would otherwise wait for a job not even started.
#include "engine/once_task.h"

#include "core/error.h"

#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace tessomir {
namespace {

TEST(OnceTask, TheFirstToNeedTheResultDoesTheWorkAndTheWorkerSkipsIt) {
    std::atomic<int> runs{0};
    OnceTask<int> task([&] { return ++runs * 42; });
    EXPECT_FALSE(task.finished());
    EXPECT_EQ(task.take(), 42);
    task.run();   // the worker comes late
    EXPECT_EQ(runs, 1);
}

TEST(OnceTask, TheWorkersResultIsTakenAsItLeftIt) {
    std::atomic<int> runs{0};
    OnceTask<std::unique_ptr<QString>> task([&] {
        ++runs;
        return std::make_unique<QString>(QStringLiteral("已读"));
    });
    std::thread worker([&] { task.run(); });
    worker.join();
    EXPECT_TRUE(task.finished());
    const std::unique_ptr<QString> result = task.take();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, QStringLiteral("已读"));
    EXPECT_EQ(runs, 1);
}

TEST(OnceTask, ATakeWhileTheWorkerRunsWaitsForItsResult) {
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    OnceTask<int> task([&] {
        ++runs;
        started = true;
        while (!release) std::this_thread::yield();
        return 7;
    });
    std::thread worker([&] { task.run(); });
    while (!started) std::this_thread::yield();
    // Released once the take below is called: it then waits for the running work (or, if the
    // release wins, finds it done); either way it gets the one result.
    std::atomic<bool> taking{false};
    std::thread releaser([&] {
        while (!taking) std::this_thread::yield();
        release = true;
    });
    taking = true;
    EXPECT_EQ(task.take(), 7);
    worker.join();
    releaser.join();
    EXPECT_EQ(runs, 1);
}

TEST(OnceTask, AFailureOfTheWorkReachesTheTaker) {
    OnceTask<int> task([]() -> int { throw Error(QStringLiteral("读取失败")); });
    task.run();
    try {
        task.take();
        FAIL() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("读取失败"));
    }
}

}  // namespace
}  // namespace tessomir
