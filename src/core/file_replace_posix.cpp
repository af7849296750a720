// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_replace.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tessomir {

bool sync_file_data(int fd) {
#ifdef Q_OS_LINUX
    return ::fdatasync(fd) == 0;   // the data, not the times: one write less
#else
    return ::fsync(fd) == 0;
#endif
}

bool replace_file(const QString& from, const QString& to, QString* reason) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace tessomir
