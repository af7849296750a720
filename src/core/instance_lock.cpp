#include "core/instance_lock.h"

#include <QDir>

namespace tessomir {

InstanceLock::InstanceLock(const QString& data_dir)
    : path_(QDir(data_dir).filePath(QString::fromLatin1(INSTANCE_LOCK_FILE))), lock_(path_) {
    // No age limit: a lock is stale only when the process that holds it is gone, however long
    // the running copy has been open.
    lock_.setStaleLockTime(0);
}

bool InstanceLock::try_lock() {
    if (lock_.isLocked()) {
        return true;
    }
    // tryLock removes a lock whose owner no longer runs and takes it.
    return lock_.tryLock(0);
}

}  // namespace tessomir
