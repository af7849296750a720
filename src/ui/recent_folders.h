// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder each kind of file dialog used last (material files, exports), kept with the
// window state in the per-user config location (QSettings, Tessomir.conf), never in the data files.
// A dialog opens there, else in the user's Documents folder, never the working directory.
#include <QString>

namespace tessomir::ui {

enum class FolderKind { Material, Export };

class RecentFolders {
public:
    // settings_file: empty means Tessomir.conf in the per-user config location (~/.config/Tessomir).
    explicit RecentFolders(QString settings_file = {});

    // The kind's last folder while it still exists; else Documents, else the home folder.
    QString folder(FolderKind kind) const;
    // Remembers the folder of a file the user chose (or of the folder itself).
    void remember(FolderKind kind, const QString& chosen_path) const;

    static QString default_settings_file();

private:
    QString settings_file() const;
    QString settings_file_;
};

}  // namespace tessomir::ui
