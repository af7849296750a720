// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json.h"
#include "core/json_depth.h"

#include "core/error.h"
#include "core/qt_strings.h"

namespace tessomir {
namespace {

// nlohmann prefixes its texts with "[json.exception.parse_error.101] "; the reader of a log
// line only needs the part after it.
QString exception_text(const std::exception& e) {
    std::string text = e.what();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. "[json.exception.type_error.302] type must be string" becomes "type must be string";
    // other texts pass unchanged.
    if (text.rfind("[json.exception.", 0) == 0) {
        const auto end = text.find("] ");
        if (end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string dump_scalar(const Json& value) {
    // The strict handler throws a Json exception on invalid UTF-8 instead of writing a
    // replacement, and `false` leaves non-ASCII text unescaped.
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

// Writes the separators itself because the library's compact dump puts no spaces after them:
// {"a":[1,2]} comes out as {"a": [1, 2]}. It recurses once per nesting level and does not check
// the depth.
void append_line(std::string& out, const Json& value) {
    if (value.is_object()) {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (const auto& item : value.items()) {
            if (!first) {
                out += ", ";
            }
            first = false;
            // Wrapping the key as a JSON string gives it the same quotes and escapes as a string
            // value.
            out += dump_scalar(Json(item.key()));
            out += ": ";
            append_line(out, item.value());
        }
        out += '}';
    } else if (value.is_array()) {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ", ";
            }
            first = false;
            append_line(out, element);
        }
        out += ']';
    } else {
        out += dump_scalar(value);
    }
}

}  // namespace

std::string dump_pretty(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::strict);
}

std::string dump_line(const Json& value) {
    std::string out;
    append_line(out, value);
    return out;
}

Json parse_json(const QByteArray& utf8) {
    // Stands outside the try because it already throws Error, which needs no translation.
    check_json_depth(utf8);   // before a tree exists: deep trees recurse when copied
    try {
        // The parser itself rejects ill-formed UTF-8 and raw control characters inside strings.
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw Error(exception_text(e));
    }
}

QString json_text(const Json& value) {
    // Checked first so that a wrong type raises Error; get_ref below would throw the library's own
    // exception.
    if (!value.is_string()) {
        throw Error(QStringLiteral("应为文本，实际为 %1").arg(QString::fromUtf8(value.type_name())));
    }
    return to_qstring(value.get_ref<const std::string&>());
}

}  // namespace tessomir
