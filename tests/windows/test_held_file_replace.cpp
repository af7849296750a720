// SPDX-License-Identifier: GPL-3.0-or-later
// A save whose file another program holds open without FILE_SHARE_DELETE (an editor showing
// it, a virus scanner reading it): Windows refuses the replace while it is held. The save
// tries again for a moment; it then either replaces the file whole or fails with the old file
// untouched, never leaving a half-written, missing or stray file.
#include "core/error.h"
#include "core/file_io.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <windows.h>

#include "support/log_capture.h"

namespace tessomir {
namespace {

constexpr const char* kHoldVariable = "TESSOMIR_TEST_HOLD_FILE";

HANDLE open_without_share_delete(const QString& path) {
    return CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Run only as the child of the tests below (--gtest_also_run_disabled_tests): holds the file
// the environment names, says "held", and lets go when its standard input closes.
TEST(HeldFileHolder, DISABLED_HoldsTheFileUntilItsInputCloses) {
    const QString path = qEnvironmentVariable(kHoldVariable);
    ASSERT_FALSE(path.isEmpty());
    HANDLE held = open_without_share_delete(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::cout << "held" << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    CloseHandle(held);
}

// Another process that holds `path` open while it lives.
class Holder {
public:
    explicit Holder(const QString& path) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHoldVariable), path);
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=HeldFileHolder.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    // Waits for the child's "held".
    bool holding() {
        while (!output_.contains("held")) {
            if (!process_.waitForReadyRead(60000)) return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    ~Holder() {
        process_.closeWriteChannel();
        process_.waitForFinished(60000);
    }

private:
    QProcess process_;
    QByteArray output_;
};

QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*") + QLatin1String(kTemporarySaveMark) + QStringLiteral("*")},
                               QDir::Files | QDir::Hidden);
}

TEST(HeldFileReplace, ASaveOverAFileAnotherProcessHoldsFailsAndLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clients.json"));
    const QByteArray old_bytes = "[\n  {\"name\": \"旧的\"}\n]\n";
    write_file_atomic(path, old_bytes);

    Holder holder(path);
    ASSERT_TRUE(holder.holding());
    try {
        write_file_atomic(path, QByteArray(100000, 'x'));
        ADD_FAILURE() << "the replace of a held file succeeded";
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("文件正被其他程序使用"))) << e.text().toStdString();
    }
    EXPECT_EQ(read_file(path), old_bytes);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(QLatin1Char(' ')).toStdString();
}

TEST(HeldFileReplace, AStoreWhoseFileIsHeldReportsTheSaveAndKeepsWhatItHad) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clients.json"));
    {
        ClientRepository store(path);
        store.add(std::make_shared<ClientProfile>());
    }
    const QByteArray before = read_file(path);

    ClientRepository store(path);
    Holder holder(path);
    ASSERT_TRUE(holder.holding());
    test::LogCapture log;
    auto second = std::make_shared<ClientProfile>();
    second->name = QStringLiteral("第二位");
    EXPECT_THROW(store.add(second), Error);
    ASSERT_EQ(log.problems().size(), 1);
    EXPECT_TRUE(log.problems()[0].startsWith(QStringLiteral("保存来访者数据失败: "))) << log.problems()[0].toStdString();
    EXPECT_EQ(read_file(path), before);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

// A scanner that lets go while the save waits: the save goes through, whole.
TEST(HeldFileReplace, AFileLetGoWhileTheSaveWaitsIsReplacedWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client_mode_sessions.json"));
    write_file_atomic(path, "old");
    HANDLE held = open_without_share_delete(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Lets go once the save's temporary file is there, that is, once the save has begun.
    const QString pattern = QDir::toNativeSeparators(path) + QLatin1String(kTemporarySaveMark) + QStringLiteral("*");
    std::thread scanner([&] {
        for (;;) {
            WIN32_FIND_DATAW found;
            HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(pattern.utf16()), &found);
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
                break;
            }
            std::this_thread::yield();
        }
        CloseHandle(held);
    });
    const QByteArray new_bytes(200000, 'n');
    EXPECT_NO_THROW(write_file_atomic(path, new_bytes));
    scanner.join();
    EXPECT_EQ(read_file(path), new_bytes);
    EXPECT_TRUE(leftovers(dir.path()).isEmpty());
}

}  // namespace
}  // namespace tessomir
