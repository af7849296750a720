// SPDX-License-Identifier: GPL-3.0-or-later
// The profile editor's save rules and its scale-score text.
#include "core/json.h"
#include "core/profile_rules.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Follows a profile through the editor: entries_for turns it into text, fields_from_entries trims
// and parses that text or gives nothing, and the result goes to new_profile_from for an addition
// or to assign_fields for an edit. The age and scale-score parsers are also tested alone, as are
// drafts built from extracted JSON and the list of gender choices. Age limits belong to building a
// profile, not to parsing, so 200 passes the parser and an edit but becomes 120 in a new profile.
TEST(EditorAge, ParsesSignedDecimalIntegersOnly) {
    struct Case {
        const char* text;
        std::optional<int> age;
    };
    // Empty text means the default age 30, while malformed text gives no value. Numbers too large
    // for int are not malformed: they saturate at its ends. The lowest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"", 30},        {"42", 42},     {"+7", 7},          {"-3", -3},     {"0", 0},
        {"200", 200},    {"007", 7},     {"4.5", std::nullopt}, {"abc", std::nullopt},
        {"3 0", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt}, {"1e2", std::nullopt},
        {"３０", std::nullopt},   // full-width digits are not decimal ASCII
        {"99999999999999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_editor_age(QString::fromUtf8(c.text)), c.age) << c.text;
    }
}

TEST(ScaleScores, OnlyAJsonObjectIsKept) {
    struct Case {
        const char* text;
        const char* expected;   // dump_line of the result
    };
    const Case cases[] = {
        {"", "{}"},
        {"not json", "{}"},
        {"[1, 2]", "{}"},
        {"12", "{}"},
        {"\"PHQ-9\"", "{}"},
        {"{\"PHQ-9\": 12", "{}"},
        {R"({"GAD-7": 9, "PHQ-9": 12})", R"({"GAD-7": 9, "PHQ-9": 12})"},
        {R"({"\u7126\u8651": 3})", R"({"焦虑": 3})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dump_line(parse_scale_scores(QString::fromUtf8(c.text))), c.expected) << c.text;
    }
}

TEST(ScaleScores, TextUsesSpacedSeparatorsAndAsciiEscapes) {
    Json scores = Json::object();
    scores["PHQ-9"] = 12;
    scores["焦虑"] = 3.5;
    scores["笑😀"] = "高";
    EXPECT_EQ(scale_scores_text(scores),
              QStringLiteral(R"({"PHQ-9": 12, "\u7126\u8651": 3.5, "\u7b11\ud83d\ude00": "\u9ad8"})"));
    EXPECT_EQ(scale_scores_text(Json::object()), QStringLiteral("{}"));
    // A value that is not a mapping shows in its plain form.
    EXPECT_EQ(scale_scores_text(Json("PHQ-9 高")), QStringLiteral("PHQ-9 高"));
}

TEST(ScaleScores, ShownTextReadsBackAsTheSameMapping) {
    Json scores = Json::object();
    scores["PHQ-9"] = 17;
    scores["GAD-7"] = 6;
    scores["汉密尔顿抑郁"] = 22;
    scores["nested"] = Json::array({1, "二"});
    // The editor shows this text and parses it again on save, so any loss here would change scores
    // the user had not touched.
    const Json back = parse_scale_scores(scale_scores_text(scores));
    EXPECT_EQ(back, scores);
    EXPECT_EQ(dump_line(back), dump_line(scores));   // order kept too
}

TEST(EditorSave, EmptyEntriesGiveUnsetTextsAgeThirtyAndNoScores) {
    const auto fields = fields_from_entries(ProfileEntries{});
    // The result converts to false when the save is refused, so it has to be checked before it is
    // dereferenced.
    ASSERT_TRUE(fields);
    const ClientProfile p = new_profile_from(*fields);
    EXPECT_EQ(p.name, UNSET_TEXT);
    EXPECT_EQ(p.age, 30);
    for (const QString* text : {&p.gender, &p.personality_traits, &p.emotion_state, &p.speaking_style,
                                &p.common_actions}) {
        EXPECT_EQ(*text, UNSET_TEXT);
    }
    EXPECT_EQ(p.scale_scores, Json::object());
}

TEST(EditorSave, EntriesAreTrimmedAndABadAgeRefusesTheSave) {
    ProfileEntries e;
    e.name = QStringLiteral("  李雷 \t");
    e.age = QStringLiteral(" 41 ");
    // Trimming comes before the test for emptiness: blanks alone shrink to nothing and so count as
    // unset.
    e.gender = QStringLiteral("   ");
    e.scale_scores = QStringLiteral("  {\"PHQ-9\": 8}  ");
    const auto fields = fields_from_entries(e);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->name, QStringLiteral("李雷"));
    EXPECT_EQ(fields->age, 41);
    EXPECT_EQ(fields->gender, UNSET_TEXT);
    EXPECT_EQ(fields->scale_scores["PHQ-9"], 8);

    // Only the age differs from the entries accepted above, so the refusal comes from it alone.
    e.age = QStringLiteral("四十");
    EXPECT_FALSE(fields_from_entries(e));
}

TEST(EditorSave, AdditionClampsTheAgeWhileAnEditAssignsItAsEntered) {
    ProfileEntries e;
    e.age = QStringLiteral("200");
    const auto fields = fields_from_entries(e);
    ASSERT_TRUE(fields);
    EXPECT_EQ(new_profile_from(*fields).age, 120);

    ClientProfile stored;
    // Sessions, levels and the insight count are not part of the form. They get distinct values
    // here so that an edit resetting any of them would be noticed.
    stored.sessions.push_back(Session(1, QStringLiteral("2025-01-01T10:00:00.000000"), {}, QStringLiteral("s"), Json::object()));
    stored.belief_intensity = 3;
    stored.defense_level = 2;
    stored.insight_count = 4;
    assign_fields(stored, *fields);
    EXPECT_EQ(stored.age, 200);
    EXPECT_EQ(stored.sessions.size(), 1u);
    EXPECT_EQ(stored.belief_intensity, 3);
    EXPECT_EQ(stored.defense_level, 2);
    EXPECT_EQ(stored.insight_count, 4);

    e.age = QStringLiteral("0");
    // Zero is a valid entry for the parser, and building the profile raises it to the lower bound
    // of 1.
    EXPECT_EQ(new_profile_from(*fields_from_entries(e)).age, 1);
}

TEST(EditorEntries, ShowEveryFieldAndReadBackUnchanged) {
    ClientProfile p;
    p.name = QStringLiteral("韩梅梅");
    p.age = 27;
    p.scale_scores = Json::object({{"PHQ-9", 11}, {"抑郁", 4}});
    const ProfileEntries e = entries_for(p);
    EXPECT_EQ(e.name, p.name);
    EXPECT_EQ(e.age, QStringLiteral("27"));
    EXPECT_EQ(e.gender, p.gender);
    EXPECT_EQ(e.scale_scores, QStringLiteral(R"({"PHQ-9": 11, "\u6291\u90c1": 4})"));
    const auto fields = fields_from_entries(e);
    ASSERT_TRUE(fields);
    // Opening the editor and saving without a change must leave the whole profile equal, including
    // gender and the other fields left at their defaults here.
    ClientProfile copy = p;
    assign_fields(copy, *fields);
    EXPECT_EQ(copy, p);
}

TEST(UploadDraft, MissingKeysTakeTheirDefaults) {
    // A missing name or gender gets a concrete word and a missing age gets 30, whereas the four
    // descriptive texts stay empty.
    const ClientProfile empty = profile_from_extraction(Json::object());
    EXPECT_EQ(empty.name, QStringLiteral("未命名"));
    EXPECT_EQ(empty.age, 30);
    EXPECT_EQ(empty.gender, QStringLiteral("女性"));
    EXPECT_EQ(empty.personality_traits, QString());
    EXPECT_EQ(empty.emotion_state, QString());
    EXPECT_EQ(empty.speaking_style, QString());
    EXPECT_EQ(empty.common_actions, QString());
    EXPECT_EQ(empty.scale_scores, Json::object());

    const Json full = parse_json(R"({"name": "王芳", "age": 300, "gender": "男性",
        "personality_traits": "内向", "emotion_state": "焦虑", "speaking_style": "慢",
        "common_actions": "搓手", "scale_scores": {"PHQ-9": 14}})");
    const ClientProfile p = profile_from_extraction(full);
    EXPECT_EQ(p.name, QStringLiteral("王芳"));
    EXPECT_EQ(p.age, 120);   // construction limit
    EXPECT_EQ(p.gender, QStringLiteral("男性"));
    EXPECT_EQ(p.common_actions, QStringLiteral("搓手"));
    EXPECT_EQ(p.scale_scores["PHQ-9"], 14);
}

}  // namespace
}  // namespace tessomir

namespace {

// The two standard words keep their order whatever is stored, and another non-empty value is
// appended so that it can still be offered. Matching is by whole word: "女" is not taken for "女性"
// and becomes a third choice.
TEST(ProfileRules, GenderChoicesAreTheStoredWordsThenAnyOtherStoredValue) {
    const struct { const char* stored; QStringList choices; } cases[] = {
        {"", {QStringLiteral("男性"), QStringLiteral("女性")}},
        {"女性", {QStringLiteral("男性"), QStringLiteral("女性")}},
        {"男性", {QStringLiteral("男性"), QStringLiteral("女性")}},
        {"女", {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("女")}},
        {"未填写", {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未填写")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tessomir::gender_choices(QString::fromUtf8(c.stored)), c.choices) << c.stored;
    }
}

}  // namespace
