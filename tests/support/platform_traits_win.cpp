#include "support/platform_traits.h"

#include <QDir>

namespace tessomir::test {

bool has_mode_bits() { return false; }
bool seal_has_key_file() { return false; }
QString per_user_data_root(const QString&) { return QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")); }
bool host_readers_run() { return false; }
bool folders_follow_home() { return false; }
const char* temp_dir_variable() { return "TMP"; }   // GetTempPath looks at it first
bool plain_threads_end_cleanly() { return false; }

QStringList theme_cjk_substitutes() {
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"), QStringLiteral("SimSun")};
}

}  // namespace tessomir::test
