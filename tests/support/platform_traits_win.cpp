// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/platform_traits.h"

#include <QDir>
#include <QStandardPaths>

namespace tessomir::test {

// Gives the Windows answers, mostly constants; the data root comes from the environment and
// ignores the home passed in.
bool has_mode_bits() { return false; }
bool seal_has_key_file() { return false; }
QString per_user_data_root(const QString&) { return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")); }
bool host_readers_run() { return false; }
bool folders_follow_home() { return false; }

void forget_test_config_location() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Deletion is recursive, so both conditions must hold: test mode is on and the path contains
    // "/qttest". Otherwise the user's real settings directory could be removed.
    if (QStandardPaths::isTestModeEnabled() && dir.contains(QStringLiteral("/qttest"))) QDir(dir).removeRecursively();
}
const char* temp_dir_variable() { return "TMP"; }   // GetTempPath looks at it first
bool plain_threads_end_cleanly() { return false; }

QStringList theme_cjk_substitutes() {
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"), QStringLiteral("SimSun")};
}

}  // namespace tessomir::test
