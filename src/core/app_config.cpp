#include "core/app_config.h"

#include "core/logging.h"

#include <QFileInfo>

namespace tessomir {
namespace {

const QString kLoadFailed = QStringLiteral("加载配置失败: %1");
const QString kSaveFailed = QStringLiteral("保存配置失败: %1");

void warn_load(const QString& reason) {
    qCWarning(lcConfig).noquote() << kLoadFailed.arg(reason);
}

// A text key of the file; another type leaves the default and says so.
QString text_key(const Json& object, const char* key, const QString& fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return fallback;
    }
    if (!it->is_string()) {
        warn_load(QStringLiteral("\"%1\" 应为文本").arg(QString::fromUtf8(key)));
        return fallback;
    }
    return to_qstring(it->get_ref<const std::string&>());
}

struct EndpointMember {
    const char* key;
    QString Endpoints::*field;
};

const EndpointMember kEndpointMembers[] = {
    {"deepseek", &Endpoints::deepseek},
    {"baidu_oauth", &Endpoints::baidu_oauth},
    {"baidu_tts", &Endpoints::baidu_tts},
    {"baidu_asr", &Endpoints::baidu_asr},
    {"chat_model", &Endpoints::chat_model},
};

Endpoints read_endpoints(const Json& object) {
    Endpoints endpoints;
    const auto it = object.find("endpoints");
    if (it == object.end() || it->is_null()) {
        return endpoints;
    }
    if (!it->is_object()) {
        warn_load(QStringLiteral("\"endpoints\" 应为 JSON 对象"));
        return endpoints;
    }
    for (const auto& member : kEndpointMembers) {
        endpoints.*member.field = text_key(*it, member.key, endpoints.*member.field);
    }
    return endpoints;
}

// Only the members that differ from the defaults, so the file says what the user changed.
Json write_endpoints(const Endpoints& endpoints) {
    const Endpoints defaults;
    Json out = Json::object();
    for (const auto& member : kEndpointMembers) {
        if (endpoints.*member.field != defaults.*member.field) {
            out[member.key] = to_std(endpoints.*member.field);
        }
    }
    return out;
}

}  // namespace

AppConfig::AppConfig(QString path, QString key_file)
    : path_(std::move(path)), box_(std::move(key_file)) {
    load();
}

void AppConfig::load() {
    if (!QFileInfo::exists(path_)) {
        return;
    }
    Json object;
    try {
        object = parse_json(read_file(path_));
        if (!object.is_object()) {
            throw Error(QStringLiteral("顶层应为 JSON 对象"));
        }
    } catch (const std::exception& e) {
        warn_load(QString::fromUtf8(e.what()));
        return;
    }

    const auto credential = [&](const char* key) {
        const QString stored = text_key(object, key, QString());
        const std::optional<QString> plain = box_.unprotect(stored);
        if (!plain) {
            // The name of the key only: neither the stored nor any clear value goes to the log.
            warn_load(QStringLiteral("无法解密 \"%1\"，请重新填写").arg(QString::fromUtf8(key)));
            return QString();
        }
        return *plain;
    };
    deepseek_key = credential("deepseek_key");
    baidu_app_id = text_key(object, "baidu_app_id", QString());
    baidu_api_key = credential("baidu_api_key");
    baidu_secret_key = credential("baidu_secret_key");
    font_preset = text_key(object, "font_preset", QStringLiteral("中"));

    pane_sashes = Json::object();
    if (const auto it = object.find("pane_sashes"); it != object.end() && !it->is_null()) {
        if (it->is_object()) {
            pane_sashes = *it;
        } else {
            warn_load(QStringLiteral("\"pane_sashes\" 应为 JSON 对象"));
        }
    }
    endpoints = read_endpoints(object);
}

bool AppConfig::save(QString* error) {
    try {
        Json object = Json::object();
        object["deepseek_key"] = to_std(box_.protect(deepseek_key));
        object["baidu_app_id"] = to_std(baidu_app_id);
        object["baidu_api_key"] = to_std(box_.protect(baidu_api_key));
        object["baidu_secret_key"] = to_std(box_.protect(baidu_secret_key));
        object["font_preset"] = to_std(font_preset);
        object["pane_sashes"] = pane_sashes.is_object() ? pane_sashes : Json::object();
        if (!(endpoints == Endpoints{})) {
            object["endpoints"] = write_endpoints(endpoints);
        }
        const std::string line = dump_line(object);
        write_file_atomic(path_, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
        return true;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qCCritical(lcConfig).noquote() << kSaveFailed.arg(reason);
        if (error) *error = reason;
        return false;
    }
}

}  // namespace tessomir
