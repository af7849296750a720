#include "support/platform_traits.h"

namespace tessomir::test {

bool has_mode_bits() { return true; }
bool seal_has_key_file() { return true; }
QString per_user_data_root(const QString& home) { return home + QStringLiteral("/.local/share"); }

}  // namespace tessomir::test
