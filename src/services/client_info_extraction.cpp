// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/client_info_extraction.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "services/deepseek_service.h"
#include "services/json_salvage.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tessomir {
namespace {

// Asks the model for a client profile and reads its loosely formed answer into a fixed set of
// keys. extract_client_info sends the instruction and the material through chat, then hands the
// reply to parse_client_info_reply. That salvages one JSON object and passes each known member
// through a small converter, which returns nullopt for a value it cannot use. Such members are
// dropped one by one, so a bad age does not cost the rest of the profile; only a reply without an
// object throws.
const char* const TEXT_KEYS[] = {"name", "gender", "personality_traits", "emotion_state",
                                 "speaking_style", "common_actions"};

// Lists are read recursively and their empty or unusable items skipped: ["内向", 3, null] gives
// "内向，3". An empty list gives an empty text, while null or an object gives nullopt.
std::optional<QString> as_text(const Json& value) {
    if (value.is_string()) {
        return to_qstring(value.get<std::string>()).trimmed();
    }
    if (value.is_number() || value.is_boolean()) {
        return to_qstring(value.dump());
    }
    if (value.is_array()) {
        // A list of traits or actions: joined the way the editor shows prose.
        QStringList parts;
        for (const Json& item : value) {
            if (auto part = as_text(item); part && !part->isEmpty()) {
                parts << *part;
            }
        }
        return parts.join(QStringLiteral("，"));
    }
    return std::nullopt;
}

std::optional<int> as_age(const Json& value) {
    double number = 0;
    if (value.is_number()) {
        number = value.get<double>();
    } else if (value.is_string()) {
        static const QRegularExpression digits(QStringLiteral("\\d+"));
        const auto match = digits.match(to_qstring(value.get<std::string>()));
        if (!match.hasMatch()) {
            return std::nullopt;
        }
        // Takes the first run of digits, so "35到40岁" gives 35; the cut to nine digits keeps a long
        // run within the range of int.
        number = match.captured(0).left(9).toDouble();
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    // Clamped before rounding, because lround has no defined result for a value that long cannot
    // hold; 1e12 becomes 2147483647. Halves round away from zero, so 34.5 gives 35.
    number = std::clamp(number, static_cast<double>(std::numeric_limits<int>::min()),
                        static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(std::lround(number));
}

// A text that names both sexes or neither is returned unchanged rather than forced into one of the
// two values.
QString normalised_gender(const QString& gender) {
    const bool male = gender.contains(QStringLiteral("男"));
    const bool female = gender.contains(QStringLiteral("女"));
    if (male && !female) {
        return QStringLiteral("男性");
    }
    if (female && !male) {
        return QStringLiteral("女性");
    }
    return gender;
}

// Reads a number at the start of a text and ignores what follows: "15分" gives 15 and "12.5" gives
// 12.5, but "约15" gives nullopt.
std::optional<Json> as_number(const Json& value) {
    if (value.is_number()) {
        return value;
    }
    if (value.is_string()) {
        static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d+(?:\\.\\d+)?)"));
        const auto match = number.match(to_qstring(value.get<std::string>()));
        if (match.hasMatch()) {
            bool ok = false;
            const QString text = match.captured(1);
            if (!text.contains(QLatin1Char('.'))) {
                const int whole = text.toInt(&ok);
                if (ok) {
                    return Json(whole);
                }
            }
            // Also reached by whole numbers too large for int, so "3000000000" is kept as a real
            // number.
            const double real = text.toDouble(&ok);
            if (ok && std::isfinite(real)) {
                return Json(real);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The key names in this text must match TEXT_KEYS, ORDER and the lookups in
// parse_client_info_reply; a key renamed only here would be dropped from the result.
QString client_info_instruction() {
    return QStringLiteral(
        "你是一名心理咨询资料整理助手。用户会给出一份关于某位来访者的资料（可能是个案记录、访谈稿或自述）。"
        "请从中提取来访者的信息，只输出一个 JSON 对象，不要输出任何解释或其他文字。\n"
        "JSON 对象包含以下键：\n"
        "- \"name\"：姓名或称呼（文本）；\n"
        "- \"age\"：年龄（整数）；\n"
        "- \"gender\"：性别，只能是 \"男性\" 或 \"女性\"；\n"
        "- \"personality_traits\"：性格特质的简短描述（文本）；\n"
        "- \"emotion_state\"：当前的情绪状态与主要困扰（文本）；\n"
        "- \"speaking_style\"：说话方式（文本）；\n"
        "- \"common_actions\"：常见的动作或小习惯（文本）；\n"
        "- \"scale_scores\"：资料中出现的心理量表得分，键为量表名称（如 \"PHQ-9\"），值为数字；没有则为 {}。\n"
        "资料中没有提到的信息请省略该键，不要编造。");
}

Json parse_client_info_reply(const QString& reply) {
    const std::optional<Json> parsed = salvage_json(reply);
    if (!parsed || !parsed->is_object()) {
        throw Error(QStringLiteral("AI 返回的内容不是有效的来访者资料 JSON"));
    }
    const Json& reply_object = *parsed;
    Json result = Json::object();
    for (const char* key : TEXT_KEYS) {
        const auto it = reply_object.find(key);
        if (it == reply_object.end()) {
            continue;
        }
        auto text = as_text(*it);
        if (!text) {
            continue;
        }
        // The other text keys keep an empty value, so an empty list of traits is stored as "".
        const bool has_default = std::string_view(key) == "name" || std::string_view(key) == "gender";
        if (text->isEmpty() && has_default) {
            continue;   // an empty name or gender takes its default
        }
        if (std::string_view(key) == "gender") {
            *text = normalised_gender(*text);
        }
        result[key] = to_std(*text);
    }
    if (const auto it = reply_object.find("age"); it != reply_object.end()) {
        if (const auto age = as_age(*it)) {
            result["age"] = *age;
        }
    }
    if (const auto it = reply_object.find("scale_scores"); it != reply_object.end() && it->is_object()) {
        // An object without usable scores still yields an empty mapping; a scale_scores that is
        // not an object leaves the key out.
        Json scores = Json::object();
        for (const auto& [name, value] : it->items()) {
            if (auto number = as_number(value)) {
                scores[name] = *number;
            }
        }
        result["scale_scores"] = std::move(scores);
    }
    // Keep the key table's order regardless of the order the model wrote.
    static const char* const ORDER[] = {"name", "age", "gender", "personality_traits", "emotion_state",
                                        "speaking_style", "common_actions", "scale_scores"};
    // Age was added after the text keys above, so the members are copied once more in table order,
    // skipping absent ones.
    Json ordered = Json::object();
    for (const char* key : ORDER) {
        if (result.contains(key)) {
            ordered[key] = result[key];
        }
    }
    return ordered;
}

// Instruction and material travel as separate messages; an Error from parsing the reply passes
// through to the caller.
Json DeepSeekService::extract_client_info(const QString& material_text) const {
    const std::vector<ChatMessage> messages = {
        {QStringLiteral("system"), client_info_instruction()},
        {QStringLiteral("user"), QStringLiteral("来访者资料如下：\n\n") + material_text}};
    const QString reply = chat(messages, 0.3, 2048);
    return parse_client_info_reply(reply);
}

}  // namespace tessomir
