// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/material_file.h"

#include "core/error.h"
#include "core/file_io.h"
#include "export/docx_reader.h"

#include <QStringDecoder>

namespace tessomir::ui {

// Loads material as plain text, choosing the Word reader or strict UTF-8 decoding by the path's
// ending.
QString read_material_file(const QString& path) {
    if (path.endsWith(QStringLiteral(".docx"), Qt::CaseSensitive)) {
        return DocxReader::read_text(path);
    }
    const QByteArray bytes = read_file(path);
    // Stateless makes a character cut off at the end of the file count as an error.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError()) {
        throw Error(QStringLiteral("文件不是有效的 UTF-8 文本"));
    }
    // Pairs go first; otherwise "\r\n" would turn into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace tessomir::ui
