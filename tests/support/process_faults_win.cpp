#include "support/process_faults.h"

#include <windows.h>
#include <psapi.h>

namespace tessomir::test {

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

bool running_as_root() { return false; }

}  // namespace tessomir::test
