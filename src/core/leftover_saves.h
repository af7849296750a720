// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Temporary files of interrupted saves: a save killed between creating its temporary file and
// renaming it leaves "<data file>.tessomir-save-XXXXXX" behind (core/file_io). Removed at
// start, while the instance lock is held, so no running save of another copy can be hit.
// Nothing else is ever removed: "clients.json.backup" or "clients.json.201901" may be a copy
// the user made.
#include <QString>
#include <QStringList>

namespace tessomir {

// True only for the names our atomic writer makes next to a data file: one of the four data
// file names, ".tessomir-save-", then six letters.
bool is_leftover_save_name(const QString& file_name);
// Removes such files (regular files only) from the data directory; returns the removed names.
QStringList remove_leftover_saves(const QString& data_dir);

}  // namespace tessomir
