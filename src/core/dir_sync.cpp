/*
 * Opens the parent directory read-only just to have a descriptor for fsync; on Windows the body
 * does nothing.
 */
#include "core/dir_sync.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessomir {

void sync_directory_of(const QString& file_path) {
#ifdef Q_OS_WIN
    Q_UNUSED(file_path);
#else
    // The file name is dropped: /a/b.json gives /a.
    const QByteArray dir = QFile::encodeName(QFileInfo(file_path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
#endif
}

}  // namespace tessomir
