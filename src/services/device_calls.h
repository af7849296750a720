// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calls into a sound system that may stop answering (a frozen sound server blocks its
// clients' calls until it resumes). The caller waits only as long as a DeviceWait allows: up
// to its deadline, until its own stop signal, or until the job is cancelled at the program's
// end. A call that may block runs on a thread of its own that nobody joins: when the caller
// gives up, that thread ends by itself whenever the device answers, and disposes of what the
// call made. So neither a worker nor the program's exit ever waits on a device.
#include "services/audio_device.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tessomir {

// Time as the waiting sees it. Production: the steady clock, and pauses of a few ms that a
// cancelled job cuts short. Tests: a clock they move.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    virtual double now_seconds() = 0;
    // A moment's wait before the caller looks at the device again.
    virtual void pause() = 0;
};

std::shared_ptr<DeviceClock> steady_device_clock();

class DeviceWait {
public:
    enum class End { No, Deadline, Stopped, Cancelled };

    // Waits up to `seconds` from now on `clock`; `stop`, when given, ends it early too.
    DeviceWait(std::shared_ptr<DeviceClock> clock, double seconds, std::function<bool()> stop = {});

    // Why the caller should give up now, if it should; the job's cancel signal is read on the
    // calling thread.
    End ended() const;
    void pause() const { clock_->pause(); }

private:
    std::shared_ptr<DeviceClock> clock_;
    double deadline_;
    std::function<bool()> stop_;
};

// What a call on its own thread came to, as far as the caller waited for it.
template <typename T>
struct Bounded {
    std::optional<T> value;                       // the call's result, when it returned in time
    DeviceWait::End gave_up = DeviceWait::End::No;  // else why the caller stopped waiting
};

namespace detail {
template <typename T>
struct CallState {
    std::mutex mutex;
    bool done = false;
    bool abandoned = false;
    std::optional<T> value;
    std::exception_ptr error;
};
}  // namespace detail

// Runs `call` on a thread of its own and waits for it while `wait` allows; a failure of the
// call is rethrown here. A result that comes after the caller gave up is destroyed on that
// thread (for a stream: stopped and closed there).
template <typename T>
Bounded<T> call_bounded(std::function<T()> call, const DeviceWait& wait) {
    auto state = std::make_shared<detail::CallState<T>>();
    std::thread([state, call = std::move(call)] {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(call());
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(state->mutex);
        if (state->abandoned) return;  // `value` goes when this thread ends, after the unlock
        state->value = std::move(value);
        state->error = error;
        state->done = true;
    }).detach();

    for (;;) {
        const DeviceWait::End end = wait.ended();
        {
            std::lock_guard lock(state->mutex);
            if (state->done) {
                if (state->error) std::rethrow_exception(state->error);
                return {std::move(state->value), DeviceWait::End::No};
            }
            if (end != DeviceWait::End::No) {
                state->abandoned = true;
                return {std::nullopt, end};
            }
        }
        wait.pause();
    }
}

// Destroys the stream (stop, close, release) on a thread of its own, waiting for that while
// `wait` allows. Never throws.
void close_bounded(std::unique_ptr<AudioStream> stream, const DeviceWait& wait);

}  // namespace tessomir
