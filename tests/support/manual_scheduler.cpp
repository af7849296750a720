// SPDX-License-Identifier: GPL-3.0-or-later
#include "manual_scheduler.h"

namespace tessomir::test {

// Time is a start moment plus a millisecond offset that advance alone moves, so tests never wait
// for a real clock. Posted callbacks and timers are separate: run_posted leaves timers alone, and
// advance leaves posts queued. Only the post queue is locked; timers belong to one thread.
ManualScheduler::ManualScheduler(QDateTime start) : start_(std::move(start)) {}

void ManualScheduler::post(std::function<void()> fn) {
    std::lock_guard lock(post_mutex_);
    posted_.push_back(std::move(fn));
}

int ManualScheduler::single_shot(int ms, std::function<void()> fn) {
    const int id = next_id_++;
    timers_[id] = Timer{elapsed_ms_ + ms, std::move(fn)};
    return id;
}

void ManualScheduler::cancel(int id) { timers_.erase(id); }

QDateTime ManualScheduler::now() const { return start_.addMSecs(elapsed_ms_); }

int ManualScheduler::run_posted() {
    int ran = 0;
    for (;;) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(post_mutex_);
            // Swapping empties the queue in one step, and callbacks run unlocked, so they may post
            // more for the next round.
            batch.swap(posted_);
        }
        if (batch.empty()) return ran;
        for (auto& fn : batch) {
            fn();
            ++ran;
        }
    }
}

void ManualScheduler::advance(long long ms) {
    const long long target = elapsed_ms_ + ms;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            // The strict comparison lets the lower id win when two timers fall due together.
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        }
        if (next == timers_.end()) break;
        elapsed_ms_ = std::max(elapsed_ms_, next->second.due);
        auto fn = std::move(next->second.fn);
        // Erased before the call, since the callback may start or cancel timers. With
        // advance(120), a timer due at 100 that starts one of 20 ms sees that one run too.
        timers_.erase(next);
        fn();
    }
    elapsed_ms_ = target;
}

int ManualScheduler::pending_timers() const { return static_cast<int>(timers_.size()); }

int ManualScheduler::pending_posts() const {
    std::lock_guard lock(post_mutex_);
    return static_cast<int>(posted_.size());
}

}  // namespace tessomir::test
