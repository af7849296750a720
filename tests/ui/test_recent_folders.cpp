// SPDX-License-Identifier: GPL-3.0-or-later
// Where the file dialogs open: the kind's last folder, else Documents, else home; never the
// working directory. The memory is QSettings in the per-user config location.
#include "support/platform_traits.h"
#include "support/temp_home.h"
#include "ui/recent_folders.h"
#include "ui/ui_settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

using ui::FolderKind;
using ui::RecentFolders;

TEST(RecentFolders, FallsBackToDocumentsThenHomeNeverTheWorkingDirectory) {
    if (!test::folders_follow_home()) GTEST_SKIP() << test::kFoldersNotUnderHome;
    test::TempHome home;
    QTemporaryDir working;
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(working.path());
    const RecentFolders folders(home.file(QStringLiteral("ui.ini")));
    EXPECT_EQ(folders.folder(FolderKind::Export), home.home());
    ASSERT_TRUE(QDir(home.home()).mkpath(QStringLiteral("Documents")));
    EXPECT_EQ(folders.folder(FolderKind::Material), QDir(home.home()).filePath(QStringLiteral("Documents")));
    EXPECT_NE(folders.folder(FolderKind::Material), QDir::currentPath());
    QDir::setCurrent(old_cwd);
}

TEST(RecentFolders, EachKindRemembersItsOwnFolderUntilItIsGone) {
    if (!test::folders_follow_home()) GTEST_SKIP() << test::kFoldersNotUnderHome;
    test::TempHome home;
    QTemporaryDir a, b;
    const RecentFolders folders(home.file(QStringLiteral("ui.ini")));
    folders.remember(FolderKind::Material, QDir(a.path()).filePath(QStringLiteral("资料.txt")));
    folders.remember(FolderKind::Export, b.path());   // a folder itself is taken as it is
    EXPECT_EQ(folders.folder(FolderKind::Material), a.path());
    EXPECT_EQ(folders.folder(FolderKind::Export), b.path());
    // Read back by another instance on the same file, as at the next start.
    EXPECT_EQ(RecentFolders(home.file(QStringLiteral("ui.ini"))).folder(FolderKind::Material), a.path());
    b.remove();
    EXPECT_EQ(folders.folder(FolderKind::Export), home.home());
}

TEST(RecentFolders, LivesInTheConfigLocationApartFromTheDataFiles) {
    test::TempHome home;
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    // The one file of the window's own choices, in the per-user config location (the tests'
    // own copy of it: QStandardPaths runs in test mode).
    const QString file = RecentFolders::default_settings_file();
    const QString config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    EXPECT_TRUE(file.startsWith(config_dir + QLatin1Char('/'))) << file.toStdString();
    if (test::folders_follow_home()) {
        EXPECT_TRUE(config_dir.startsWith(QDir(home.home()).path() + QLatin1Char('/'))) << config_dir.toStdString();
    }
    EXPECT_EQ(file, ui::ui_settings_file());
    RecentFolders().remember(FolderKind::Export, home.data_dir());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QDir(home.data_dir()).entryList(QDir::Files), QStringList());
    if (!xdg.isEmpty()) qputenv("XDG_CONFIG_HOME", xdg);
}

}  // namespace
}  // namespace tessomir
