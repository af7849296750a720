// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dir_sync.h"

namespace tessomir {

// NTFS journals the rename itself (MoveFileEx with MOVEFILE_WRITE_THROUGH, as QSaveFile
// commits); a directory cannot be flushed on its own.
void sync_directory_of(const QString&) {}

}  // namespace tessomir
