// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile editor's rules: what its eight entries show for a profile, and what a save
// makes of them. The editor widget only gathers the texts and applies the result.
#include "core/json_fwd.h"
#include "core/records.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessomir {

inline const QString UNSET_TEXT = QStringLiteral("未填写");
inline constexpr int DEFAULT_EDITOR_AGE = 30;
// Shown beside the age entry when a save is refused for its text.
inline const QString AGE_NOT_AN_INTEGER = QStringLiteral("请填写整数年龄，如 28");

// The editor's gender choices: the two words profiles store and the voice follows ("男性",
// "女性"), then the stored value itself when it is another, so that it shows and is kept.
QStringList gender_choices(const QString& stored);

// The eight entries, in row order.
struct ProfileEntries {
    QString name;
    QString age;
    QString gender;
    QString personality_traits;
    QString emotion_state;
    QString speaking_style;
    QString common_actions;
    QString scale_scores;
    bool operator==(const ProfileEntries&) const = default;
};

// The eight values a save assigns.
struct ProfileFields {
    QString name;
    int age = DEFAULT_EDITOR_AGE;
    QString gender;
    QString personality_traits;
    QString emotion_state;
    QString speaking_style;
    QString common_actions;
    Json scale_scores = Json::object();
};

// Empty text gives 30; otherwise a decimal integer with an optional sign (values beyond the
// int range saturate); anything else gives nullopt (the save is refused).
std::optional<int> parse_editor_age(const QString& trimmed);
// Empty, invalid JSON or a JSON value that is not an object: an empty mapping.
Json parse_scale_scores(const QString& trimmed);
// A mapping as JSON text with ", " and ": ", non-ASCII as \uXXXX escapes; any other value in
// its plain text form.
QString scale_scores_text(const Json& scale_scores);
// Trimmed text, or "未填写" when nothing is left.
QString text_or_unset(const QString& text);

ProfileEntries entries_for(const ClientProfile& profile);
// nullopt when the age is not an integer. Every entry is trimmed first.
std::optional<ProfileFields> fields_from_entries(const ProfileEntries& entries);

// A new profile from saved values (construction limits apply).
ClientProfile new_profile_from(const ProfileFields& fields);
// An edit in place: the eight values as entered, everything else untouched.
void assign_fields(ClientProfile& profile, const ProfileFields& fields);

// The draft of a material upload: the extraction mapping with the key table's defaults
// ("未命名", 30, "女性", empty texts, empty mapping), through construction.
ClientProfile profile_from_extraction(const Json& mapping);

}  // namespace tessomir
