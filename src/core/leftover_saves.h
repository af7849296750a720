#pragma once
// Temporary files of interrupted saves: a save killed between creating its temporary file and
// renaming it leaves "<data file>.XXXXXX" behind. Removed at start, while the instance lock
// is held, so no running save of another copy can be hit.
#include <QString>
#include <QStringList>

namespace tessomir {

// True for the names our atomic writer makes next to a data file: one of the four data file
// names, a dot, then QSaveFile's six random letters and digits.
bool is_leftover_save_name(const QString& file_name);
// Removes such files (regular files only) from the data directory; returns the removed names.
QStringList remove_leftover_saves(const QString& data_dir);

}  // namespace tessomir
