// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy of the program per data directory: a lock file in that directory, so two
// copies never overwrite each other's stores.
//
// A lock is taken over when nobody can be holding it any more:
// - its owner, named in the file, is a process of this machine that no longer runs, whoever
//   started it (a dead copy of another user of a shared data directory included: the file is
//   removed from the directory even when it is not ours to open);
// - the file names no owner that can be read (empty or garbled, as a power loss leaves it) and
//   has not been touched for UNREADABLE_LOCK_AGE_MS (a copy writes its name within
//   microseconds of creating the file).
// - it names this very process, which does not hold it: an earlier process had the same id.
// A lock naming a process of another machine is never taken over: from here it cannot be told
// whether that copy still runs.
#include <QLockFile>
#include <QString>

namespace tessomir {

inline constexpr const char* INSTANCE_LOCK_FILE = "tessomir.lock";
inline constexpr qint64 UNREADABLE_LOCK_AGE_MS = 60 * 1000;

class InstanceLock {
public:
    enum class Failure {
        None,
        HeldByAnother,   // another copy holds it (or may: another machine's)
        Unwritable,      // the lock file cannot be made in the data directory
    };

    explicit InstanceLock(const QString& data_dir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // True when this process now holds the lock (also after taking over a stale one). Never
    // waits. On false, failure() and failure_reason() say why.
    bool try_lock();
    bool held() const { return lock_.isLocked(); }
    const QString& path() const { return path_; }
    Failure failure() const { return failure_; }
    // For Unwritable: what is wrong with the directory, in Chinese.
    const QString& failure_reason() const { return reason_; }

private:
    // The lock file left behind names no one who can still hold it (see above).
    bool owner_gone() const;
    bool take_over();
    bool mark_held();

    QString data_dir_;
    QString path_;
    QLockFile lock_;
    Failure failure_ = Failure::None;
    QString reason_;
};

}  // namespace tessomir
