// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Scheduler with a virtual clock: nothing runs until the test says so.
#include "engine/scheduler.h"

#include <QDateTime>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tessomir::test {

class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0)));

    // Thread-safe; runs at the next run_posted().
    void post(std::function<void()> fn) override;
    int single_shot(int ms, std::function<void()> fn) override;
    void cancel(int id) override;
    QDateTime now() const override;

    // Runs posted callbacks (and those they post) until none is left; returns how many ran.
    int run_posted();
    // Moves the clock forward, running every timer that falls due, in due order, at its time.
    void advance(long long ms);
    int pending_timers() const;
    int pending_posts() const;

private:
    struct Timer {
        long long due;
        std::function<void()> fn;
    };
    QDateTime start_;
    long long elapsed_ms_ = 0;
    int next_id_ = 1;
    std::map<int, Timer> timers_;
    mutable std::mutex post_mutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace tessomir::test
