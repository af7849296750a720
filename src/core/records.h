// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The persisted records and their JSON trees. Their members, and the rules of reading them,
// are in record_schema.h.
#include "core/error.h"
#include "core/json.h"

#include <QString>
#include <memory>
#include <vector>

namespace tessomir {

// The faults of the member rules (record_reading.h).
namespace member_rules {
Error not_text(const char* key);
Error not_number(const char* key);
Error not_array(const char* key);
Error not_object(const char* what);          // what: "消息", "咨询记录", "来访者档案"
Error not_mapping(const char* key);          // a member that must be a JSON object
Error unknown_member(const char* what, const QString& key);
Error missing_member(const char* key);       // of a message
int saturated_int(const Json& number);       // saturated at the int range, fraction cut off
}  // namespace member_rules

// One message of a saved round.
struct SessionMessage {
    QString speaker;
    QString content;
    Json analysis;          // an analysis mapping, or null
    QString timestamp;      // never empty: construction fills in "now"

    SessionMessage() = default;
    // A missing (empty) timestamp becomes the current local time.
    SessionMessage(QString speaker, QString content, Json analysis = nullptr, QString timestamp = {});

    // The tree conversions (record_schema.h); from_dict throws Error for a broken rule.
    static SessionMessage from_dict(const Json& object);
    Json to_dict() const;
    bool operator==(const SessionMessage&) const = default;
};

// One saved counselling round.
struct Session {
    int round = 1;
    QString timestamp;      // never empty
    std::vector<SessionMessage> messages;
    QString summary;
    Json state_after = Json::object();   // a state assessment mapping, or empty

    Session() = default;
    Session(int round, QString timestamp, std::vector<SessionMessage> messages, QString summary,
            Json state_after);

    static Session from_dict(const Json& object);
    Json to_dict() const;
    bool operator==(const Session&) const = default;
};

// The persona of a simulated client.
struct ClientProfile {
    QString name = QStringLiteral("默认来访者");
    int age = 30;                                   // 1..120 when constructed
    QString gender = QStringLiteral("女性");
    QString personality_traits = QStringLiteral("温和、内向，容易焦虑");
    QString emotion_state = QStringLiteral("近期因工作压力感到疲惫和焦虑");
    QString speaking_style = QStringLiteral("语速中等，会停顿思考，语气柔和");
    QString common_actions = QStringLiteral("会不自觉地搓手指，低头");
    Json scale_scores = Json::object();             // scale name -> score, insertion order
    std::vector<Session> sessions;                  // oldest first
    int belief_intensity = 8;                       // 1..10 when constructed
    int defense_level = 7;                          // 1..10 when constructed
    int insight_count = 0;

    // Construction clamps age, belief_intensity and defense_level. Every place that makes a
    // profile (new, random, uploaded, loaded) goes through this; fields assigned later are not
    // clamped until the next load.
    static ClientProfile constructed(ClientProfile fields);

    int get_next_round_number() const { return static_cast<int>(sessions.size()) + 1; }
    void add_session(Session session) { sessions.push_back(std::move(session)); }

    static ClientProfile from_dict(const Json& object);
    Json to_dict() const;
    bool operator==(const ClientProfile&) const = default;
};

}  // namespace tessomir
