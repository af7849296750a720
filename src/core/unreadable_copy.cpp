// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/unreadable_copy.h"

#include "core/error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace tessomir {
namespace {

// Keeps a mutex-guarded list, for the length of the run, of files whose load failed, and copies
// such files aside under a free name. Noting a path adds an entry, preserving it makes the copy
// that is due, and taking the list marks entries as reported. The two flags are independent, so a
// repeated failure makes a new copy due without a second report.
struct Noted {
    UnreadableFile file;
    bool copied = false;
    bool reported = false;
};

std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Every file noted during this run; small, so a list is enough.
std::vector<Noted>& registry() {
    static std::vector<Noted> noted;
    return noted;
}

// The caller must hold registry_mutex(), and the pointer is good only until the next push_back,
// which may move the entries.
Noted* find(const QString& path) {
    for (auto& noted : registry()) {
        if (noted.file.path == path) {
            return &noted;
        }
    }
    return nullptr;
}

}  // namespace

QString unreadable_copy_name(const QString& path) {
    const QString base = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + QStringLiteral("-%1").arg(n);
    }
    return target;
}

QString preserve_unreadable(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const QString target = unreadable_copy_name(path);
    QFile source(path);
    // QFile::copy does not overwrite an existing target, so earlier copies are kept.
    if (!source.copy(target)) {
        throw Error(QStringLiteral("无法备份无法读取的文件 %1: %2").arg(path, source.errorString()));
    }
    return target;
}

void note_unreadable(const QString& path, const QString& reason) {
    std::lock_guard lock(registry_mutex());
    if (Noted* noted = find(path)) {
        // Read again and still bad: a new copy is due before the next rewrite.
        noted->copied = false;
        return;
    }
    registry().push_back({{path, reason}});
}

void preserve_if_unreadable(const QString& path) {
    std::lock_guard lock(registry_mutex());
    Noted* noted = find(path);
    if (!noted || noted->copied) {
        return;
    }
    preserve_unreadable(path);
    // Set only after the copy has returned, so a throw leaves it due for the next call. A missing
    // file does not throw and counts as done.
    noted->copied = true;
}

std::vector<UnreadableFile> take_unreadable_files() {
    std::lock_guard lock(registry_mutex());
    std::vector<UnreadableFile> files;
    for (auto& noted : registry()) {
        if (!noted.reported) {
            noted.reported = true;
            files.push_back(noted.file);
        }
    }
    return files;
}

}  // namespace tessomir
