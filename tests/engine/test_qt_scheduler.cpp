// SPDX-License-Identifier: GPL-3.0-or-later
// The production Scheduler and WorkerPool on a real event loop.
#include "engine/scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Processes events until done() or a generous deadline.
template <typename Done>
bool pump_until(Done done, int ms = 5000) {
    // The limit covers the whole wait, not one round of events, so a condition that never comes
    // true costs at most about ms milliseconds and ends in a false return instead of a hang.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more because the last batch of events may have met the condition just as the
    // deadline passed.
    return done();
}

TEST(QtScheduler, AJobsResultIsPostedBackToTheUiThread) {
    auto scheduler = make_qt_scheduler();
    auto pool = make_thread_pool(3);
    QThread* ui = QThread::currentThread();
    // Atomic because the worker thread writes it and the test thread reads it. The two plain
    // variables below are written in the posted callback, which is expected to run on the pumping
    // thread.
    std::atomic<QThread*> job_thread{nullptr};
    QThread* result_thread = nullptr;
    bool done = false;
    pool->submit([&] {
        job_thread = QThread::currentThread();
        scheduler->post([&] {
            result_thread = QThread::currentThread();
            done = true;
        });
    });
    ASSERT_TRUE(pump_until([&] { return done; }));
    EXPECT_NE(job_thread.load(), ui);
    EXPECT_EQ(result_thread, ui);
}

TEST(QtScheduler, TimersFireInOrderAndACancelledOneNever) {
    auto scheduler = make_qt_scheduler();
    std::vector<int> fired;
    scheduler->single_shot(30, [&] { fired.push_back(30); });
    const int cancelled = scheduler->single_shot(5, [&] { fired.push_back(5); });
    scheduler->single_shot(10, [&] { fired.push_back(10); });
    scheduler->cancel(cancelled);
    scheduler->cancel(12345);   // unknown ids are ignored
    ASSERT_TRUE(pump_until([&] { return fired.size() == 2; }));
    // When the 30 ms timer has fired, the cancelled 5 ms one would be long overdue; one more pass
    // lets a surviving timer show up as a third entry.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
}

TEST(QtScheduler, PendingTimersDieWithTheScheduler) {
    bool fired = false;
    {
        // The scheduler is destroyed before any event is processed, so the timer cannot fire while
        // its owner still lives.
        auto scheduler = make_qt_scheduler();
        scheduler->single_shot(1, [&] { fired = true; });
    }
    // The predicate stays false on purpose: the pump runs its full 30 ms, well past the 1 ms
    // delay, and its false result is ignored.
    pump_until([] { return false; }, 30);
    EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace tessomir
