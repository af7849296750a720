// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/process_faults.h"

#include <QProcess>

#include <windows.h>
#include <psapi.h>

namespace tessomir::test {

// Answers the same calls on Windows, where has_process_faults is false: the child, the file size
// limit and the address space cap do nothing or report failure. Peak memory and the id of an ended
// process are still real, taken from the process memory counters and from a short run of cmd.exe.
bool has_process_faults() { return false; }

ForkedChild::ForkedChild(const std::function<int()>&) {}
void ForkedChild::kill() {}
std::optional<int> ForkedChild::wait() { return std::nullopt; }

FileSizeLimit::FileSizeLimit(qint64) {}
FileSizeLimit::~FileSizeLimit() = default;

bool cap_address_space(long) { return false; }

long peak_rss_kb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

// No fork: a short-lived child of the command interpreter.
qint64 dead_process_id() {
    QProcess child;
    child.start(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), QStringLiteral("exit")});
    if (!child.waitForStarted()) return -1;
    // Read before the wait, because QProcess gives 0 as the id once the process has ended.
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

bool running_as_root() { return false; }

}  // namespace tessomir::test
