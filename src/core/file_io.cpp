#include "core/file_io.h"

#include "core/dir_sync.h"

#include "core/error.h"

#include <QFile>
#include <QSaveFile>

namespace tessomir {

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return bytes;
}

void write_file_atomic(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    // Unbuffered, so a short write (disk full, size limit) shows here instead of a commit
    // that reports success over a truncated file.
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError && written < 0
                                   ? file.errorString()
                                   : QStringLiteral("写入不完整（%1/%2 字节）").arg(qMax<qint64>(written, 0)).arg(bytes.size());
        file.cancelWriting();
        throw Error(QStringLiteral("%1: %2").arg(path, reason));
    }
    if (!file.commit()) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    sync_directory_of(path);
}

}  // namespace tessomir
