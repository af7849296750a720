// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: one single-line JSON object with six keys (and an optional
// "endpoints" object when the service hosts differ from the defaults).
#include "core/json.h"
#include "core/secret_box.h"

#include <QString>
#include <QStringList>

namespace tessomir {

struct Endpoints {
    QString deepseek = QStringLiteral("https://api.deepseek.com");
    QString baidu_oauth = QStringLiteral("https://aip.baidubce.com");
    QString baidu_tts = QStringLiteral("https://tsn.baidu.com");
    QString baidu_asr = QStringLiteral("https://vop.baidu.com");
    QString chat_model = QStringLiteral("deepseek-chat");
    bool operator==(const Endpoints&) const = default;
};

class AppConfig {
public:
    // Every field takes its default, then load() runs.
    AppConfig(QString path, QString key_file = SecretBox::default_key_file());

    // Failures: warning "加载配置失败: {error}", defaults stay; a file that could not be read,
    // or a member that fell back, is copied aside before the next save. A credential stored in
    // the clear is protected at once (one save).
    void load();
    // Failures: error "保存配置失败: {error}"; returns false then, with the reason in *error
    // (the file is unchanged).
    bool save(QString* error = nullptr);
    // The same save, but the failure is passed on as Error with the reason (after the same
    // error line), for callers that must tell the user, such as the API settings dialog.
    void save_or_throw();

    // Settings names ("deepseek_key", "baidu_api_key", "baidu_secret_key") whose stored value
    // the last load could not decrypt (the key file was replaced or damaged); they read empty
    // and must be entered again.
    const QStringList& undecryptable_keys() const { return undecryptable_keys_; }

    QString deepseek_key;
    QString baidu_app_id;
    QString baidu_api_key;
    QString baidu_secret_key;
    QString font_preset = QStringLiteral("中");
    Json pane_sashes = Json::object();   // "main", "chat", "supervisor" -> pixel position
    Endpoints endpoints;

    const QString& path() const { return path_; }

private:
    QString path_;
    SecretBox box_;
    QStringList undecryptable_keys_;
};

}  // namespace tessomir
