// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time and threads as the engine sees them. Production: the Qt event loop and a QThreadPool
// of three threads; tests: tests/support ManualScheduler (virtual clock) and InlineWorkerPool.
#include <QDateTime>
#include <functional>
#include <memory>

namespace tessomir {

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs fn on the UI thread as soon as the event loop gets to it. Callable from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs fn on the UI thread after ms milliseconds; returns an id for cancel().
    virtual int single_shot(int ms, std::function<void()> fn) = 0;
    virtual void cancel(int id) = 0;
    virtual QDateTime now() const = 0;
};

class WorkerPool {
public:
    virtual ~WorkerPool() = default;
    // Runs job on a worker thread. The job gets copies of what it needs and posts its result.
    virtual void submit(std::function<void()> job) = 0;
};

std::unique_ptr<Scheduler> make_qt_scheduler();
std::unique_ptr<WorkerPool> make_thread_pool(int threads = 3);

}  // namespace tessomir
