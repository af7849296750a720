// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/retry.h"

#include "core/logging.h"
#include "services/cancel_token.h"

#include <QRandomGenerator>
#include <chrono>
#include <cmath>
#include <thread>

namespace tessomir {

// Supplies the retry loop's helpers: a pause on a thread with a cancel token waits on that token
// so cancelling can end it early, while other threads sleep, and zero or negative pauses return at
// once.
void real_sleep(double seconds) {
    if (seconds <= 0) return;
    if (const CancelToken* token = current_cancel_token()) {
        token->wait_for(seconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool retry_cancelled() { return job_cancelled(); }

namespace retry_detail {

// Index 0 gives 1 to 2 seconds, index 1 gives 2 to 3; the random part keeps clients that failed
// together from retrying together.
double backoff_delay(int attempt_index) {
    return std::ldexp(1.0, attempt_index) + QRandomGenerator::global()->generateDouble();
}

// An exception_ptr can only be inspected by rethrowing it; failure must not be null.
QString failure_text(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

void log_retry(const QString& operation, int attempt_number, double delay, const QString& error) {
    qCWarning(lcAi).noquote() << QStringLiteral("%1 第 %2 次失败，%3s 后重试: %4")
                                     .arg(operation, QString::number(attempt_number),
                                          QString::number(delay, 'f', 1), error);
}

void log_gave_up(const QString& operation, const QString& error) {
    qCCritical(lcAi).noquote() << QStringLiteral("%1 多次重试失败: %2").arg(operation, error);
}

}  // namespace retry_detail
}  // namespace tessomir
