// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessomir {

QString data_directory() { return data_directory(QCoreApplication::applicationDirPath()); }

QString data_directory(const QString& program_path) {
    const QDir program_dir(program_path);
    // One existing file is enough, and the order of names does not affect the result, as any hit
    // returns the same directory.
    for (const char* name : {CLIENTS_FILE, CLIENT_MODE_SESSIONS_FILE, CUSTOM_THERAPIES_FILE, CONFIG_FILE}) {
        if (QFileInfo::exists(program_dir.filePath(QString::fromUtf8(name)))) {
            return program_dir.absolutePath();
        }
    }
    // Qt builds this path from the organization and application names, so set them before calling.
    // The path is returned even if mkpath fails.
    const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(location);
    return location;
}

QString data_file(const QString& directory, const char* name) {
    return QDir(directory).filePath(QString::fromUtf8(name));
}

}  // namespace tessomir
