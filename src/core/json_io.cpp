/*
 * Carries data between files, bytes, JSON values and strings, and reports file and parse failures
 * as Error. Reading takes a whole file into memory, and parsing checks the nesting depth before it
 * builds a tree. Saving goes the other way: a writer produces text, and the atomic write puts it
 * in a temporary file that replaces the target only on commit. File errors start with the path,
 * parse errors do not, since the parser sees only bytes.
 */
#include "core/json_io.h"
#include "core/dir_sync.h"
#include "core/json_depth.h"

#include <QFile>
#include <QSaveFile>

namespace tessomir {
namespace {

// nlohmann prefixes its texts with "[json.exception.parse_error.101] "; the reader of a log
// line only needs the part after it.
QString exception_text(const std::exception& e) {
    std::string text = e.what();
    if (text.rfind("[json.exception.", 0) == 0) {
        const auto end = text.find("] ");
        // If no "] " follows, the text stays whole, so a message is never lost to the trimming.
        if (end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Indent -1 selects the form without line breaks. The strict handler throws on invalid UTF-8,
// where the other handlers would replace or drop bytes and change the data silently.
std::string dump_scalar(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
}

// Members come out in the order the ordered object holds them, and each nested value is appended
// to the same string, so no level builds a text of its own.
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
    check_json_depth(utf8);   // before a tree exists: deep trees recurse when copied
    try {
        // The parser itself rejects ill-formed UTF-8 and raw control characters inside strings.
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw Error(exception_text(e));
    }
}

// The explicit length keeps embedded null characters, which a conversion from a bare char pointer
// would cut at.
std::string to_std(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString json_text(const Json& value) {
    if (!value.is_string()) {
        throw Error(QStringLiteral("应为文本，实际为 %1").arg(QString::fromUtf8(value.type_name())));
    }
    return to_qstring(value.get_ref<const std::string&>());
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result and returns what it got so far, so a read that broke off
    // midway shows only in error().
    if (file.error() != QFileDevice::NoError) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return bytes;
}

void write_file_atomic(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    // Unbuffered, so a short write (disk full, size limit) shows here instead of a commit
    // that reports success over a truncated file.
    const qint64 written = file.write(bytes);
    // A result of -1 is a failed write, a smaller count a partial one. 4096 of 10000 bytes gives
    // "写入不完整（4096/10000 字节）"; qMax keeps -1 out of that text.
    if (written != bytes.size()) {
        const QString reason = file.error() != QFileDevice::NoError && written < 0
                                   ? file.errorString()
                                   : QStringLiteral("写入不完整（%1/%2 字节）").arg(qMax<qint64>(written, 0)).arg(bytes.size());
        // The reason is built before this call. Cancelling discards the temporary file, so the
        // target keeps its old content.
        file.cancelWriting();
        throw Error(QStringLiteral("%1: %2").arg(path, reason));
    }
    if (!file.commit()) {
        throw Error(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    // Reached only after commit has put the new content under the target's name.
    sync_directory_of(path);
}

}  // namespace tessomir
