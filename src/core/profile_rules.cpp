// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/profile_rules.h"

#include "core/json.h"
#include "core/qt_strings.h"

#include <algorithm>
#include <limits>

namespace tessomir {
namespace {

// Escapes every non-ASCII code unit; in JSON text they only occur inside strings, so the
// result is the same value. UTF-16 units give surrogate pairs for astral characters.
QString escape_non_ascii(const QString& json_text) {
    QString out;
    out.reserve(json_text.size());
    for (QChar unit : json_text) {
        if (unit.unicode() < 0x80) {
            out += unit;
        } else {
            out += QStringLiteral("\\u%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

// A missing or null member gives the fallback, but an empty string is kept as it is. A value of
// another type becomes its JSON text, so the number 5 reads as "5".
QString text_member(const Json& mapping, const char* key, const QString& fallback) {
    const auto it = mapping.find(key);
    if (it == mapping.end() || it->is_null()) {
        return fallback;
    }
    if (it->is_string()) {
        return to_qstring(it->get<std::string>());
    }
    return to_qstring(dump_line(*it));
}

// Never refuses: what can't be read as an age, such as null, a list or the text "abc", ends at the
// default of 30. Text follows the editor's own parsing, so "28" and 28 give the same age.
int age_member(const Json& mapping) {
    const auto it = mapping.find("age");
    if (it == mapping.end()) {
        return DEFAULT_EDITOR_AGE;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
    }
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // NaN would pass through the clamp unchanged, and converting it to int is undefined.
        if (v == v) {   // not NaN
            // Clamped before the cast, since a double outside the int range has no defined
            // conversion. The cast drops the fraction: 28.9 gives 28.
            return static_cast<int>(std::clamp(v, -1e9, 1e9));
        }
    }
    if (it->is_string()) {
        if (auto parsed = parse_editor_age(to_qstring(it->get<std::string>()).trimmed())) {
            return *parsed;
        }
    }
    return DEFAULT_EDITOR_AGE;
}

}  // namespace

std::optional<int> parse_editor_age(const QString& trimmed) {
    if (trimmed.isEmpty()) {
        return DEFAULT_EDITOR_AGE;
    }
    qsizetype i = 0;
    bool negative = false;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-')) {
        negative = trimmed[0] == QLatin1Char('-');
        i = 1;
    }
    // A sign with no digits after it is refused, unlike empty text.
    if (i == trimmed.size()) {
        return std::nullopt;
    }
    long long value = 0;
    // One above the int maximum, so that the negative end stays reachable: "-2147483648" collects
    // 2147483648 and is then negated, while the same digits without the sign are clamped to
    // 2147483647.
    constexpr long long cap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        // Only ASCII digits pass; a full-width digit, a decimal point or an inner space refuses
        // the whole text.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Capping at every digit keeps the next multiplication far inside long long however long
        // the text is. The loop still runs on, so a wrong character after many digits is found.
        value = std::min(cap, value * 10 + (c - u'0'));
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

Json parse_scale_scores(const QString& trimmed) {
    if (trimmed.isEmpty()) {
        return Json::object();
    }
    try {
        Json value = parse_json(trimmed.toUtf8());
        // Valid JSON such as [1] or 5 is dropped like a syntax error, as the scores must stay an
        // object.
        return value.is_object() ? value : Json::object();
    } catch (const std::exception&) {
        return Json::object();
    }
}

QString scale_scores_text(const Json& scale_scores) {
    // A string is shown without JSON quotes or escapes.
    if (scale_scores.is_string()) {
        return to_qstring(scale_scores.get<std::string>());
    }
    return escape_non_ascii(to_qstring(dump_line(scale_scores)));
}

QString text_or_unset(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? UNSET_TEXT : trimmed;
}

QStringList gender_choices(const QString& stored) {
    QStringList choices = {QStringLiteral("男性"), QStringLiteral("女性")};
    const QString shown = stored.trimmed();
    // Compared after trimming, so a stored word with spaces around it adds no second entry.
    if (!shown.isEmpty() && !choices.contains(shown)) {
        choices.append(shown);
    }
    return choices;
}

ProfileEntries entries_for(const ClientProfile& profile) {
    // Filled by position: the order must match the members of ProfileEntries, and as all eight are
    // QString, the compiler would not notice a swap.
    return ProfileEntries{profile.name,
                          QString::number(profile.age),
                          profile.gender,
                          profile.personality_traits,
                          profile.emotion_state,
                          profile.speaking_style,
                          profile.common_actions,
                          scale_scores_text(profile.scale_scores)};
}

std::optional<ProfileFields> fields_from_entries(const ProfileEntries& entries) {
    // Checked before anything else, since the age is the one entry that can refuse a save; the
    // others fall back to the unset text or an empty mapping.
    const auto age = parse_editor_age(entries.age.trimmed());
    if (!age) {
        return std::nullopt;
    }
    ProfileFields fields;
    fields.name = text_or_unset(entries.name);
    fields.age = *age;
    fields.gender = text_or_unset(entries.gender);
    fields.personality_traits = text_or_unset(entries.personality_traits);
    fields.emotion_state = text_or_unset(entries.emotion_state);
    fields.speaking_style = text_or_unset(entries.speaking_style);
    fields.common_actions = text_or_unset(entries.common_actions);
    fields.scale_scores = parse_scale_scores(entries.scale_scores.trimmed());
    return fields;
}

ClientProfile new_profile_from(const ProfileFields& fields) {
    ClientProfile profile;
    assign_fields(profile, fields);
    // Goes through construction, so its limits apply here but not when assign_fields is used alone
    // on an existing profile.
    return ClientProfile::constructed(std::move(profile));
}

void assign_fields(ClientProfile& profile, const ProfileFields& fields) {
    profile.name = fields.name;
    profile.age = fields.age;
    profile.gender = fields.gender;
    profile.personality_traits = fields.personality_traits;
    profile.emotion_state = fields.emotion_state;
    profile.speaking_style = fields.speaking_style;
    profile.common_actions = fields.common_actions;
    profile.scale_scores = fields.scale_scores;
}

ClientProfile profile_from_extraction(const Json& mapping) {
    const Json empty = Json::object();
    // Both branches are const lvalues, so the reference binds without a copy; `empty` has to be a
    // named local to live as long as `m`. A mapping that is not an object thus yields a profile of
    // defaults.
    const Json& m = mapping.is_object() ? mapping : empty;
    ClientProfile profile;
    profile.name = text_member(m, "name", QStringLiteral("未命名"));
    profile.age = age_member(m);
    profile.gender = text_member(m, "gender", QStringLiteral("女性"));
    profile.personality_traits = text_member(m, "personality_traits", {});
    profile.emotion_state = text_member(m, "emotion_state", {});
    profile.speaking_style = text_member(m, "speaking_style", {});
    profile.common_actions = text_member(m, "common_actions", {});
    const auto scores = m.find("scale_scores");
    // A null, a list or a string here becomes an empty mapping rather than being converted to
    // text.
    profile.scale_scores =
        scores != m.end() && scores->is_object() ? *scores : Json::object();
    return ClientProfile::constructed(std::move(profile));
}

}  // namespace tessomir
