// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two system calls of an atomic rewrite that Qt does not offer for a file of our own
// naming: flushing a file's data to the disk, and renaming it over an existing file.
#include <QString>

namespace tessomir {

// Flushes the data of the open file `fd` to the disk; false when that failed.
bool sync_file_data(int fd);
// Renames `from` to `to` in one step, replacing `to` when it exists; on failure nothing
// changes and `reason` says why. On Windows a target another program holds open (a virus
// scanner, an editor) is tried again for about a second before the replace fails.
bool replace_file(const QString& from, const QString& to, QString* reason);

}  // namespace tessomir
