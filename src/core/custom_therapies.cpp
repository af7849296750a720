// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/custom_therapies.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/logging.h"
#include "core/unreadable_copy.h"

#include <QFileInfo>

namespace tessomir {

// Loads and saves a list of names as a JSON array of strings, turning exceptions into a log line
// and a return value. A failed load registers the path with note_unreadable(), and the next save
// calls preserve_if_unreadable() before it replaces the file, so the empty list returned here
// cannot cost the user the old content.
QStringList load_custom_therapies(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return {};
    }
    try {
        const Json document = parse_json(read_file(path));
        // Valid JSON of another shape, such as {}, joins parse errors in the catch below.
        if (!document.is_array()) {
            throw Error(QStringLiteral("顶层应为 JSON 数组"));
        }
        // One element that is not text discards the names already read: the result is empty, not
        // partial.
        QStringList therapies;
        therapies.reserve(static_cast<qsizetype>(document.size()));
        for (const auto& element : document) {
            therapies << json_text(element);
        }
        return therapies;
    } catch (const std::exception& e) {
        note_unreadable(path, QString::fromUtf8(e.what()));
        qCWarning(lcStore).noquote() << QStringLiteral("加载自定义流派失败: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

bool save_custom_therapies(const QString& path, const QStringList& therapies, QString* error) {
    try {
        Json document = Json::array();
        for (const auto& therapy : therapies) {
            document.push_back(to_std(therapy));
        }
        // Serialised before the disk is touched, so a failure here leaves the old file as it was.
        const std::string bytes = dump_pretty(document);
        preserve_if_unreadable(path);   // an unreadable file is kept before its first rewrite
        write_file_atomic(path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return true;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qCCritical(lcStore).noquote() << QStringLiteral("保存自定义流派失败: %1").arg(reason);
        if (error) *error = reason;
        return false;
    }
}

}  // namespace tessomir
