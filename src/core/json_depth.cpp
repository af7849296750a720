// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json_depth.h"

#include "core/error.h"

namespace tessomir {

QString json_too_deep_text() { return QStringLiteral("嵌套层数超过 %1 层").arg(kMaxJsonDepth); }

// Brackets inside strings do not count: [{"a":"]"}] rises to 1, then 2, skips the quoted bracket
// and returns 2. Comparing single bytes is enough in UTF-8, since no byte of a multi-byte
// character equals a quote, backslash or bracket.
int json_nesting_depth(const char* data, std::size_t size, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (in_string) {
            if (c == '\\') {
                ++i;   // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) {
                    return deepest;
                }
            }
            break;
        case ']':
        case '}':
            // Unbalanced closers are the parser's business; they never lower the count below 0.
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return deepest;
}

void check_json_depth(const QByteArray& utf8) {
    // Exactly 256 levels pass; the 257th opening bracket makes the scan return 257, and this
    // throws.
    if (json_nesting_depth(utf8.constData(), static_cast<std::size_t>(utf8.size())) > kMaxJsonDepth) {
        throw Error(json_too_deep_text());
    }
}

}  // namespace tessomir
