#pragma once
// Whole-file reads and atomic rewrites; failures throw Error with the reason.
#include <QByteArray>
#include <QString>

namespace tessomir {

// Reads a whole file; throws Error with the reason when it cannot be read.
QByteArray read_file(const QString& path);
// Replaces a file atomically (QSaveFile): on failure the previous content stays and
// Error is thrown with the reason.
void write_file_atomic(const QString& path, const QByteArray& bytes);

}  // namespace tessomir
