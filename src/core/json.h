// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// JSON at every boundary: ordered objects (member order is part of the file formats),
// the two writers of the data files and strict parsing.
#include "core/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace tessomir {

// Pretty form of the three data files: two spaces per level, ": " after keys,
// [] and {} when empty, no line break at the end, non-ASCII written as itself.
std::string dump_pretty(const Json& value);
// Single-line form of the settings file and log records: ", " between members and
// elements, ": " between key and value, no line break.
std::string dump_line(const Json& value);

// Strict parse of UTF-8 bytes; throws Error naming what is wrong (invalid UTF-8 included).
Json parse_json(const QByteArray& utf8);

// The text of a JSON string value; throws Error when the value is not a string.
QString json_text(const Json& value);

}  // namespace tessomir
