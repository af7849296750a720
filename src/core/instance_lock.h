#pragma once
// One running copy of the program per data directory: a lock file in that directory, so two
// copies never overwrite each other's stores. A lock left by a copy that crashed is taken over.
#include <QLockFile>
#include <QString>

namespace tessomir {

inline constexpr const char* INSTANCE_LOCK_FILE = "tessomir.lock";

class InstanceLock {
public:
    explicit InstanceLock(const QString& data_dir);
    // True when this process now holds the lock (also after taking over a stale one); false
    // when another running copy holds it. Never waits.
    bool try_lock();
    bool held() const { return lock_.isLocked(); }
    const QString& path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
};

}  // namespace tessomir
