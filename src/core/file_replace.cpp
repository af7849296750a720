/*
 * Flushes an open file's data to the disk and renames one file over another, through Win32 calls
 * on Windows and POSIX calls elsewhere. Both functions report failure by returning false; only the
 * rename can also give a reason, and it skips that when `reason` is null.
 */
#include "core/file_replace.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace tessomir {

bool sync_file_data(int fd) {
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
#elif defined(Q_OS_LINUX)
    // fdatasync leaves out metadata such as the modification time, but still writes a changed file
    // size.
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool replace_file(const QString& from, const QString& to, QString* reason) {
#ifdef Q_OS_WIN
    const std::wstring source = from.toStdWString();
    const std::wstring target = to.toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (reason) *reason = QStringLiteral("重命名失败（错误 %1）").arg(::GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return true;
    }
    if (reason) *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

}  // namespace tessomir
