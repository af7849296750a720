// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs of three-byte UTF-8 characters (most of Chinese text) decoded with the processor's wide
// vectors where it has them: one file per kind of processor, chosen by CMake.
#include <cstddef>

namespace tessomir {

// Decodes the blocks of sixteen three-byte characters at the start of s[0..n), up to the first
// block that is not one (or that would read past n); returns the bytes taken (48 a block), one
// unit written to `o` for each three. 0 where the processor lacks the instructions.
std::size_t decode_three_byte_blocks(const unsigned char* s, std::size_t n, char16_t* o);

}  // namespace tessomir
