#pragma once
// Runs one job on several threads at once and waits for all of them.
#include <system_error>
#include <thread>
#include <vector>

namespace tessomir {

// Calls job(0) … job(count - 1) at once, job(0) on the calling thread and every other on a
// thread of its own, and returns when all have returned. A thread that cannot be started runs
// its part on the calling thread afterwards. The job must not throw.
template <typename Job>
void run_in_parallel(int count, const Job& job) {
    std::vector<std::thread> threads;
    std::vector<int> left_over;
    threads.reserve(static_cast<std::size_t>(count > 1 ? count - 1 : 0));
    for (int i = 1; i < count; ++i) {
        try {
            threads.emplace_back([&job, i] { job(i); });
        } catch (const std::system_error&) {
            left_over.push_back(i);
        }
    }
    if (count > 0) {
        job(0);
    }
    for (const int i : left_over) {
        job(i);
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace tessomir
