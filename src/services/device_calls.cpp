// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/device_calls.h"

#include "services/cancel_token.h"

#include <chrono>

namespace tessomir {
namespace {

class SteadyDeviceClock final : public DeviceClock {
public:
    double now_seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void pause() override {
        constexpr double kPauseSeconds = 0.005;  // well below one 1024-frame block at 16 kHz (64 ms)
        if (const CancelToken* token = current_cancel_token()) {
            token->wait_for(kPauseSeconds);
        } else {
            std::this_thread::sleep_for(std::chrono::duration<double>(kPauseSeconds));
        }
    }
};

}  // namespace

std::shared_ptr<DeviceClock> steady_device_clock() {
    static const std::shared_ptr<DeviceClock> clock = std::make_shared<SteadyDeviceClock>();
    return clock;
}

DeviceWait::DeviceWait(std::shared_ptr<DeviceClock> clock, double seconds, std::function<bool()> stop)
    : clock_(std::move(clock)), deadline_(clock_->now_seconds() + seconds), stop_(std::move(stop)) {}

DeviceWait::End DeviceWait::ended() const {
    if (job_cancelled()) return End::Cancelled;
    if (stop_ && stop_()) return End::Stopped;
    if (clock_->now_seconds() >= deadline_) return End::Deadline;
    return End::No;
}

void close_bounded(std::unique_ptr<AudioStream> stream, const DeviceWait& wait) {
    if (!stream) return;
    std::shared_ptr<AudioStream> owned(std::move(stream));
    std::function<bool()> close = [owned]() mutable {
        owned.reset();  // the last reference: the stream is closed here, on the call's thread
        return true;
    };
    owned.reset();
    try {
        call_bounded<bool>(std::move(close), wait);
    } catch (...) {
        // Closing reports nothing; a stream that fails to close is gone all the same.
    }
}

}  // namespace tessomir
