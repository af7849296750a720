// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/platform_traits.h"

namespace tessomir::test {

// Answers the platform questions with constants for a system that has mode bits, a key file for
// the seal and folders that follow HOME, which is why forget_test_config_location has nothing to
// do.
bool has_mode_bits() { return true; }
bool seal_has_key_file() { return true; }
QString per_user_data_root(const QString& home) { return home + QStringLiteral("/.local/share"); }
bool host_readers_run() { return true; }
bool folders_follow_home() { return true; }
void forget_test_config_location() {}
const char* temp_dir_variable() { return "TMPDIR"; }
bool plain_threads_end_cleanly() { return true; }

QStringList theme_cjk_substitutes() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("PingFang SC")};
}

}  // namespace tessomir::test
