// SPDX-License-Identifier: GPL-3.0-or-later
// The built program twice on one data directory: the second copy says the first is running
// and touches no file; the first removed the leftovers of interrupted saves when it started.
#include "support/e2e_setup.h"
#include "support/fake_chat_server.h"
#include "support/platform_traits.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tessomir::test {
namespace {

// Every file under a directory with its bytes: "nothing touched" means this does not change.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    const QDir dir(root);
    // Lists the directory's own files, hidden ones included, without going into subdirectories.
    // That makes the bare file name a unique key.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(entry.absoluteFilePath());
        // A file that cannot be opened gets a marker as its content, so it does not compare equal
        // to an empty one.
        files[entry.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

TEST(SecondCopy, RefusesToRunOnTheSameDataDirectoryAndTouchesNothing) {
    if (!tessomir::test::folders_follow_home()) GTEST_SKIP() << tessomir::test::kFoldersNotUnderHome;
    const QString binary = QStringLiteral(TESSOMIR_BINARY_PATH);
    TempHome home;
    FakeChatServer server;
    const QString data_dir = home.home() + QStringLiteral("/.local/share/Tessomir");
    const QString runtime = home.home() + QStringLiteral("/runtime");
    QDir().mkpath(data_dir);
    QDir().mkpath(home.home() + QStringLiteral("/.config"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(data_dir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("counseling_config.json"),
          "{\"deepseek_key\": \"sk-e2e-second\", \"endpoints\": {\"deepseek\": \"" + server.base_url().toUtf8() + "\"}}");
    write(QStringLiteral("clients.json"), "[]");
    write(QStringLiteral("clients.json.tessomir-save-AbCdEf"), "a save killed before its rename");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.home() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(binary, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString log_dir = home.home() + QStringLiteral("/心理咨询记录");
    ASSERT_TRUE(wait_until([&] { return !QDir(log_dir).entryList(QDir::Files).isEmpty(); }, 20000))
        << first.readAllStandardError().toStdString();
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(data_dir + QStringLiteral("/clients.json.tessomir-save-AbCdEf")); }))
        << "the first copy cleans up";
    EXPECT_TRUE(wait_until([&] {
        return !snapshot(data_dir).value(QStringLiteral("counseling_config.json")).contains("sk-e2e-second");
    })) << "a key found in the clear is protected at start";

    write(QStringLiteral("clients.json.ZyXwVu"), "another one");
    const auto data_before = snapshot(data_dir);
    const auto log_before = snapshot(log_dir);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QByteArray said;
    EXPECT_TRUE(wait_until([&] {
        said += second.readAllStandardError();
        return said.contains("Tessomir 已在运行");
    })) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(data_dir).toUtf8())) << said.toStdString();
    // Past the message the second copy only shows its box, which waits for a click nobody gives
    // here: it is ended, and once it has ended nothing it did can still change a file.
    second.kill();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(snapshot(data_dir), data_before);
    EXPECT_EQ(snapshot(log_dir), log_before);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(server.chat_requests().size(), 0u);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
}

// A data directory where no lock can be made is no running copy: the program says what is
// wrong with the directory.
TEST(SecondCopy, ADataDirectoryThatCannotBeWrittenIsNamedAsSuch) {
    if (!tessomir::test::folders_follow_home()) GTEST_SKIP() << tessomir::test::kFoldersNotUnderHome;
    const QString binary = QStringLiteral(TESSOMIR_BINARY_PATH);
    TempHome home;
    const QString not_a_directory = home.home() + QStringLiteral("/plain-file");
    QFile file(not_a_directory);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), not_a_directory);   // the data directory below a file
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(binary, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    QByteArray said;
    EXPECT_TRUE(wait_until([&] {
        said += program.readAllStandardError();
        return said.contains("目录不存在或无法创建");
    })) << said.toStdString();
    const QString dir = QDir::toNativeSeparators(not_a_directory + QStringLiteral("/Tessomir"));
    EXPECT_TRUE(said.contains((QStringLiteral("数据目录不可写: ") + dir).toUtf8())) << said.toStdString();
    EXPECT_FALSE(said.contains("已在运行")) << said.toStdString();
    program.kill();   // the box waits for a click
    program.waitForFinished(5000);
}

}  // namespace
}  // namespace tessomir::test
