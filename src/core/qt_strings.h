#pragma once
// UTF-8 conversions between QString and std::string (the JSON library's string type).
#include <QString>
#include <string>

namespace tessomir {

std::string to_std(const QString& text);
QString to_qstring(const std::string& utf8);

}  // namespace tessomir
