// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/process_alive.h"

#include <cerrno>
#include <csignal>

namespace tessomir {

bool process_may_run(qint64 pid) {
    if (pid <= 0) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno != ESRCH;   // EPERM: it runs, as another user
}

}  // namespace tessomir
