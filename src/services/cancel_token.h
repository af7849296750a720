// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cancelling the blocking work of a job: a token shared by the jobs of one owner, set when the
// owner goes away (the program's exit). A job runs inside a CancelScope, so the code it calls
// (the retry pauses, the curl transfer) sees the token of its own thread without carrying it.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessomir {

class CancelToken {
public:
    void cancel();
    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Waits up to `seconds`; returns early, true, once cancelled.
    bool wait_for(double seconds) const;

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
};

// Makes `token` the current thread's token for the scope's lifetime.
class CancelScope {
public:
    explicit CancelScope(std::shared_ptr<const CancelToken> token);
    // The token of the thread that starts this one and joins it before its own scope ends (a
    // job's helper thread): the helper is cancelled with the job.
    explicit CancelScope(const CancelToken* joined_by_owner)
        : CancelScope(std::shared_ptr<const CancelToken>(std::shared_ptr<const CancelToken>(), joined_by_owner)) {}
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    std::shared_ptr<const CancelToken> token_;
    const CancelToken* previous_;
};

// Whether the job running on this thread was cancelled (false outside any scope).
bool job_cancelled();
// The current thread's token, or null.
const CancelToken* current_cancel_token();

}  // namespace tessomir
