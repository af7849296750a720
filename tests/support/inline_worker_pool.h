// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A WorkerPool that queues jobs and runs them on the calling thread when told.
#include "engine/scheduler.h"

#include <deque>
#include <functional>
#include <mutex>

namespace tessomir::test {

class InlineWorkerPool : public WorkerPool {
public:
    void submit(std::function<void()> job) override;
    // Runs queued jobs (and jobs they submit) in order; returns how many ran.
    int run_all();
    // Runs only the oldest queued job; false when none is queued.
    bool run_one();
    int pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace tessomir::test
