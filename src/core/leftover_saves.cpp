// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/leftover_saves.h"

#include "core/file_io.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tessomir {

bool is_leftover_save_name(const QString& file_name) {
    // Built once, on the first call. Escaping makes the dots in the names match only dots, and the
    // mark and letter count come from shared constants, so changing those changes the pattern too.
    static const QRegularExpression pattern(
        QStringLiteral("^(%1|%2|%3|%4)%5[A-Za-z]{%6}$")
            .arg(QRegularExpression::escape(QString::fromLatin1(CLIENTS_FILE)),
                 QRegularExpression::escape(QString::fromLatin1(CLIENT_MODE_SESSIONS_FILE)),
                 QRegularExpression::escape(QString::fromLatin1(CUSTOM_THERAPIES_FILE)),
                 QRegularExpression::escape(QString::fromLatin1(CONFIG_FILE)),
                 QRegularExpression::escape(QString::fromLatin1(kTemporarySaveMark)),
                 QString::number(kTemporarySaveLetters)));
    return pattern.match(file_name).hasMatch();
}

QStringList remove_leftover_saves(const QString& data_dir) {
    QStringList removed;
    const QDir dir(data_dir);
    // The listing is complete before the first removal, so deleting does not disturb the loop.
    // Subdirectories are not entered.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // The name is tested before anything is deleted. A file that cannot be removed stays, and
        // is left out of the result.
        if (is_leftover_save_name(entry.fileName()) && QFile::remove(entry.absoluteFilePath())) {
            removed << entry.fileName();
        }
    }
    return removed;
}

}  // namespace tessomir
