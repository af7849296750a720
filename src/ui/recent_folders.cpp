// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recent_folders.h"

#include "ui/ui_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tessomir::ui {
namespace {

// These keys are what the settings file stores; renaming one makes the folder remembered under it
// unreachable.
QString key_of(FolderKind kind) {
    return kind == FolderKind::Material ? QStringLiteral("file_dialogs/material")
                                        : QStringLiteral("file_dialogs/export");
}

}  // namespace

RecentFolders::RecentFolders(QString settings_file) : settings_file_(std::move(settings_file)) {}

QString RecentFolders::default_settings_file() { return ui_settings_file(); }

QString RecentFolders::settings_file() const {
    return settings_file_.isEmpty() ? default_settings_file() : settings_file_;
}

QString RecentFolders::folder(FolderKind kind) const {
    // Opened anew on each call, so a folder remembered through another RecentFolders on the same
    // file is found too.
    const QSettings settings(settings_file(), QSettings::IniFormat);
    const QString last = settings.value(key_of(kind)).toString();
    // The folder may have been deleted or unmounted since it was stored.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void RecentFolders::remember(FolderKind kind, const QString& chosen_path) const {
    // A cancelled file dialog yields an empty path, which must not replace the remembered folder.
    if (chosen_path.isEmpty()) return;
    const QFileInfo chosen(chosen_path);
    // "/home/u/out/a.txt" gives "/home/u/out". An export file need not exist yet: it is then no
    // directory, and its parent is taken.
    const QString dir = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    QSettings settings(settings_file(), QSettings::IniFormat);
    settings.setValue(key_of(kind), dir);
}

}  // namespace tessomir::ui
