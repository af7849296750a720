// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// QString from UTF-8 that a JSON parser has already validated, allocated to its exact length.
#include <QString>
#include <string_view>

namespace tessomir {

// The same text as to_qstring (every character, a leading U+FEFF too), without fromUtf8's one
// unit per byte of capacity (three times what Chinese text needs). The bytes must be valid
// UTF-8; a malformed sequence that shows (a stray continuation byte, a cut-off character) is
// left to to_qstring as a safety net, but this is no validation.
QString qstring_from_valid_utf8(std::string_view utf8);

// The same for the bytes between the quotes of a JSON string as they stand in the document:
// false, `out` untouched, when they hold a backslash (an escape, for the parser to decode).
bool qstring_from_unescaped_utf8(std::string_view utf8, QString& out);

}  // namespace tessomir
