/*
 * Both directions pass explicit byte lengths, so a NUL inside a text does not cut it short.
 */
#include "core/qt_strings.h"

namespace tessomir {

std::string to_std(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tessomir
