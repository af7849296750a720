/*
 * Maps messages, rounds and profiles to JSON and back, nested: a profile reads its sessions, and a
 * session reads its messages. Reading checks types through small helpers that throw the errors
 * built in member_rules, so one bad message makes the load of its whole profile fail. The three
 * readers differ in strictness: messages and profiles refuse unknown members, sessions ignore
 * them, and a profile does not accept null in place of a value. Values pass through the
 * constructors or constructed at the end, where missing timestamps are filled in and levels are
 * clamped.
 */
#include "core/records.h"

#include "core/error.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessomir {
namespace member_rules {

// These builders return the error instead of throwing it, so the throw stays visible at the place
// of the check.
Error not_text(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为文本").arg(QString::fromUtf8(key)));
}

Error not_number(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为数字").arg(QString::fromUtf8(key)));
}

Error not_array(const char* key) {
    return Error(QStringLiteral("成员 \"%1\" 应为数组").arg(QString::fromUtf8(key)));
}

// The text is put directly in front of the fixed wording, so a caller naming a member passes a
// trailing blank.
Error not_object(const char* what) {
    return Error(QStringLiteral("%1应为 JSON 对象").arg(QString::fromUtf8(what)));
}

// Both places are filled in one call, so a key that itself contains "%2" is shown literally and
// not substituted again.
Error unknown_member(const char* what, const QString& key) {
    return Error(QStringLiteral("%1含未知成员 \"%2\"").arg(QString::fromUtf8(what), key));
}

Error missing_member(const char* key) {
    return Error(QStringLiteral("消息缺少成员 \"%1\"").arg(QString::fromUtf8(key)));
}

// A JSON number as an int, saturated at the int range (a fraction is cut off).
int saturated_int(const Json& value) {
    if (value.is_number_integer()) {
        // Unsigned values get their own branch because one above the signed 64-bit range would
        // turn negative if read as int64. 3000000000 gives 2147483647.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            return v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                       ? std::numeric_limits<int>::max()
                       : static_cast<int>(v);
        }
        const auto v = value.get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    // The clamp must come before the cast, since converting a double outside the int range is
    // undefined. 7.9 gives 7, -2.5 gives -2 and 1e12 gives 2147483647.
    const double v = std::trunc(value.get<double>());
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace member_rules

namespace {

QString text_member(const Json& value, const char* key) {
    if (!value.is_string()) {
        throw member_rules::not_text(key);
    }
    return to_qstring(value.get_ref<const std::string&>());
}

// Booleans and numeric strings are not JSON numbers, so true or "30" is refused here rather than
// converted.
int number_member(const Json& value, const char* key) {
    if (!value.is_number()) {
        throw member_rules::not_number(key);
    }
    return member_rules::saturated_int(value);
}

void require_object(const Json& value, const char* what) {
    if (!value.is_object()) {
        throw member_rules::not_object(what);
    }
}

// Hands back the reference it was given, so the result lives only as long as the JSON value passed
// in.
const Json& array_member(const Json& value, const char* key) {
    if (!value.is_array()) {
        throw member_rules::not_array(key);
    }
    return value;
}

}  // namespace

// ---- SessionMessage ----

SessionMessage::SessionMessage(QString speaker_, QString content_, Json analysis_, QString timestamp_)
    : speaker(std::move(speaker_)),
      content(std::move(content_)),
      analysis(std::move(analysis_)),
      timestamp(timestamp_.isEmpty() ? text::now_timestamp() : std::move(timestamp_)) {}

// Speaker and content are first noted as pointers into the object and converted after the loop. An
// unknown member is therefore reported before a missing one, and both required members must be
// present before the type of either is checked.
SessionMessage SessionMessage::from_dict(const Json& object) {
    require_object(object, "消息");
    const Json* speaker = nullptr;
    const Json* content = nullptr;
    // Starts as null, so a missing analysis and an explicit null give the same message.
    Json analysis;
    QString timestamp;
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (key == "speaker") {
            speaker = &item.value();
        } else if (key == "content") {
            content = &item.value();
        } else if (key == "analysis") {
            analysis = item.value();
        } else if (key == "timestamp") {
            // A null timestamp leaves the text empty, and the constructor then puts in the current
            // time. An empty string in the data ends the same way.
            if (!item.value().is_null()) {
                timestamp = text_member(item.value(), "timestamp");
            }
        } else {
            throw member_rules::unknown_member("消息", to_qstring(key));
        }
    }
    if (speaker == nullptr) {
        throw member_rules::missing_member("speaker");
    }
    if (content == nullptr) {
        throw member_rules::missing_member("content");
    }
    return SessionMessage(text_member(*speaker, "speaker"), text_member(*content, "content"),
                          std::move(analysis), std::move(timestamp));
}

// The analysis is written even when it is null, a form from_dict reads back unchanged.
Json SessionMessage::to_dict() const {
    Json out = Json::object();
    out["speaker"] = to_std(speaker);
    out["content"] = to_std(content);
    out["analysis"] = analysis;
    out["timestamp"] = to_std(timestamp);
    return out;
}

// ---- Session ----

Session::Session(int round_, QString timestamp_, std::vector<SessionMessage> messages_,
                 QString summary_, Json state_after_)
    : round(round_),
      timestamp(timestamp_.isEmpty() ? text::now_timestamp() : std::move(timestamp_)),
      messages(std::move(messages_)),
      summary(std::move(summary_)),
      state_after(state_after_.is_null() ? Json::object() : std::move(state_after_)) {}

// Looks members up by name instead of walking the object, which is why unknown ones pass
// unnoticed. An empty object is valid and gives round 1, the current time, no messages, an empty
// summary and an empty state.
Session Session::from_dict(const Json& object) {
    require_object(object, "咨询记录");
    int round = 1;
    QString timestamp;
    std::vector<SessionMessage> messages;
    QString summary;
    Json state_after = Json::object();
    // null counts as missing: absent values are written as null.
    if (auto it = object.find("round"); it != object.end() && !it->is_null()) {
        round = number_member(*it, "round");
    }
    if (auto it = object.find("timestamp"); it != object.end() && !it->is_null()) {
        timestamp = text_member(*it, "timestamp");
    }
    if (auto it = object.find("messages"); it != object.end() && !it->is_null()) {
        const Json& list = array_member(*it, "messages");
        messages.reserve(list.size());
        // The stored order is kept. An error in any message leaves through this loop, so no partly
        // filled session is returned.
        for (const auto& element : list) {
            messages.push_back(SessionMessage::from_dict(element));
        }
    }
    if (auto it = object.find("summary"); it != object.end() && !it->is_null()) {
        summary = text_member(*it, "summary");
    }
    // The empty object kept for a missing or null state is what read_state later takes as "no
    // assessment".
    if (auto it = object.find("state_after"); it != object.end() && !it->is_null()) {
        require_object(*it, "成员 \"state_after\" ");
        state_after = *it;
    }
    return Session(round, std::move(timestamp), std::move(messages), std::move(summary),
                   std::move(state_after));
}

// The state is written as an object even when empty, so a round without an assessment survives a
// save and load as such.
Json Session::to_dict() const {
    Json out = Json::object();
    out["round"] = round;
    out["timestamp"] = to_std(timestamp);
    Json list = Json::array();
    for (const auto& message : messages) {
        list.push_back(message.to_dict());
    }
    out["messages"] = std::move(list);
    out["summary"] = to_std(summary);
    out["state_after"] = state_after;
    return out;
}

// ---- ClientProfile ----

ClientProfile ClientProfile::constructed(ClientProfile fields) {
    // Out-of-range values are moved to the nearest limit, not refused: age 0 becomes 1, age 130
    // becomes 120, and a level of 15 becomes 10. insight_count is left as given.
    fields.age = std::clamp(fields.age, 1, 120);
    fields.belief_intensity = std::clamp(fields.belief_intensity, 1, 10);
    fields.defense_level = std::clamp(fields.defense_level, 1, 10);
    return fields;
}

// Starts from a profile with the struct's defaults and overwrites the members it finds, so an
// absent member keeps its default. A null member is not treated as absent: it fails the type check
// and throws.
ClientProfile ClientProfile::from_dict(const Json& object) {
    require_object(object, "来访者档案");
    ClientProfile p;
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        const Json& value = item.value();
        if (key == "name") {
            p.name = text_member(value, "name");
        } else if (key == "age") {
            p.age = number_member(value, "age");
        } else if (key == "gender") {
            p.gender = text_member(value, "gender");
        } else if (key == "personality_traits") {
            p.personality_traits = text_member(value, "personality_traits");
        } else if (key == "emotion_state") {
            p.emotion_state = text_member(value, "emotion_state");
        } else if (key == "speaking_style") {
            p.speaking_style = text_member(value, "speaking_style");
        } else if (key == "common_actions") {
            p.common_actions = text_member(value, "common_actions");
        } else if (key == "scale_scores") {
            // Scores are whatever the editor accepted as a JSON object; kept as written.
            require_object(value, "成员 \"scale_scores\" ");
            p.scale_scores = value;
        } else if (key == "sessions") {
            // The list's order becomes the order of rounds, and get_next_round_number counts on
            // the list's length, not on the stored round numbers.
            const Json& list = array_member(value, "sessions");
            p.sessions.reserve(list.size());
            for (const auto& element : list) {
                p.sessions.push_back(Session::from_dict(element));
            }
        } else if (key == "belief_intensity") {
            p.belief_intensity = number_member(value, "belief_intensity");
        } else if (key == "defense_level") {
            p.defense_level = number_member(value, "defense_level");
        } else if (key == "insight_count") {
            p.insight_count = number_member(value, "insight_count");
        } else {
            // Refusing the profile here keeps an unrecognised member from being dropped silently
            // at the next save.
            throw member_rules::unknown_member("来访者档案", to_qstring(key));
        }
    }
    // Clamping comes last so that it sees the values read. An age of 1e12 is first saturated to
    // the int maximum and then becomes 120.
    return constructed(std::move(p));
}

Json ClientProfile::to_dict() const {
    Json out = Json::object();
    out["name"] = to_std(name);
    out["age"] = age;
    out["gender"] = to_std(gender);
    out["personality_traits"] = to_std(personality_traits);
    out["emotion_state"] = to_std(emotion_state);
    out["speaking_style"] = to_std(speaking_style);
    out["common_actions"] = to_std(common_actions);
    // A null mapping is written as an empty object because from_dict would refuse null for this
    // member.
    out["scale_scores"] = scale_scores.is_null() ? Json::object() : scale_scores;
    Json list = Json::array();
    for (const auto& session : sessions) {
        list.push_back(session.to_dict());
    }
    out["sessions"] = std::move(list);
    out["belief_intensity"] = belief_intensity;
    out["defense_level"] = defense_level;
    out["insight_count"] = insight_count;
    return out;
}

}  // namespace tessomir
