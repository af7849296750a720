// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data files that could not be read: they are copied aside before the program rewrites them,
// so no user data is silently destroyed, and the run remembers them so the user is told once.
#include <QString>
#include <vector>

namespace tessomir {

// The first free name "<path>.unreadable-YYYYMMDD-HHMMSS" (then "-2", "-3", …).
QString unreadable_copy_name(const QString& path);
// Copies the file to unreadable_copy_name(path) and returns that name; a missing file gives
// "" and copies nothing. Throws Error when the copy fails.
QString preserve_unreadable(const QString& path);

struct UnreadableFile {
    QString path;
    QString reason;
};

// Records that a load of `path` failed (or fell back in part), for the copy and the report.
void note_unreadable(const QString& path, const QString& reason);
// Copies `path` aside when it was noted and not copied yet; throws Error when the copy fails
// (the caller then must not rewrite the file).
void preserve_if_unreadable(const QString& path);
// The files noted since the last call, each path once, in the order first noted.
std::vector<UnreadableFile> take_unreadable_files();

}  // namespace tessomir
