// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of a reply that is still being written, from the UI thread (which cuts them as the
// text arrives) to the speech job (which synthesises and plays them in order).
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace tessomir {

class SpeechQueue {
public:
    void push(const QString& piece);
    // No more pieces will come.
    void close();
    // Stop: take() gives nothing more (a failed attempt, a replaced
    // conversation); what was pushed stays for drain_one().
    void abort();
    bool aborted() const;
    // The next piece, waiting for it; nullopt once closed and empty, or aborted.
    std::optional<QString> take();
    // The next piece whatever the state, aborted included (to clean up after a stop).
    std::optional<QString> drain_one();

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<QString> pieces_;
    bool closed_ = false;
    bool aborted_ = false;
};

}  // namespace tessomir
