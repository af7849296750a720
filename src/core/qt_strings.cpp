// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/qt_strings.h"

#include <QStringDecoder>

namespace tessomir {

// Both directions pass explicit lengths, so embedded NULs survive; text that starts with a byte
// order mark takes a decoder of its own.
std::string to_std(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString to_qstring(std::string_view utf8) {
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        // ConvertInitialBom makes the leading mark decode to U+FEFF instead of being dropped.
        QStringDecoder decode(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tessomir
