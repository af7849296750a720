// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/json.h"
#include "core/records.h"

#include <gtest/gtest.h>

using tessomir::ClientProfile;
using tessomir::Error;
using tessomir::Json;
using tessomir::Session;
using tessomir::SessionMessage;

namespace {

// Checks how client profiles, sessions and messages are read from JSON and written back. A table
// of malformed profiles goes through one parameterised test that expects an Error, while the plain
// tests cover clamping, defaults, member order and round numbers. Profiles and messages refuse
// members they do not know, whereas a session ignores them, and the cases keep that difference in
// place. No state passes between the tests, since each builds its own records.
struct Rejected {
    const char* name;
    const char* profile;   // one profile object
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the raw bytes of the struct.
void PrintTo(const Rejected& c, std::ostream* os) { *os << c.name; }

class ProfileFromDictRejects : public ::testing::TestWithParam<Rejected> {};

// The parse runs inside the checked expression too, so keep each text well-formed JSON: the case
// is meant to reach from_dict.
TEST_P(ProfileFromDictRejects, ThrowsError) {
    EXPECT_THROW(ClientProfile::from_dict(Json::parse(GetParam().profile)), Error);
}

// A null is refused although a missing member is accepted: {"age": null} throws, while {} gives
// age 30. The trailing lambda turns the name into part of the test name, so names must be unique
// and hold just ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BadProfiles, ProfileFromDictRejects,
    ::testing::Values(
        Rejected{"unknown_member", R"({"name": "甲", "nickname": "乙"})"},
        Rejected{"age_as_text", R"({"age": "30"})"},
        Rejected{"age_as_boolean", R"({"age": true})"},
        Rejected{"age_null", R"({"age": null})"},
        Rejected{"belief_as_text", R"({"belief_intensity": "8"})"},
        Rejected{"defense_as_list", R"({"defense_level": [7]})"},
        Rejected{"name_as_number", R"({"name": 5})"},
        Rejected{"scores_as_list", R"({"scale_scores": [1, 2]})"},
        Rejected{"sessions_as_object", R"({"sessions": {}})"},
        Rejected{"message_without_speaker",
                 R"({"sessions": [{"messages": [{"content": "你好"}]}]})"},
        Rejected{"message_without_content",
                 R"({"sessions": [{"messages": [{"speaker": "来访者"}]}]})"},
        Rejected{"message_with_unknown_member",
                 R"({"sessions": [{"messages": [{"speaker": "来访者", "content": "嗯", "mood": 1}]}]})"},
        Rejected{"session_not_object", R"({"sessions": [3]})"},
        Rejected{"not_an_object", R"(["name"])"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row sets one member but lists all three expected numbers, because the two members left out
// must come back as the defaults 30, 8 and 7.
struct Clamp {
    const char* member;
    const char* value;
    int age;
    int belief;
    int defense;
};

// Age is held to 1..120 and the two levels to 1..10. Fractions truncate, so 45.7 gives 45. The
// values 1e300 and the twenty-digit integer do not fit an int, so they must be limited before
// conversion to end at 120.
TEST(ClientProfileRecord, NumbersAreClampedOnLoad) {
    const Clamp cases[] = {
        {"age", "200", 120, 8, 7},
        {"age", "0", 1, 8, 7},
        {"age", "-5", 1, 8, 7},
        {"age", "45.7", 45, 8, 7},
        {"age", "1e300", 120, 8, 7},
        {"age", "99999999999999999999", 120, 8, 7},
        {"belief_intensity", "0", 30, 1, 7},
        {"belief_intensity", "11", 30, 10, 7},
        {"defense_level", "15", 30, 8, 10},
        {"defense_level", "-1", 30, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + "=" + c.value);
        // Builds a one-member object from the row, for example {"age": 200}.
        const auto profile = ClientProfile::from_dict(
            Json::parse(std::string("{\"") + c.member + "\": " + c.value + "}"));
        EXPECT_EQ(profile.age, c.age);
        EXPECT_EQ(profile.belief_intensity, c.belief);
        EXPECT_EQ(profile.defense_level, c.defense);
    }
}

// Clamping belongs to from_dict and constructed, not to the fields. An age of 200 assigned
// afterwards is kept and written out by to_dict as 200, so code that sets fields directly has to
// mind the range itself.
TEST(ClientProfileRecord, ConstructedClampsButLaterAssignmentDoesNot) {
    ClientProfile fields;
    fields.age = 0;
    fields.belief_intensity = 42;
    fields.defense_level = -3;
    ClientProfile profile = ClientProfile::constructed(fields);
    EXPECT_EQ(profile.age, 1);
    EXPECT_EQ(profile.belief_intensity, 10);
    EXPECT_EQ(profile.defense_level, 1);

    profile.age = 200;
    EXPECT_EQ(profile.to_dict()["age"], 200);
}

TEST(ClientProfileRecord, MissingMembersTakeTheDefaults) {
    const auto profile = ClientProfile::from_dict(Json::object());
    EXPECT_EQ(profile, ClientProfile{});
    EXPECT_EQ(profile.name, QStringLiteral("默认来访者"));
    EXPECT_EQ(profile.gender, QStringLiteral("女性"));
    // Comparing the dumped text, not the parsed value, also fixes the member order and the
    // unescaped Chinese characters in the output.
    EXPECT_EQ(profile.to_dict().dump(),
              R"({"name":"默认来访者","age":30,"gender":"女性","personality_traits":"温和、内向，容易焦虑",)"
              R"("emotion_state":"近期因工作压力感到疲惫和焦虑","speaking_style":"语速中等，会停顿思考，语气柔和",)"
              R"("common_actions":"会不自觉地搓手指，低头","scale_scores":{},"sessions":[],)"
              R"("belief_intensity":8,"defense_level":7,"insight_count":0})");
}

// A profile without sessions starts at round 1, and after rounds 1 and 2 the next is 3. Sessions
// stay in the order they were added, so back() is the latest.
TEST(ClientProfileRecord, RoundNumbersFollowTheSavedRounds) {
    ClientProfile profile;
    EXPECT_EQ(profile.get_next_round_number(), 1);
    profile.add_session(Session(1, QStringLiteral("2026-03-01T10:00:00"), {}, QStringLiteral("一"), {}));
    profile.add_session(Session(2, QStringLiteral("2026-03-02T10:00:00"), {}, QStringLiteral("二"), {}));
    EXPECT_EQ(profile.get_next_round_number(), 3);
    EXPECT_EQ(profile.sessions.back().summary, QStringLiteral("二"));
}

// The unknown "mood" is dropped on load and does not come back from to_dict. The null analysis
// inside the message is accepted.
TEST(SessionRecord, UnknownMembersAreIgnoredAndMissingOnesDefaulted) {
    const auto session = Session::from_dict(Json::parse(
        R"({"round": 4, "mood": "好", "messages": [{"speaker": "来访者", "content": "嗯", "analysis": null}]})"));
    EXPECT_EQ(session.round, 4);
    EXPECT_FALSE(session.timestamp.isEmpty());   // filled with the current time
    EXPECT_EQ(session.summary, QString());
    EXPECT_EQ(session.state_after, Json::object());
    ASSERT_EQ(session.messages.size(), 1u);
    EXPECT_FALSE(session.messages[0].timestamp.isEmpty());
    EXPECT_FALSE(session.to_dict().contains("mood"));

    const auto bare = Session::from_dict(Json::object());
    EXPECT_EQ(bare.round, 1);
    EXPECT_TRUE(bare.messages.empty());
}

// An empty text as analysis is kept apart from null: it is written as "" and survives the round
// trip. The timestamp is passed in, so the dumped text does not depend on the clock.
TEST(SessionRecord, MessageKeepsAnalysisAsGivenAndWritesMembersInOrder) {
    const SessionMessage message(QStringLiteral("咨询师"), QStringLiteral("你好"), Json(""),
                                 QStringLiteral("2026-03-01T10:00:00"));
    EXPECT_EQ(message.to_dict().dump(),
              R"({"speaker":"咨询师","content":"你好","analysis":"","timestamp":"2026-03-01T10:00:00"})");
    EXPECT_EQ(SessionMessage::from_dict(message.to_dict()), message);

    const SessionMessage fresh(QStringLiteral("来访者"), QStringLiteral("嗯"));
    EXPECT_TRUE(fresh.analysis.is_null());
    // Twenty-six characters fit a date and time with six fractional digits: 10 for the date, 1 for
    // the T, 8 for the time, 1 for the dot and 6 digits.
    EXPECT_EQ(fresh.timestamp.size(), 26);
}

}  // namespace
