// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/file_replace.h"

#include <io.h>
#include <windows.h>

namespace tessomir {

namespace {

// A virus scanner or an indexer opens a file just written, an editor may hold the one it
// shows: Windows then refuses to replace it for a moment. The replace tries again for about a
// second, as Windows programs do, and then gives up with the old file untouched.
constexpr int kReplaceTries = 20;
constexpr DWORD kReplacePauseMs = 50;

bool held_by_another_program(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

// Windows starts writing on its own; there is no hint to give.
void start_writeback(int, qint64, qint64) {}

bool sync_file_data(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

bool replace_file(const QString& from, const QString& to, QString* reason) {
    const std::wstring source = from.toStdWString();
    const std::wstring target = to.toStdWString();
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (!held_by_another_program(error) || attempt == kReplaceTries) {
            if (reason) {
                *reason = held_by_another_program(error)
                              ? QStringLiteral("文件正被其他程序使用，无法替换（错误 %1）").arg(error)
                              : QStringLiteral("重命名失败（错误 %1）").arg(error);
            }
            return false;
        }
        ::Sleep(kReplacePauseMs);
    }
}

}  // namespace tessomir
