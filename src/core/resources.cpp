#include "core/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessomir {

QString resource_dir_for(const QString& executable_dir) {
    const QDir bin(executable_dir);
    const QString candidates[] = {bin.absolutePath(),
                                  QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/tessomir")))};
    for (const QString& dir : candidates) {
        if (QFileInfo(QDir(dir).filePath(QStringLiteral("images"))).isDir()) {
            return dir;
        }
    }
    return bin.absolutePath();
}

QString resource_path(const QString& relative_path) {
    return QDir(resource_dir_for(QCoreApplication::applicationDirPath())).filePath(relative_path);
}

}  // namespace tessomir
