// SPDX-License-Identifier: GPL-3.0-or-later
// Processors without wide vectors for the decoding: the caller's narrower blocks do it all.
#include "core/wide_utf8.h"

namespace tessomir {

std::size_t decode_three_byte_blocks(const unsigned char*, std::size_t, char16_t*) {
    return 0;
}

}  // namespace tessomir
