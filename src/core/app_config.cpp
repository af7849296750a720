// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app_config.h"

#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/private_file.h"
#include "core/unreadable_copy.h"
#include "core/qt_strings.h"

#include <QFile>
#include <QFileInfo>


namespace tessomir {
namespace {

const QString kLoadFailed = QStringLiteral("加载配置失败: %1");
const QString kSaveFailed = QStringLiteral("保存配置失败: %1");

void warn_load(const QString& reason) {
    qCWarning(lcConfig).noquote() << kLoadFailed.arg(reason);
}

// What a load fell back on: the first reason, so the raw file is kept before the next save.
struct Fallback {
    QString reason;
    void note(const QString& why) {
        warn_load(why);
        if (reason.isEmpty()) {
            reason = why;
        }
    }
};

// A text key of the file; another type leaves the default and says so.
QString text_key(const Json& object, const char* key, const QString& fallback, Fallback& fell_back) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return fallback;
    }
    if (!it->is_string()) {
        fell_back.note(QStringLiteral("\"%1\" 应为文本").arg(QString::fromUtf8(key)));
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

Endpoints read_endpoints(const Json& object, Fallback& fell_back) {
    Endpoints endpoints;
    const auto it = object.find("endpoints");
    if (it == object.end() || it->is_null()) {
        return endpoints;
    }
    if (!it->is_object()) {
        fell_back.note(QStringLiteral("\"endpoints\" 应为 JSON 对象"));
        return endpoints;
    }
    for (const auto& member : kEndpointMembers) {
        endpoints.*member.field = text_key(*it, member.key, endpoints.*member.field, fell_back);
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

const char* const kCredentialKeys[] = {"deepseek_key", "baidu_api_key", "baidu_secret_key"};

}  // namespace

AppConfig::AppConfig(QString path, QString key_file)
    : path_(std::move(path)), box_(std::move(key_file)) {
    load();
}

void AppConfig::load() {
    undecryptable_keys_.clear();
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
        note_unreadable(path_, QString::fromUtf8(e.what()));
        warn_load(QString::fromUtf8(e.what()));
        return;
    }

    Fallback fell_back;
    bool clear_credential = false;
    const auto credential = [&](const char* key) {
        const QString stored = text_key(object, key, QString(), fell_back);
        const std::optional<QString> plain = box_.unprotect(stored);
        if (!plain) {
            // The name of the key only: neither the stored nor any clear value goes to the log.
            fell_back.note(QStringLiteral("无法解密 \"%1\"，请重新填写").arg(QString::fromUtf8(key)));
            undecryptable_keys_ << QString::fromUtf8(key);
            return QString();
        }
        clear_credential = clear_credential || (!plain->isEmpty() && !SecretBox::is_protected(stored));
        return *plain;
    };
    deepseek_key = credential(kCredentialKeys[0]);
    baidu_app_id = text_key(object, "baidu_app_id", QString(), fell_back);
    baidu_api_key = credential(kCredentialKeys[1]);
    baidu_secret_key = credential(kCredentialKeys[2]);
    font_preset = text_key(object, "font_preset", QStringLiteral("中"), fell_back);

    pane_sashes = Json::object();
    if (const auto it = object.find("pane_sashes"); it != object.end() && !it->is_null()) {
        if (it->is_object()) {
            pane_sashes = *it;
        } else {
            fell_back.note(QStringLiteral("\"pane_sashes\" 应为 JSON 对象"));
        }
    }
    endpoints = read_endpoints(object, fell_back);

    // A member that fell back (or a value the key no longer opens) is lost at the next save:
    // the raw file is copied aside first.
    if (!fell_back.reason.isEmpty()) {
        note_unreadable(path_, fell_back.reason);
    }
    // A key stored in the clear by an earlier version is protected now, not at some later change.
    if (clear_credential) {
        save();
    }
}

bool AppConfig::save(QString* error) {
    try {
        save_or_throw();
        return true;
    } catch (const Error& e) {
        if (error) *error = e.text();
        return false;   // already logged
    }
}

void AppConfig::save_or_throw() {
    bool made_empty = false;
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
        preserve_if_unreadable(path_);
        made_empty = make_private(path_);
        write_file_atomic(path_, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    } catch (const std::exception& e) {
        if (made_empty && QFileInfo(path_).size() == 0) {
            QFile::remove(path_);
        }
        const QString reason = QString::fromUtf8(e.what());
        qCCritical(lcConfig).noquote() << kSaveFailed.arg(reason);
        throw Error(reason);
    }
}

}  // namespace tessomir
