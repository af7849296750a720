// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/process_alive.h"

#include <windows.h>

namespace tessomir {

// Opens the process by its id and reads its exit code; a failed query counts as running.
bool process_may_run(qint64 pid) {
    if (pid <= 0) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    // An exited process can still be opened while a handle to it remains, hence the exit code.
    const bool running = ::GetExitCodeProcess(process, &code) == 0 || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

}  // namespace tessomir
