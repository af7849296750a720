// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/deferring_scheduler.h"

namespace tessomir {

// Touched on the UI thread only: post() merely forwards a wrapper to the inner scheduler.
struct DeferringScheduler::State {
    // Number of open holds, so nested scopes work: with two open, the first release leaves 1 and
    // everything keeps waiting.
    int holds = 0;
    // True from the moment release() posts a drain until that drain starts, so further
    // hold/release pairs meanwhile do not post another.
    bool drain_posted = false;
    std::deque<std::function<void()>> waiting;

    void run_or_defer(std::function<void()> fn) {
        // Anything arriving while earlier results still wait queues behind them.
        if (holds > 0 || !waiting.empty()) {
            waiting.push_back(std::move(fn));
            return;
        }
        fn();
    }

    void drain() {
        drain_posted = false;
        // The hold count is read again before each function, since one of them may call hold();
        // the rest then stay queued for a later release.
        while (holds == 0 && !waiting.empty()) {
            // Taken off the queue before it runs, so a function that re-enters the scheduler does
            // not find itself still at the front.
            std::function<void()> fn = std::move(waiting.front());
            waiting.pop_front();
            fn();
        }
    }
};

DeferringScheduler::DeferringScheduler(Scheduler& inner) : inner_(inner), state_(std::make_shared<State>()) {}

DeferringScheduler::~DeferringScheduler() = default;

void DeferringScheduler::post(std::function<void()> fn) {
    std::weak_ptr<State> state = state_;
    inner_.post([state, fn = std::move(fn)]() mutable {
        // A wrapper that arrives after the scheduler was destroyed finds the state expired and
        // drops its function.
        if (auto s = state.lock()) s->run_or_defer(std::move(fn));
    });
}

void DeferringScheduler::hold() { ++state_->holds; }

void DeferringScheduler::release() {
    // A release without a matching hold leaves the count at zero instead of making it negative.
    if (state_->holds > 0) --state_->holds;
    if (state_->holds > 0 || state_->waiting.empty() || state_->drain_posted) return;
    state_->drain_posted = true;
    std::weak_ptr<State> state = state_;
    inner_.post([state] {
        if (auto s = state.lock()) s->drain();
    });
}

bool DeferringScheduler::holding() const { return state_->holds > 0; }

int DeferringScheduler::deferred_count() const { return static_cast<int>(state_->waiting.size()); }

}  // namespace tessomir
