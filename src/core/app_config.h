#pragma once
// The settings file: one single-line JSON object with six keys (and an optional
// "endpoints" object when the service hosts differ from the defaults).
#include "core/json_io.h"
#include "core/secret_box.h"

#include <QString>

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

    void load();   // failures: warning "加载配置失败: {error}", defaults stay
    // failures: error "保存配置失败: {error}", not thrown; false, with the reason in *error
    bool save(QString* error = nullptr);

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
};

}  // namespace tessomir
