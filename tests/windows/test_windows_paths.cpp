// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files on Windows, with names in Chinese: %APPDATA%\Tessomir or the
// folder of the program (earlier installs), the daily log under %USERPROFILE%, and stores whose
// folders and files have Chinese names reaching the disk through the UTF-16 file calls.
#include "core/daily_log.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/stores.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "support/log_capture.h"

namespace tessomir {
namespace {

const wchar_t* wide(const QString& text) { return reinterpret_cast<const wchar_t*>(text.utf16()); }

// The names Windows itself lists in `dir` (FindFirstFileW), as UTF-16.
QStringList names_on_disk(const QString& dir) {
    QStringList names;
    WIN32_FIND_DATAW found;
    const QString pattern = QDir::toNativeSeparators(dir) + QStringLiteral("\\*");
    HANDLE search = FindFirstFileW(wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        if (name != QStringLiteral(".") && name != QStringLiteral("..")) names << name;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    names.sort();
    return names;
}

QString known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) != S_OK) return {};
    const QString out = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return out;
}

TEST(WindowsDataDirectory, IsTessomirInTheRoamingAppDataFolder) {
    QTemporaryDir program_dir;   // a program folder without data files
    const QString expected = known_folder(FOLDERID_RoamingAppData) + QStringLiteral("/Tessomir");
    ASSERT_FALSE(expected.startsWith(QLatin1Char('/')));
    // The folder the program uses, not the one Qt's test mode puts under "qttest".
    const bool test_mode = QStandardPaths::isTestModeEnabled();
    QStandardPaths::setTestModeEnabled(false);
    const QString dir = QDir(data_directory(program_dir.path())).absolutePath();
    QStandardPaths::setTestModeEnabled(test_mode);
    EXPECT_EQ(dir.toLower().toStdString(), expected.toLower().toStdString());
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(WindowsDataDirectory, AProgramFolderHoldingADataFileKeepsItsData) {
    QTemporaryDir root;
    const QString program_dir = root.filePath(QStringLiteral("心理咨询 训练"));
    ASSERT_TRUE(QDir().mkpath(program_dir));
    for (const char* name : {CLIENTS_FILE, CLIENT_MODE_SESSIONS_FILE, CUSTOM_THERAPIES_FILE, CONFIG_FILE}) {
        const QString file = data_file(program_dir, name);
        write_file_atomic(file, "[]");
        EXPECT_EQ(data_directory(program_dir), QDir(program_dir).absolutePath()) << name;
        QFile::remove(file);
    }
}

TEST(WindowsChineseNames, StoresAreSavedAndLoadedInAFolderWithAChineseName) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("咨询记录 张三"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(names_on_disk(root.path()), QStringList{QStringLiteral("咨询记录 张三")});
    {
        ClientRepository clients(data_file(folder, CLIENTS_FILE));
        auto profile = std::make_shared<ClientProfile>();
        profile->name = QStringLiteral("李雷");
        clients.add(profile);
        ClientModeSessionStore rounds(data_file(folder, CLIENT_MODE_SESSIONS_FILE));
        rounds.add(std::make_shared<Session>(1, QStringLiteral("2027-01-02T10:00:00.000000"),
                                             std::vector<SessionMessage>{}, QStringLiteral("第一轮摘要"),
                                             Json::object()));
    }
    EXPECT_EQ(names_on_disk(folder),
              (QStringList{QStringLiteral("client_mode_sessions.json"), QStringLiteral("clients.json")}));
    ClientRepository clients(data_file(folder, CLIENTS_FILE));
    ASSERT_EQ(clients.count(), 1);
    EXPECT_EQ(clients.at(0)->name, QStringLiteral("李雷"));
    ClientModeSessionStore rounds(data_file(folder, CLIENT_MODE_SESSIONS_FILE));
    ASSERT_EQ(rounds.count(), 1);
    EXPECT_EQ(rounds.get_all()[0]->summary, QStringLiteral("第一轮摘要"));
}

TEST(WindowsChineseNames, AFileWithAChineseNameIsWrittenUnderThatName) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("导出 文件夹"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("来访者档案（副本）.json"));
    write_file_atomic(path, "第一版");
    write_file_atomic(path, "第二版");
    EXPECT_EQ(names_on_disk(folder), QStringList{QStringLiteral("来访者档案（副本）.json")});
    // Read back by the system's own UTF-16 call, not through Qt.
    HANDLE file = CreateFileW(wide(QDir::toNativeSeparators(path)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[64];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(QByteArray(buffer, static_cast<qsizetype>(read)), QByteArray("第二版"));
}

// QDir::homePath() is %USERPROFILE% on Windows; the log folder and file have Chinese names.
TEST(WindowsDailyLog, LiesUnderTheUserProfile) {
    QTemporaryDir root;
    const QString profile = root.filePath(QStringLiteral("用户 王五"));
    ASSERT_TRUE(QDir().mkpath(profile));
    // The program gives the log QDir::homePath(): the user's profile folder, %USERPROFILE%.
    EXPECT_EQ(QDir::homePath().toLower().toStdString(), known_folder(FOLDERID_Profile).toLower().toStdString());
    EXPECT_EQ(QDir::homePath().toLower().toStdString(),
              QDir::fromNativeSeparators(qEnvironmentVariable("USERPROFILE")).toLower().toStdString());
    const QString home = profile;   // a profile folder with a Chinese name

    test::LogCapture log;
    DailyLog daily(home, QDate(2027, 1, 2));
    daily.append(QStringLiteral("user"), QStringLiteral("你好"), QString(), QStringLiteral("认知行为"),
                 QStringLiteral("来访者"));
    EXPECT_TRUE(log.problems().isEmpty()) << log.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(names_on_disk(profile), QStringList{QStringLiteral("心理咨询记录")});
    EXPECT_EQ(names_on_disk(QDir(profile).filePath(QStringLiteral("心理咨询记录"))),
              QStringList{QStringLiteral("对话记录_2027-01-02.jsonl")});
    const QByteArray line = read_file(daily.path());
    EXPECT_TRUE(line.contains("\"content\": \"你好\"")) << line.toStdString();
    EXPECT_TRUE(line.endsWith('\n'));
}

}  // namespace
}  // namespace tessomir
