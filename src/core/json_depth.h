// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nesting limit for JSON read from outside: checked on the raw bytes, before any tree exists,
// because copying a deep tree recurses once per level and overflows the stack.
#include <QByteArray>
#include <QString>
#include <cstddef>

namespace tessomir {

// Deepest nesting of arrays and objects accepted from a file, a model or a service.
inline constexpr int kMaxJsonDepth = 256;

// The deepest nesting of [ and { in the bytes, strings skipped (escapes honoured). A linear
// scan that stops as soon as `limit` is exceeded (returning limit + 1); it does not validate.
int json_nesting_depth(const char* data, std::size_t size, int limit = kMaxJsonDepth);

// The failure text of a document nested too deep: "嵌套层数超过 256 层".
QString json_too_deep_text();

// Throws Error json_too_deep_text() when the bytes nest deeper than kMaxJsonDepth.
void check_json_depth(const QByteArray& utf8);

}  // namespace tessomir
