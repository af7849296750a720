// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech_queue.h"

#include "services/cancel_token.h"

#include <chrono>

namespace tessomir {

// Hands pieces from one thread to another through a deque and two flags under one mutex, where
// closing still lets the queued pieces out but aborting makes take() withhold them, and either
// flag makes later pushes vanish.
void SpeechQueue::push(const QString& piece) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || aborted_) return;
        pieces_.push_back(piece);
    }
    cv_.notify_all();
}

void SpeechQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

void SpeechQueue::abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    cv_.notify_all();
}

bool SpeechQueue::aborted() const {
    std::lock_guard lock(mutex_);
    return aborted_;
}

std::optional<QString> SpeechQueue::take() {
    std::unique_lock lock(mutex_);
    // A cancelled job (the program is closing) stops waiting too; the short wait lets it see so.
    while (!cv_.wait_for(lock, std::chrono::milliseconds(100),
                         [this] { return aborted_ || closed_ || !pieces_.empty(); })) {
        // Asked only after 100 ms with nothing ready, so a cancelled job can still take pieces
        // already queued.
        if (job_cancelled()) return std::nullopt;
    }
    // An empty deque without an abort means closed here, since the wait ends on one of its three
    // conditions.
    if (aborted_ || pieces_.empty()) return std::nullopt;
    QString piece = std::move(pieces_.front());
    pieces_.pop_front();
    return piece;
}

std::optional<QString> SpeechQueue::drain_one() {
    std::lock_guard lock(mutex_);
    if (pieces_.empty()) return std::nullopt;
    QString piece = std::move(pieces_.front());
    pieces_.pop_front();
    return piece;
}

}  // namespace tessomir
