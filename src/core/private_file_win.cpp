// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/private_file.h"

namespace tessomir {

bool make_private(const QString&) { return false; }

}  // namespace tessomir
