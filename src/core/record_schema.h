// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The members of the persisted records, said once: their names in file order, their kinds and
// the rules of reading them. The store reader, the store writer and the JSON tree conversion
// all walk these tables, so a member added or renamed here is read, written and converted alike.
#include "core/records.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tessomir::schema {

enum class Kind {
    Text,      // a JSON string
    Integer,   // a JSON number, saturated at the int range
    Mapping,   // a JSON object, kept as written
    Value,     // any JSON value, kept as written
    Records,   // an array of nested records
};

enum Rule : unsigned {
    None = 0,
    NullIsMissing = 1,     // a null reads as the member's default (absent values are written as null)
    Required = 2,          // a record without it is unreadable
    NullWrittenEmpty = 4,  // a null mapping is written as {}
};

template <typename Record, typename T>
struct Member {
    std::string_view name;   // from a literal, so name.data() ends in a NUL
    T Record::*field;
    Kind kind;
    unsigned rules = None;
};

template <typename Record, typename T>
Member(const char*, T Record::*, Kind, unsigned) -> Member<Record, T>;
template <typename Record, typename T>
Member(const char*, T Record::*, Kind) -> Member<Record, T>;

template <typename Record>
struct Table;

template <>
struct Table<SessionMessage> {
    static constexpr const char* what = "消息";
    static constexpr bool unknown_is_error = true;
    static constexpr auto members = std::make_tuple(
        Member{"speaker", &SessionMessage::speaker, Kind::Text, Required},
        Member{"content", &SessionMessage::content, Kind::Text, Required},
        Member{"analysis", &SessionMessage::analysis, Kind::Value},
        Member{"timestamp", &SessionMessage::timestamp, Kind::Text, NullIsMissing});
    // A missing timestamp becomes the time of reading (by the constructor, only then).
    static void finish(SessionMessage& m) {
        if (m.timestamp.isEmpty()) {
            m = SessionMessage(std::move(m.speaker), std::move(m.content), std::move(m.analysis), {});
        }
    }
};

template <>
struct Table<Session> {
    static constexpr const char* what = "咨询记录";
    static constexpr bool unknown_is_error = false;   // read in full, then ignored
    static constexpr auto members = std::make_tuple(
        Member{"round", &Session::round, Kind::Integer, NullIsMissing},
        Member{"timestamp", &Session::timestamp, Kind::Text, NullIsMissing},
        Member{"messages", &Session::messages, Kind::Records, NullIsMissing},
        Member{"summary", &Session::summary, Kind::Text, NullIsMissing},
        Member{"state_after", &Session::state_after, Kind::Mapping, NullIsMissing});
    // As the constructor makes a session, which only fills in a missing timestamp or mapping.
    static void finish(Session& s) {
        if (s.timestamp.isEmpty() || s.state_after.is_null()) {
            s = Session(s.round, std::move(s.timestamp), std::move(s.messages), std::move(s.summary),
                        std::move(s.state_after));
        }
    }
};

template <>
struct Table<ClientProfile> {
    static constexpr const char* what = "来访者档案";
    static constexpr bool unknown_is_error = true;
    static constexpr auto members = std::make_tuple(
        Member{"name", &ClientProfile::name, Kind::Text},
        Member{"age", &ClientProfile::age, Kind::Integer},
        Member{"gender", &ClientProfile::gender, Kind::Text},
        Member{"personality_traits", &ClientProfile::personality_traits, Kind::Text},
        Member{"emotion_state", &ClientProfile::emotion_state, Kind::Text},
        Member{"speaking_style", &ClientProfile::speaking_style, Kind::Text},
        Member{"common_actions", &ClientProfile::common_actions, Kind::Text},
        Member{"scale_scores", &ClientProfile::scale_scores, Kind::Mapping, NullWrittenEmpty},
        Member{"sessions", &ClientProfile::sessions, Kind::Records},
        Member{"belief_intensity", &ClientProfile::belief_intensity, Kind::Integer},
        Member{"defense_level", &ClientProfile::defense_level, Kind::Integer},
        Member{"insight_count", &ClientProfile::insight_count, Kind::Integer});
    // Clamps age and the two levels.
    static void finish(ClientProfile& p) { p = ClientProfile::constructed(std::move(p)); }
};

// Calls each(index, member) for the members of Record in file order.
template <typename Record, typename Each>
void for_each_member(Each&& each) {
    std::apply(
        [&](const auto&... member) {
            std::size_t index = 0;
            (each(index++, member), ...);
        },
        Table<Record>::members);
}

// Whether each member's kind is one its field's type can hold.
template <typename Record>
constexpr bool kinds_fit() {
    return std::apply(
        [](const auto&... member) {
            const auto fits = [](const auto& m) {
                using T = std::remove_cvref_t<decltype(m.field)>;
                if constexpr (std::is_same_v<T, QString Record::*>) {
                    return m.kind == Kind::Text;
                } else if constexpr (std::is_same_v<T, int Record::*>) {
                    return m.kind == Kind::Integer;
                } else if constexpr (std::is_same_v<T, Json Record::*>) {
                    return m.kind == Kind::Mapping || m.kind == Kind::Value;
                } else {
                    return m.kind == Kind::Records;
                }
            };
            return (fits(member) && ...);
        },
        Table<Record>::members);
}
static_assert(kinds_fit<SessionMessage>() && kinds_fit<Session>() && kinds_fit<ClientProfile>());

// The nested record of a Records member.
template <typename T>
struct element_of;
template <typename T>
struct element_of<std::vector<T>> {
    using type = T;
};

}  // namespace tessomir::schema
