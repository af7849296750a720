// SPDX-License-Identifier: GPL-3.0-or-later
#include "inline_worker_pool.h"

namespace tessomir::test {

// Jobs wait in a first-in, first-out queue that any thread may fill, and run on whichever thread
// calls run_one or run_all.
void InlineWorkerPool::submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

bool InlineWorkerPool::run_one() {
    std::function<void()> job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
    }
    // Runs with the mutex released, because a job that submits another would otherwise deadlock.
    job();
    return true;
}

int InlineWorkerPool::run_all() {
    int ran = 0;
    while (run_one()) ++ran;
    return ran;
}

int InlineWorkerPool::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(jobs_.size());
}

}  // namespace tessomir::test
