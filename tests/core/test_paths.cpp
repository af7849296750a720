// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "support/platform_traits.h"
#include "support/temp_home.h"

namespace {

// Checks that data_directory() picks, and creates, the per-user directory under a temporary home
// when no data file lies beside the test program.
TEST(DataDirectory, FallsBackToTheCreatedPerUserLocation) {
    const QDir program_dir(QCoreApplication::applicationDirPath());
    for (const char* name : {tessomir::CLIENTS_FILE, tessomir::CLIENT_MODE_SESSIONS_FILE,
                             tessomir::CUSTOM_THERAPIES_FILE, tessomir::CONFIG_FILE}) {
        // Any of these files beside the program would spoil the precondition of the fallback, so
        // the test is skipped, not failed.
        if (QFileInfo::exists(program_dir.filePath(QString::fromUtf8(name)))) {
            GTEST_SKIP() << "the test program's directory holds a data file";
        }
    }
    tessomir::test::TempHome home;
    const QByteArray old_xdg = qgetenv("XDG_DATA_HOME");
    // Keeps a variable that is set but empty apart from one that is unset, so the restore below
    // does not create it. It must be read before the variable is removed.
    const bool had_xdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString dir = tessomir::data_directory();
    if (had_xdg) qputenv("XDG_DATA_HOME", old_xdg);

    EXPECT_EQ(dir, tessomir::test::per_user_data_root(home.home()) + QLatin1Char('/') + QCoreApplication::applicationName());
    EXPECT_TRUE(QFileInfo(dir).isDir());
    EXPECT_EQ(tessomir::data_file(dir, tessomir::CLIENTS_FILE), dir + QStringLiteral("/clients.json"));
}

}  // namespace
