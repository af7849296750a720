// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/private_file.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace tessomir {

// Tries an exclusive create first and narrows permissions only when that fails, so true means this
// very call made the file.
bool make_private(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return false;
}

}  // namespace tessomir
