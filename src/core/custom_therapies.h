// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own therapy approaches, kept in custom_therapies.json as a list of names.
#include <QString>
#include <QStringList>

namespace tessomir {

// Missing file: empty silently. Unreadable or not an array of texts: warning
// "加载自定义流派失败: {error}" and empty; the file is then copied aside before the next save.
QStringList load_custom_therapies(const QString& path);
// Failure: error "保存自定义流派失败: {error}", not passed on. Returns success.
bool save_custom_therapies(const QString& path, const QStringList& therapies, QString* error = nullptr);

}  // namespace tessomir
