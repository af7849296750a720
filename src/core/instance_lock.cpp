// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instance_lock.h"

#include "core/process_alive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSysInfo>

namespace tessomir {

namespace {

QString unwritable_reason(const QString& data_dir, QLockFile::LockError error) {
    const QFileInfo dir(data_dir);
    if (!dir.exists()) return QStringLiteral("目录不存在或无法创建");
    if (!dir.isDir()) return QStringLiteral("不是目录");
    if (error == QLockFile::PermissionError || !dir.isWritable()) return QStringLiteral("没有写入权限");
    return QStringLiteral("无法创建锁文件 %1").arg(QString::fromLatin1(INSTANCE_LOCK_FILE));
}

// The lock files this process holds through an InstanceLock. A lock naming this process that is
// not among them was left by an earlier process that had the same id (ids come round again,
// soon on some systems): nobody holds it.
QMutex held_mutex;
QSet<QString>& held_here() {
    static QSet<QString> paths;
    return paths;
}

bool held_by_this_process(const QString& path) {
    const QMutexLocker guard(&held_mutex);
    return held_here().contains(path);
}

void note_held(const QString& path, bool held) {
    const QMutexLocker guard(&held_mutex);
    if (held) {
        held_here().insert(path);
    } else {
        held_here().remove(path);
    }
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (lock_.isLocked()) note_held(path_, false);
}

InstanceLock::InstanceLock(const QString& data_dir)
    : data_dir_(data_dir), path_(QDir(data_dir).filePath(QString::fromLatin1(INSTANCE_LOCK_FILE))), lock_(path_) {
    // No age limit for a lock that names its owner: it is stale only when that process is
    // gone, however long the running copy has been open.
    lock_.setStaleLockTime(0);
}

bool InstanceLock::try_lock() {
    if (lock_.isLocked()) {
        return true;
    }
    failure_ = Failure::None;
    reason_.clear();
    // tryLock itself takes over a lock of ours whose owner no longer runs here.
    if (lock_.tryLock(0)) return mark_held();
    if (lock_.error() != QLockFile::LockFailedError) {
        failure_ = Failure::Unwritable;
        reason_ = unwritable_reason(data_dir_, lock_.error());
        return false;
    }
    if (take_over() && lock_.tryLock(0)) return mark_held();
    failure_ = Failure::HeldByAnother;
    return false;
}

bool InstanceLock::mark_held() {
    note_held(path_, true);
    return true;
}

bool InstanceLock::owner_gone() const {
    qint64 pid = 0;
    QString host;
    QString app;
    if (lock_.getLockInfo(&pid, &host, &app)) {
        const bool this_machine = host.isEmpty() || host == QSysInfo::machineHostName();
        if (this_machine && pid == QCoreApplication::applicationPid()) return !held_by_this_process(path_);
        return this_machine && !process_may_run(pid);
    }
    const QFileInfo file(path_);
    if (!file.exists()) return true;
    const qint64 age = file.lastModified().msecsTo(QDateTime::currentDateTime());
    return age > UNREADABLE_LOCK_AGE_MS;
}

bool InstanceLock::take_over() {
    if (!owner_gone()) return false;
    // The same guard QLockFile takes before removing a stale lock, so two copies starting at
    // once never remove each other's fresh lock; the owner is asked again under it.
    QLockFile removal(path_ + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0)) return false;
    return owner_gone() && (QFile::remove(path_) || !QFileInfo::exists(path_));
}

}  // namespace tessomir
