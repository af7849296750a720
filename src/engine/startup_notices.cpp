// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/startup_notices.h"

#include "core/paths.h"
#include "engine/view.h"

#include <QFileInfo>
#include <algorithm>

namespace tessomir {
namespace {

const QString kFilesTitle = QStringLiteral("数据文件无法读取");
const QString kKeysTitle = QStringLiteral("密钥需要重新填写");

// The user's names of the stored keys, as the API settings dialog labels them.
QString key_label(const QString& setting_name) {
    if (setting_name == QLatin1String("deepseek_key")) return QStringLiteral("DeepSeek API Key");
    if (setting_name == QLatin1String("baidu_api_key")) return QStringLiteral("百度 API Key");
    if (setting_name == QLatin1String("baidu_secret_key")) return QStringLiteral("百度 Secret Key");
    return setting_name;
}

// The data files in the order start-up reads them when nothing runs in the background; the
// stores read on a worker are noted later, but the box lists them in this order all the same.
int read_order(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const char* const order[] = {CONFIG_FILE, CLIENTS_FILE, CLIENT_MODE_SESSIONS_FILE, CUSTOM_THERAPIES_FILE};
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(order[i])) return i;
    }
    return 4;
}

}  // namespace

QString unreadable_files_text(const std::vector<UnreadableFile>& files) {
    if (files.empty()) {
        return {};
    }
    QString text = QStringLiteral("以下数据文件无法读取，程序按空内容（或默认设置）启动：\n");
    for (const auto& file : files) {
        text += QStringLiteral("\n%1\n原因: %2\n下次保存前，原文件将备份为 %3.unreadable-日期-时间\n")
                    .arg(file.path, file.reason, QFileInfo(file.path).fileName());
    }
    text += QStringLiteral("\n备份与原文件在同一目录，原有内容不会丢失。");
    return text;
}

QString undecryptable_keys_text(const QStringList& setting_names) {
    if (setting_names.isEmpty()) {
        return {};
    }
    QStringList labels;
    for (const QString& name : setting_names) labels << key_label(name);
    return QStringLiteral("以下已保存的密钥无法解密（密钥文件已损坏或已更换），请在 API 设置中重新填写：\n\n%1")
        .arg(labels.join(QLatin1Char('\n')));
}

void show_startup_notices(View& view, const AppConfig& config) {
    std::vector<UnreadableFile> unreadable = take_unreadable_files();
    std::stable_sort(unreadable.begin(), unreadable.end(), [](const UnreadableFile& a, const UnreadableFile& b) {
        return read_order(a.path) < read_order(b.path);
    });
    const QString files = unreadable_files_text(unreadable);
    if (!files.isEmpty()) view.show_warning(kFilesTitle, files);
    const QString keys = undecryptable_keys_text(config.undecryptable_keys());
    if (!keys.isEmpty()) view.show_warning(kKeysTitle, keys);
}

}  // namespace tessomir
