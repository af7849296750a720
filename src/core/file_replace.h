// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system calls of an atomic rewrite that Qt does not offer for a file of our own naming:
// starting the disk early, flushing a file's data to the disk, and renaming it over an
// existing file.
#include <QString>

namespace tessomir {

// Asks the system to start writing `size` bytes at `offset` of the open file `fd`, just
// written, so the disk works while the rest is made and the flush finds little left to do.
// Only a hint: a failure, or a system without it, changes nothing.
void start_writeback(int fd, qint64 offset, qint64 size);
// Flushes the data of the open file `fd` to the disk; false when that failed.
bool sync_file_data(int fd);
// Renames `from` to `to` in one step, replacing `to` when it exists; on failure nothing
// changes and `reason` says why. On Windows a target another program holds open (a virus
// scanner, an editor) is tried again for about a second before the replace fails.
bool replace_file(const QString& from, const QString& to, QString* reason);

}  // namespace tessomir
