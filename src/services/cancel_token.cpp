// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/cancel_token.h"

#include <chrono>

namespace tessomir {

namespace {
// Keeps one current token per thread: a scope installs its token and puts the former one back when
// it ends, so nested scopes must end in reverse order.
thread_local const CancelToken* t_current = nullptr;
}  // namespace

void CancelToken::cancel() {
    {
        // Set under the mutex so that a waiter cannot miss the notify between testing the flag and
        // going to sleep.
        std::lock_guard lock(mutex_);
        cancelled_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
}

bool CancelToken::wait_for(double seconds) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0), [this] { return cancelled(); });
}

CancelScope::CancelScope(std::shared_ptr<const CancelToken> token) : token_(std::move(token)), previous_(t_current) {
    t_current = token_.get();
}

CancelScope::~CancelScope() { t_current = previous_; }

bool job_cancelled() { return t_current != nullptr && t_current->cancelled(); }

const CancelToken* current_cancel_token() { return t_current; }

}  // namespace tessomir
