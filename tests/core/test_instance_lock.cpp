// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per data directory, and the leftovers of interrupted saves.
#include "core/instance_lock.h"
#include "core/leftover_saves.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QDateTime>
#include <QSet>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "support/platform_traits.h"
#include "support/process_faults.h"
#include "support/temp_home.h"

using tessomir::InstanceLock;
using tessomir::Json;
using tessomir::test::TempHome;
using tessomir::test::running_as_root;

namespace {

TEST(InstanceLock, SecondLockOnTheSameDirectoryIsRefusedUntilTheFirstEnds) {
    TempHome home;
    TempHome other;
    auto first = std::make_unique<InstanceLock>(home.data_dir());
    ASSERT_TRUE(first->try_lock());
    EXPECT_TRUE(first->try_lock()) << "asking again keeps it";
    {
        // The file names this process, which holds it: not the leftover of an earlier owner.
        InstanceLock same_process(home.data_dir());
        EXPECT_FALSE(same_process.try_lock());
        EXPECT_EQ(same_process.failure(), InstanceLock::Failure::HeldByAnother);
    }

    // Another process: QLockFile also refuses a second holder inside one process, but the
    // real case is a second copy of the program (Windows: the second-copy test starts one).
    if (tessomir::test::has_process_faults()) {
        tessomir::test::ForkedChild child([&] {
            InstanceLock second(home.data_dir());
            InstanceLock elsewhere(other.data_dir());
            return !second.try_lock() && elsewhere.try_lock() ? 0 : 1;
        });
        EXPECT_EQ(child.wait(), 0);
    }

    first.reset();
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("tessomir.lock"))));
    InstanceLock again(home.data_dir());
    EXPECT_TRUE(again.try_lock());
}

TEST(InstanceLock, LockOfACopyThatDiedIsTakenOver) {
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    TempHome home;
    tessomir::test::ForkedChild child([&] {
        // Never destroyed, and the child ends without running destructors: the lock file
        // stays, as after a crash.
        auto* crashed = new InstanceLock(home.data_dir());
        return crashed->try_lock() ? 0 : 1;
    });
    ASSERT_EQ(child.wait(), 0);
    ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("tessomir.lock"))));
    InstanceLock lock(home.data_dir());
    EXPECT_TRUE(lock.try_lock());
}

// A lock file as another copy, dead or alive, here or elsewhere, left it behind.
void leave_lock(const TempHome& home, const QByteArray& content, qint64 age_ms) {
    const QString path = home.file(QStringLiteral("tessomir.lock"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.setFileTime(QDateTime::currentDateTime().addMSecs(-age_ms), QFileDevice::FileModificationTime);
    file.close();
}

QByteArray lock_naming(qint64 pid, const QString& host, const QString& app = QStringLiteral("tessomir")) {
    return QByteArray::number(pid) + "\n" + app.toUtf8() + "\n" + host.toUtf8() + "\n";
}

QString this_program() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// This very process, under its own program name, while no InstanceLock of it holds the file:
// what an earlier copy leaves when this process got its id.
QByteArray lock_of_this_process() {
    return lock_naming(QCoreApplication::applicationPid(), QSysInfo::machineHostName(), this_program());
}

// Run only as the child of LiveOwner below (--gtest_also_run_disabled_tests): says "ready" and
// lives until its standard input closes.
TEST(LiveOwnerChild, DISABLED_LivesUntilItsInputCloses) {
    std::cout << "ready" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
}

// Another copy of this test program that runs while the object lives: an owner that certainly runs.
class LiveOwner {
public:
    LiveOwner() {
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=LiveOwnerChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
        QByteArray output;
        while (!output.contains("ready") && process_.waitForReadyRead(60000)) output += process_.readAllStandardOutput();
    }
    ~LiveOwner() {
        process_.closeWriteChannel();
        process_.waitForFinished(60000);
    }
    QByteArray lock() const {
        return lock_naming(process_.processId(), QSysInfo::machineHostName(), this_program());
    }

private:
    QProcess process_;
};

using tessomir::test::dead_process_id;

TEST(InstanceLock, LeftLocksAreTakenOverOnlyWhenNobodyCanHoldThem) {
    const qint64 old = 2 * tessomir::UNREADABLE_LOCK_AGE_MS;
    const QString here = QSysInfo::machineHostName();
    const LiveOwner live_owner;
    const struct {
        const char* name;
        QByteArray content;
        qint64 age_ms;
        bool taken;
    } cases[] = {
        {"empty file, untouched for long (power loss)", QByteArray(), old, true},
        {"garbled file, untouched for long", QByteArray("\x00\x00\x07garbage"), old, true},
        {"empty file just made (a copy writing its name)", QByteArray(), 0, false},
        {"owner of this machine that no longer runs", lock_naming(dead_process_id(), here), 0, true},
        {"owner of this machine that runs", live_owner.lock(), old, false},
        {"this process's own id, which it does not hold (an id come round again)", lock_of_this_process(), 0, true},
        {"owner of another machine, however old", lock_naming(dead_process_id(), QStringLiteral("elsewhere-host")), old, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        leave_lock(home, c.content, c.age_ms);
        InstanceLock lock(home.data_dir());
        EXPECT_EQ(lock.try_lock(), c.taken);
        EXPECT_EQ(lock.failure(), c.taken ? InstanceLock::Failure::None : InstanceLock::Failure::HeldByAnother);
    }
}

// A dead copy of another user of a shared data directory: its lock file is not ours to open
// for writing (QLockFile's own takeover needs that), but the directory lets us remove it.
TEST(InstanceLock, DeadCopyOfAnotherUserDoesNotBlockTheDirectory) {
    if (!tessomir::test::has_mode_bits()) GTEST_SKIP() << tessomir::test::kNoModeBits;
    if (running_as_root()) GTEST_SKIP() << "root opens any file for writing: QLockFile takes it over itself";
    TempHome home;
    leave_lock(home, lock_naming(dead_process_id(), QSysInfo::machineHostName()), 0);
    QFile::setPermissions(home.file(QStringLiteral("tessomir.lock")), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    InstanceLock lock(home.data_dir());
    EXPECT_TRUE(lock.try_lock());
}

TEST(InstanceLock, ADirectoryWhereNoLockCanBeMadeIsNotTakenForARunningCopy) {
    TempHome home;
    home.write(QStringLiteral("plain-file"), "x");
    // Root may write anywhere; a directory below a regular file cannot be made by anyone.
    InstanceLock lock(home.file(QStringLiteral("plain-file/Tessomir")));
    EXPECT_FALSE(lock.try_lock());
    EXPECT_EQ(lock.failure(), InstanceLock::Failure::Unwritable);
    EXPECT_EQ(lock.failure_reason(), QStringLiteral("目录不存在或无法创建"));
    if (tessomir::test::has_mode_bits() && !running_as_root()) {
        QDir().mkpath(home.file(QStringLiteral("read-only")));
        QFile::setPermissions(home.file(QStringLiteral("read-only")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        InstanceLock read_only(home.file(QStringLiteral("read-only")));
        EXPECT_FALSE(read_only.try_lock());
        EXPECT_EQ(read_only.failure(), InstanceLock::Failure::Unwritable);
        EXPECT_EQ(read_only.failure_reason(), QStringLiteral("没有写入权限"));
    }
}

TEST(LeftoverSaves, OnlyTheTemporaryNamesOfOurWriterAreRemoved) {
    TempHome home;
    const QStringList ours = {QStringLiteral("clients.json.tessomir-save-AbCdEz"),
                              QStringLiteral("client_mode_sessions.json.tessomir-save-qWeRtY"),
                              QStringLiteral("custom_therapies.json.tessomir-save-ZZZZZZ"),
                              QStringLiteral("counseling_config.json.tessomir-save-XyzAbc")};
    // Copies a person makes, and names that only look like ours.
    const QStringList not_ours = {
        QStringLiteral("clients.json"), QStringLiteral("clients.json.backup"),
        QStringLiteral("counseling_config.json.backup"), QStringLiteral("clients.json.201901"),
        QStringLiteral("client_mode_sessions.json.copy01"), QStringLiteral("clients.json.AbCdEf"),
        QStringLiteral("clients.json.unreadable-20260301-101010"), QStringLiteral("clients.json.tessomir-save-AbCdE"),
        QStringLiteral("clients.json.tessomir-save-AbCdEfg"), QStringLiteral("clients.json.tessomir-save-AbC12z"),
        QStringLiteral("notes.json.tessomir-save-AbCdEz"), QStringLiteral("Xclients.json.tessomir-save-AbCdEz"),
        QStringLiteral("clients.json.tessomir-save-AbCdEz.bak"), QStringLiteral("tessomir.lock")};
    for (const QString& name : ours + not_ours) home.write(name, "x");
    QDir().mkpath(home.file(QStringLiteral("clients.json.tessomir-save-dirdir")));   // a directory is never removed
    const QStringList removed = tessomir::remove_leftover_saves(home.data_dir());
    EXPECT_EQ(QSet<QString>(removed.begin(), removed.end()), QSet<QString>(ours.begin(), ours.end()));
    for (const QString& name : ours) EXPECT_FALSE(QFile::exists(home.file(name))) << name.toStdString();
    for (const QString& name : not_ours) EXPECT_TRUE(QFile::exists(home.file(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("clients.json.tessomir-save-dirdir"))).isDir());
}

// The user's own copies beside the stores survive a start and every save of every store.
TEST(LeftoverSaves, CopiesOfTheUserSurviveSavesAndTheSweep) {
    TempHome home;
    const QStringList copies = {QStringLiteral("clients.json.backup"), QStringLiteral("counseling_config.json.backup"),
                                QStringLiteral("clients.json.201901"), QStringLiteral("client_mode_sessions.json.copy01")};
    for (const QString& name : copies) home.write(name, "[]");
    {
        tessomir::ClientRepository repo(home.file(QStringLiteral("clients.json")));
        auto p = std::make_shared<tessomir::ClientProfile>();
        p->name = QStringLiteral("王芳");
        repo.add(p);
        tessomir::ClientModeSessionStore rounds(home.file(QStringLiteral("client_mode_sessions.json")));
        rounds.add(std::make_shared<tessomir::Session>(1, QStringLiteral("2026-03-01T10:00:00.000000"),
                                                       std::vector<tessomir::SessionMessage>{}, QString(), Json::object()));
    }
    EXPECT_TRUE(tessomir::remove_leftover_saves(home.data_dir()).isEmpty());
    for (const QString& name : copies) EXPECT_EQ(home.read(name), QByteArray("[]")) << name.toStdString();
    QStringList files = QDir(home.data_dir()).entryList(QDir::Files);
    files.sort();
    QStringList expected = copies + QStringList{QStringLiteral("clients.json"), QStringLiteral("client_mode_sessions.json")};
    expected.sort();
    EXPECT_EQ(files, expected) << "a save leaves no temporary file behind";
}

}  // namespace
