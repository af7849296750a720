#pragma once
#include <QString>
#include <QStringList>

namespace tessomir {

// Missing file: empty silently. Unreadable or not an array of texts: warning
// "加载自定义流派失败: {error}" and empty.
QStringList load_custom_therapies(const QString& path);
// Failure: error "保存自定义流派失败: {error}", not passed on. Returns success.
bool save_custom_therapies(const QString& path, const QStringList& therapies, QString* error = nullptr);

}  // namespace tessomir
