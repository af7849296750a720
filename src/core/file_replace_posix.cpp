// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_replace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tessomir {

void start_writeback(int fd, qint64 offset, qint64 size) {
#ifdef Q_OS_LINUX
    // This flag only starts the write-out of dirty pages: it neither waits for them nor flushes
    // the drive's cache, so sync_file_data is still needed.
    if (fd >= 0) ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

bool sync_file_data(int fd) {
#ifdef Q_OS_LINUX
    return ::fdatasync(fd) == 0;   // the data, not the times: one write less
#else
    return ::fsync(fd) == 0;
#endif
}

bool replace_file(const QString& from, const QString& to, QString* reason) {
    // rename works only within one file system; across two it fails with EXDEV and the source
    // stays where it was.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace tessomir
