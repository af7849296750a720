// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 conversions between QString and std::string (the JSON library's string type).
#include <QString>
#include <string>
#include <string_view>

namespace tessomir {

std::string to_std(const QString& text);
// Every character is kept, a U+FEFF at the start of the text too (QString::fromUtf8 drops
// it, so a field beginning with one would lose it at every load); malformed bytes become
// U+FFFD as with fromUtf8.
QString to_qstring(std::string_view utf8);
inline QString to_qstring(const std::string& utf8) { return to_qstring(std::string_view(utf8)); }

}  // namespace tessomir
