// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One entry of the live conversation, and the speaker-word rules every view of it shares
// (transcript, round records, export, loading a round).
#include "core/constants.h"
#include "core/json.h"

#include <QString>

namespace tessomir {

struct ConversationMessage {
    QString role;        // "system", "system_display", "user" or "assistant"
    QString content;
    Json analysis;       // null = absent, "" = none yet, an object = the supervisor's analysis
    QString timestamp;   // YYYY-MM-DDTHH:MM:SS.ffffff
    bool operator==(const ConversationMessage&) const = default;
};

// "系统" for system_display; otherwise the trainee's own word for "user" entries and the
// other role's word for "assistant" entries.
inline QString speaker_word(const QString& trainee_role, const QString& entry_role) {
    if (entry_role == QLatin1String("system_display")) {
        return QStringLiteral("系统");
    }
    const bool trainee_is_client = trainee_role == Role::CLIENT;
    if (entry_role == QLatin1String("user")) {
        return trainee_is_client ? Role::CLIENT : Role::COUNSELOR;
    }
    return trainee_is_client ? Role::COUNSELOR : Role::CLIENT;
}

// The supervisor analyses counsellor messages only: the model's replies when the trainee
// plays the client, the trainee's own messages when the trainee plays the counsellor.
inline bool is_counselor_message(const QString& trainee_role, const QString& entry_role) {
    return (trainee_role == Role::CLIENT && entry_role == QLatin1String("assistant")) ||
           (trainee_role == Role::COUNSELOR && entry_role == QLatin1String("user"));
}

// Python-style truth of a JSON value: null, false, 0, "", [] and {} are false.
inline bool json_truthy(const Json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (value.is_string() || value.is_array() || value.is_object()) return !value.empty() &&
        !(value.is_string() && value.get_ref<const std::string&>().empty());
    return true;
}

// A message has an analysis when it is a mapping with at least one non-empty value.
inline bool has_analysis(const Json& analysis) {
    if (!analysis.is_object()) {
        return false;
    }
    for (const auto& item : analysis.items()) {
        if (json_truthy(item.value())) {
            return true;
        }
    }
    return false;
}

}  // namespace tessomir
