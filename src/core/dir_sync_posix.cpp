// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/dir_sync.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace tessomir {

// Opens the parent directory read-only and fsyncs that descriptor; absolutePath() resolves a bare
// name such as "a.json" against the working directory first.
void sync_directory_of(const QString& file_path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(file_path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace tessomir
