#include "core/file_replace.h"

#include <io.h>
#include <windows.h>

namespace tessomir {

bool sync_file_data(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

bool replace_file(const QString& from, const QString& to, QString* reason) {
    const std::wstring source = from.toStdWString();
    const std::wstring target = to.toStdWString();
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return true;
    }
    if (reason) *reason = QStringLiteral("重命名失败（错误 %1）").arg(::GetLastError());
    return false;
}

}  // namespace tessomir
