// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting on another thread's progress without an event loop: polls a condition until it holds.
// The give-up time only turns a hang into a failure; no test judges how long the wait took.
#include <chrono>
#include <functional>
#include <thread>

namespace tessomir::test {

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds give_up = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + give_up;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tessomir::test
