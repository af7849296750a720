// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes a rename durable: after a file is replaced, the directory entry itself is flushed,
// so a power loss cannot bring back the old name or lose the new one.
#include <QString>

namespace tessomir {

// fsync of the directory holding `file_path`; a failure is ignored (the data is written, only
// its durability across a power loss is not guaranteed). Nothing on Windows (dir_sync_win.cpp).
void sync_directory_of(const QString& file_path);

}  // namespace tessomir
