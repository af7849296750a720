// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether another process of this machine, known by its id, may still run.
#include <QtGlobal>

namespace tessomir {

// Only a definite "no such process" counts as gone (process_alive_posix.cpp, _win.cpp).
bool process_may_run(qint64 pid);

}  // namespace tessomir
