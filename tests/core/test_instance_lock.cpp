// One running copy per data directory, and the leftovers of interrupted saves.
#include "core/instance_lock.h"
#include "core/leftover_saves.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_home.h"

using tessomir::InstanceLock;
using tessomir::test::TempHome;

namespace {

TEST(InstanceLock, SecondLockOnTheSameDirectoryIsRefusedUntilTheFirstEnds) {
    TempHome home;
    TempHome other;
    // Held by pointer so that the lock can be ended in the middle of the test.
    auto first = std::make_unique<InstanceLock>(home.data_dir());
    ASSERT_TRUE(first->try_lock());
    EXPECT_TRUE(first->try_lock()) << "asking again keeps it";

    // Another process: QLockFile also refuses a second holder inside one process, but the
    // real case is a second copy of the program.
    const pid_t child = fork();
    // The child must leave through _exit: returning from the test would run destructors on its
    // copies of the parent's lock and folders.
    if (child == 0) {
        InstanceLock second(home.data_dir());
        InstanceLock elsewhere(other.data_dir());
        // Exit code 0 needs both results: the held directory is refused and the other one granted,
        // so the lock is per directory. The code carries the answer because a failed expectation
        // in the child wouldn't reach the parent's results.
        _exit(!second.try_lock() && elsewhere.try_lock() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.reset();
    // Ending the lock also removes its file.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("tessomir.lock"))));
    InstanceLock again(home.data_dir());
    EXPECT_TRUE(again.try_lock());
}

TEST(InstanceLock, LockOfACopyThatDiedIsTakenOver) {
    TempHome home;
    const pid_t child = fork();
    if (child == 0) {
        InstanceLock crashed(home.data_dir());
        if (!crashed.try_lock()) _exit(1);
        _exit(0);   // no destructor runs: the lock file stays, as after a crash
    }
    int status = 0;
    // Waiting also reaps the child. Until then its process id still exists and could pass for a
    // running holder.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("tessomir.lock"))));
    InstanceLock lock(home.data_dir());
    EXPECT_TRUE(lock.try_lock());
}

TEST(LeftoverSaves, OnlyTheTemporaryNamesOfOurDataFilesAreRemoved) {
    TempHome home;
    // A leftover is the name of a data file, a dot and exactly six letters or digits.
    const QStringList ours = {QStringLiteral("clients.json.AbC12z"), QStringLiteral("client_mode_sessions.json.qWeRtY"),
                              QStringLiteral("custom_therapies.json.000000"), QStringLiteral("counseling_config.json.Xy9Ab8")};
    // Near misses: five or seven characters, a hyphen among the six, an unknown base name, an
    // extra leading letter. The unreadable copy must survive because it holds preserved user data.
    const QStringList not_ours = {QStringLiteral("clients.json"), QStringLiteral("clients.json.unreadable-20260301-101010"),
                                  QStringLiteral("clients.json.AbC12"), QStringLiteral("clients.json.AbC12zz"),
                                  QStringLiteral("clients.json.Ab-12z"), QStringLiteral("notes.json.AbC12z"),
                                  QStringLiteral("tessomir.lock"), QStringLiteral("Xclients.json.AbC12z")};
    for (const QString& name : ours + not_ours) home.write(name, "x");
    QDir().mkpath(home.file(QStringLiteral("clients.json.dirdir")));   // a directory is never removed
    const QStringList removed = tessomir::remove_leftover_saves(home.data_dir());
    // Compared as sets, so the order of removal doesn't matter.
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()), QSet<QString>(ours.begin(), ours.end()));
    for (const QString& name : ours) EXPECT_FALSE(QFile::exists(home.file(name))) << name.toStdString();
    for (const QString& name : not_ours) EXPECT_TRUE(QFile::exists(home.file(name))) << name.toStdString();
    // "dirdir" has six letters and fits the pattern, so only being a directory spares it.
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("clients.json.dirdir"))).isDir());
}

}  // namespace
