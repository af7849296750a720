// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that holds protected keys is readable by its owner only. The atomic writer gives the
// new file the permissions of the one it replaces, so the file is made private before the save.
#include <QString>

namespace tessomir {

// Makes `path` private before it is replaced: creates it empty with owner-only permissions
// when it does not exist (returns true: the caller removes it again if its save fails), else
// narrows the permissions of the existing file. On Windows the per-user profile's access
// list already keeps other users out: nothing to do, returns false.
bool make_private(const QString& path);

}  // namespace tessomir
