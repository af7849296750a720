// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Scheduler in front of the real one whose posted results can be held back: while a round
// is being saved, results of jobs (chat replies, analyses, supervisor answers, recognised
// speech) are queued and run afterwards, in the order they arrived, so nothing changes the
// conversation or the round records under the save. Timers pass straight through.
#include "engine/scheduler.h"

#include <deque>
#include <functional>
#include <memory>

namespace tessomir {

class DeferringScheduler final : public Scheduler {
public:
    explicit DeferringScheduler(Scheduler& inner);
    ~DeferringScheduler() override;
    DeferringScheduler(const DeferringScheduler&) = delete;
    DeferringScheduler& operator=(const DeferringScheduler&) = delete;

    void post(std::function<void()> fn) override;
    int single_shot(int ms, std::function<void()> fn) override { return inner_.single_shot(ms, std::move(fn)); }
    void cancel(int id) override { inner_.cancel(id); }
    QDateTime now() const override { return inner_.now(); }

    // Posted functions that reach the UI thread from now on wait; nestable.
    void hold();
    // The last release lets the waiting functions run, in order, from the event loop (after
    // the operation that held them has returned).
    void release();
    bool holding() const;
    int deferred_count() const;

private:
    struct State;
    Scheduler& inner_;
    std::shared_ptr<State> state_;
};

// Holds a DeferringScheduler for a scope.
class DeferScope {
public:
    explicit DeferScope(DeferringScheduler& gate) : gate_(gate) { gate_.hold(); }
    ~DeferScope() { gate_.release(); }
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

private:
    DeferringScheduler& gate_;
};

}  // namespace tessomir
