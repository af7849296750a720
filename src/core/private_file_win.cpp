#include "core/private_file.h"

namespace tessomir {

bool make_private(const QString&) { return false; }

}  // namespace tessomir
