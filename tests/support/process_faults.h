// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process model a fault-injection test relies on: a child process forked from the test (an
// independent copy of it, killed at any moment or left to end), a file-size limit that makes a
// write fail half-way (even for root), an address-space cap, whether the test runs as root.
// POSIX has them all (process_faults_posix.cpp). Windows has no fork and no such limits
// (process_faults_win.cpp): the tests that need them skip there, saying so.
#include <QtGlobal>

#include <functional>
#include <optional>

namespace tessomir::test {

// Whether this platform has fork and the per-process limits; `kNoProcessFaults` says why not.
bool has_process_faults();
inline constexpr const char* kNoProcessFaults =
    "Windows has no fork() and no per-process file-size or address-space limit";

// A copy of this process running `body`; its status is body's return value. Only where
// has_process_faults().
class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()>& body);
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;
    void kill();                  // ends it at once, as a power loss would
    std::optional<int> wait();    // its exit status; nullopt when it was killed or failed
private:
    long long pid_ = -1;
};

// Writes of this process past `bytes` fail half-way while it lives. Only where
// has_process_faults().
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }
private:
    unsigned long long old_current_ = 0;
    bool active_ = false;
};

// Caps this process's address space at its present size plus `spare_kb` (false when its size
// cannot be read). For a child process only.
bool cap_address_space(long spare_kb);

// Peak resident size of this process so far, in kilobytes.
long peak_rss_kb();

// The id of a process of this machine that has ended (a child already waited for).
qint64 dead_process_id();

// Root reads and writes whatever the mode bits say. Always false on Windows.
bool running_as_root();

}  // namespace tessomir::test
