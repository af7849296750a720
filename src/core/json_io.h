#pragma once
// JSON at every boundary: ordered objects (member order is part of the file formats),
// the two writers of the data files, strict parsing and atomic file rewrites.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace tessomir {

using Json = nlohmann::ordered_json;

// A failure with a user-readable text (the {error} of the log lines).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// Pretty form of the three data files: two spaces per level, ": " after keys,
// [] and {} when empty, no line break at the end, non-ASCII written as itself.
std::string dump_pretty(const Json& value);
// Single-line form of the settings file and log records: ", " between members and
// elements, ": " between key and value, no line break.
std::string dump_line(const Json& value);

// Strict parse of UTF-8 bytes; throws Error naming what is wrong (invalid UTF-8 included).
Json parse_json(const QByteArray& utf8);

std::string to_std(const QString& text);
QString to_qstring(const std::string& utf8);
// The text of a JSON string value; throws Error when the value is not a string.
QString json_text(const Json& value);

// Reads a whole file; throws Error with the reason when it cannot be read.
QByteArray read_file(const QString& path);
// Replaces a file atomically (QSaveFile): on failure the previous content stays and
// Error is thrown with the reason.
void write_file_atomic(const QString& path, const QByteArray& bytes);

}  // namespace tessomir
