// SPDX-License-Identifier: GPL-3.0-or-later
// The production Scheduler (the Qt event loop) and WorkerPool (a QThreadPool).
#include "engine/scheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <map>

namespace tessomir {

namespace {

// Runs callbacks through Qt. Posted ones are queued to the thread that built the scheduler, timed
// ones wait in a map from id to QTimer until they fire or are cancelled, and jobs go to a thread
// pool. The map and the id counter have no lock, so single_shot and cancel belong on the
// scheduler's own thread; post touches neither.
class QtScheduler final : public Scheduler {
public:
    // The context object lives on the thread that makes the scheduler: the UI thread.
    QtScheduler() = default;
    ~QtScheduler() override {
        for (auto& [id, timer] : timers_) delete timer;
    }

    void post(std::function<void()> fn) override {
        QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
    }

    int single_shot(int ms, std::function<void()> fn) override {
        const int id = next_id_++;
        auto* timer = new QTimer(&context_);
        timer->setSingleShot(true);
        // The entry leaves the map before fn runs, so fn may cancel its own id or start new
        // timers. deleteLater keeps the timer alive while its own signal is still being delivered.
        QObject::connect(timer, &QTimer::timeout, &context_, [this, id, fn = std::move(fn)] {
            auto it = timers_.find(id);
            if (it == timers_.end()) return;
            it->second->deleteLater();
            timers_.erase(it);
            fn();
        });
        timers_[id] = timer;
        timer->start(ms);
        return id;
    }

    void cancel(int id) override {
        auto it = timers_.find(id);
        // An id that has already fired or been cancelled is no longer in the map, so cancelling it
        // again does nothing.
        if (it == timers_.end()) return;
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }

    QDateTime now() const override { return QDateTime::currentDateTime(); }

private:
    QObject context_;
    std::map<int, QTimer*> timers_;
    int next_id_ = 1;
};

class QtWorkerPool final : public WorkerPool {
public:
    explicit QtWorkerPool(int threads) { pool_.setMaxThreadCount(threads); }
    ~QtWorkerPool() override { pool_.waitForDone(); }
    void submit(std::function<void()> job) override { pool_.start(std::move(job)); }

private:
    QThreadPool pool_;
};

}  // namespace

std::unique_ptr<Scheduler> make_qt_scheduler() { return std::make_unique<QtScheduler>(); }
std::unique_ptr<WorkerPool> make_thread_pool(int threads) { return std::make_unique<QtWorkerPool>(threads); }

}  // namespace tessomir
