// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that runs exactly once, on whichever thread gets to it first: the worker it was handed
// to, or the UI thread that needs its result before that worker has started. A waiter thus
// never waits for a job still queued behind others (it does the work itself), only for one
// already running, and a job whose pool never runs it (cancelled at the program's end, or a
// test's inline pool) still yields its result when it is needed.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace tessomir {

template <typename T>
class OnceTask {
public:
    explicit OnceTask(std::function<T()> work) : work_(std::move(work)) {}
    OnceTask(const OnceTask&) = delete;
    OnceTask& operator=(const OnceTask&) = delete;

    // The worker's side: does the work unless another thread has taken it already.
    void run() {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Queued) return;
            state_ = State::Running;
        }
        perform();
    }

    // The work has been done (by anyone); its result waits for take().
    bool finished() const {
        std::lock_guard lock(mutex_);
        return state_ == State::Finished;
    }

    // The result, once: does the work now when nobody has started it, else waits for the thread
    // doing it. A failure of the work is thrown here.
    T take() {
        std::unique_lock lock(mutex_);
        if (state_ == State::Queued) {
            state_ = State::Running;
            lock.unlock();
            perform();
            lock.lock();
        }
        done_.wait(lock, [this] { return state_ == State::Finished; });
        if (error_) std::rethrow_exception(error_);
        T result = std::move(*result_);
        result_.reset();
        return result;
    }

private:
    enum class State { Queued, Running, Finished };

    void perform() {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(work_());
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(result);
            error_ = error;
            work_ = nullptr;   // what the work captured goes now, not with the last owner
            state_ = State::Finished;
        }
        done_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Queued;
    std::function<T()> work_;
    std::optional<T> result_;
    std::exception_ptr error_;
};

}  // namespace tessomir
