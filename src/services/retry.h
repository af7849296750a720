// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The retry policy of the language-model requests: up to max_retries attempts, with a
// delay of 2^k + U[0,1) seconds after failed attempt k (not after the last one). Each retry
// is logged as a warning, the final failure as an error, on the AI category; the last failure
// is rethrown unchanged.
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace tessomir {

// Blocks the calling thread for the given seconds. Tests pass one that records and returns.
using Sleeper = std::function<void(double seconds)>;
// Returns early when the job of this thread is cancelled (services/cancel_token.h).
void real_sleep(double seconds);
// Whether the job of this thread was cancelled: a cancelled job is not retried.
bool retry_cancelled();

namespace retry_detail {
double backoff_delay(int attempt_index);  // 2^k + U[0,1)
QString failure_text(const std::exception_ptr& failure);
void log_retry(const QString& operation, int attempt_number, double delay, const QString& error);
void log_gave_up(const QString& operation, const QString& error);
}  // namespace retry_detail

// Runs `attempt` until it returns; every exception counts as a failed attempt.
template <typename Attempt>
auto retry_with_backoff(const QString& operation, Attempt&& attempt, const Sleeper& sleeper,
                        int max_retries = 3) -> decltype(attempt()) {
    const int attempts = max_retries < 1 ? 1 : max_retries;
    for (int k = 0;; ++k) {
        try {
            return attempt();
        } catch (...) {
            const QString error = retry_detail::failure_text(std::current_exception());
            if (retry_cancelled()) throw;   // the owner is gone: no retry, nothing to log
            if (k + 1 >= attempts) {
                retry_detail::log_gave_up(operation, error);
                throw;
            }
            const double delay = retry_detail::backoff_delay(k);
            retry_detail::log_retry(operation, k + 1, delay, error);
            sleeper(delay);
            if (retry_cancelled()) throw;   // cancelled during the pause
        }
    }
}

}  // namespace tessomir
