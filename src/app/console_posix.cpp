// SPDX-License-Identifier: GPL-3.0-or-later
#include "console.h"

namespace tessomir {

// Linux and macOS streams carry the program's UTF-8 bytes unchanged.
void prepare_console() {}

}  // namespace tessomir
