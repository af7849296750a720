#include "core/file_io.h"

#include "core/dir_sync.h"

#include "core/error.h"

#include <QFile>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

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

namespace {

// Asks the kernel to start writing a piece just written, so the disk works while the rest is
// made and the fsync of the commit finds little left to do. Only a hint: a failure changes nothing.
void start_writeback(int fd, qint64 offset, qint64 size) {
#ifdef Q_OS_LINUX
    if (fd >= 0) {
        ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
    }
#else
    Q_UNUSED(fd);
    Q_UNUSED(offset);
    Q_UNUSED(size);
#endif
}

}  // namespace

void write_file_atomic(const QString& path, const QByteArray& bytes) {
    write_file_atomic_streamed(path, [&](const ByteSink& sink) {
        sink(bytes.constData(), static_cast<size_t>(bytes.size()));
    });
}

void write_file_atomic_streamed(const QString& path, const std::function<void(const ByteSink&)>& produce) {
    // Destroyed without commit() (a failed piece, an exception from produce), QSaveFile removes
    // its temporary file and leaves the old one alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    // Unbuffered, so a short write (disk full, size limit) shows here instead of a commit
    // that reports success over a truncated file.
    qint64 offered = 0;
    qint64 stored = 0;
    const ByteSink sink = [&](const char* data, size_t size) {
        const qint64 wanted = static_cast<qint64>(size);
        const qint64 written = file.write(data, wanted);
        offered += wanted;
        if (written != wanted) {
            const QString reason = file.error() != QFileDevice::NoError && written < 0
                                       ? file.errorString()
                                       : QStringLiteral("写入不完整（%1/%2 字节）")
                                             .arg(stored + qMax<qint64>(written, 0))
                                             .arg(offered);
            file.cancelWriting();
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
        start_writeback(file.handle(), stored, written);
        stored += written;
    };
    produce(sink);
    if (!file.commit()) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    sync_directory_of(path);
}

}  // namespace tessomir
