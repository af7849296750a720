// SPDX-License-Identifier: GPL-3.0-or-later
// The random client: the draw order, the pools of each gender and the ranges.
#include "core/json.h"
#include "core/persona_pools.h"
#include "core/random_profile.h"

#include <gtest/gtest.h>

#include <QSet>
#include <vector>

namespace tessomir {
namespace {

// Swaps the random source of random_client for a scripted one, so that the order and range of the
// draws can be compared exactly, then runs the default source many times against the same pools
// and ranges. A Draw is one requested range with both ends included. Answers are matched to draws
// by position, so adding or moving a draw in random_client shifts the meaning of each later answer
// in the script.
struct Draw {
    int low;
    int high;
};

// Answers each draw with a scripted choice (an offset from low, or the high end) and records
// the ranges asked for.
struct ScriptedDraws {
    // Used by call index. Once the script runs out, the answer is 0, which picks the low end.
    std::vector<int> answers;   // -1: take high
    std::vector<Draw> asked;
    RandomInt source() {
        // The lambda holds a pointer to this object, so the object must outlive the returned
        // source and stay where it is.
        return [this](int low, int high) {
            asked.push_back({low, high});
            const size_t i = asked.size() - 1;
            const int a = i < answers.size() ? answers[i] : 0;
            // For the range 20 to 50 an answer of -1 gives 50 and an answer of 5 would give 25. An
            // offset is not checked against high, so the script has to stay within the range.
            return a < 0 ? high : low + a;
        };
    }
};

TEST(RandomProfile, DrawsInTheFixedOrderFromTheFixedRanges) {
    ScriptedDraws draws;
    // In order: gender, surname, given name, age, the four descriptive pools and the three scale
    // scores. Gender has to come before the given name because it decides which list that is taken
    // from.
    draws.answers = {1, 19, 27, -1, 7, 9, 5, 5, -1, -1, -1};
    const ClientProfile p = random_client(draws.source());

    const std::vector<std::pair<int, int>> expected = {
        {0, 1}, {0, 19}, {0, 27}, {20, 50}, {0, 7}, {0, 9}, {0, 5}, {0, 5}, {5, 20}, {5, 18}, {10, 40}};
    // Must stop on a mismatch, since the loop below indexes the recorded draws by the expected
    // count.
    ASSERT_EQ(draws.asked.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(draws.asked[i].low, expected[i].first) << "draw " << i;
        EXPECT_EQ(draws.asked[i].high, expected[i].second) << "draw " << i;
    }
    // Second gender answer is the female one; last entries of every pool.
    EXPECT_EQ(p.gender, QStringLiteral("女性"));
    EXPECT_EQ(p.name, QStringLiteral("罗云（随机）"));
    EXPECT_EQ(p.age, 50);
    EXPECT_EQ(p.personality_traits, QStringLiteral("独立、自主，内心孤独"));
    EXPECT_EQ(p.emotion_state, QStringLiteral("因失去重要关系而悲伤"));
    EXPECT_EQ(p.speaking_style, QStringLiteral("轻声细语，缺乏主见，常附和"));
    EXPECT_EQ(p.common_actions, QStringLiteral("偶尔叹气，紧握双手"));
    EXPECT_EQ(dump_line(p.scale_scores), R"({"PHQ-9": 20, "GAD-7": 18, "PCL-5": 40})");
    EXPECT_TRUE(p.sessions.empty());
    EXPECT_EQ(p.belief_intensity, 8);
    EXPECT_EQ(p.defense_level, 7);
    EXPECT_EQ(p.insight_count, 0);
}

TEST(RandomProfile, MaleDrawUsesTheMalePoolFirstEntries) {
    ScriptedDraws draws;   // every answer 0: first entry of everything, low end of every range
    const ClientProfile p = random_client(draws.source());
    EXPECT_EQ(p.gender, QStringLiteral("男性"));
    EXPECT_EQ(p.name, QStringLiteral("张伟（随机）"));
    EXPECT_EQ(p.age, 20);
    EXPECT_EQ(p.scale_scores["PHQ-9"], 5);
    EXPECT_EQ(p.scale_scores["GAD-7"], 5);
    EXPECT_EQ(p.scale_scores["PCL-5"], 10);
}

TEST(RandomProfile, ManyRealDrawsStayInsideTheirPoolsAndRanges) {
    // No particular outcome is expected from this source, so the checks in the loop must hold for
    // every possible draw.
    const RandomInt draw = default_random_int();
    for (int i = 0; i < 500; ++i) {
        const ClientProfile p = random_client(draw);
        ASSERT_TRUE(p.name.endsWith(RANDOM_NAME_SUFFIX)) << p.name.toStdString();
        // The suffix has to come off first, and the assertion above guarantees that it is there to
        // remove. What remains splits after one character, which relies on single-character
        // surnames in the pool.
        const QString core = p.name.chopped(RANDOM_NAME_SUFFIX.size());
        const QString surname = core.left(1);
        const QString given = core.mid(1);
        EXPECT_TRUE(FIRST_NAMES.contains(surname));
        // Any gender other than "男性" would select the female list here, so the next line rules out
        // a third value.
        const QStringList& pool = p.gender == QStringLiteral("男性") ? MALE_NAMES : FEMALE_NAMES;
        ASSERT_TRUE(p.gender == QStringLiteral("男性") || p.gender == QStringLiteral("女性"));
        EXPECT_TRUE(pool.contains(given)) << p.name.toStdString();
        EXPECT_GE(p.age, 20);
        EXPECT_LE(p.age, 50);
        ASSERT_EQ(p.scale_scores.size(), 3u);
        // Walks the scores in stored order, which must be the order of insertion: sorted keys
        // would put GAD-7 first.
        auto it = p.scale_scores.begin();
        EXPECT_EQ(it.key(), "PHQ-9");
        EXPECT_GE(it.value().get<int>(), 5);
        EXPECT_LE(it.value().get<int>(), 20);
        ++it;
        EXPECT_EQ(it.key(), "GAD-7");
        EXPECT_GE(it.value().get<int>(), 5);
        EXPECT_LE(it.value().get<int>(), 18);
        ++it;
        EXPECT_EQ(it.key(), "PCL-5");
        EXPECT_GE(it.value().get<int>(), 10);
        EXPECT_LE(it.value().get<int>(), 40);
    }
}

TEST(PersonaPools, HoldTheirFullListsWithoutRepeats) {
    const std::vector<std::pair<const QStringList*, qsizetype>> pools = {
        {&FIRST_NAMES, 20}, {&MALE_NAMES, 28}, {&FEMALE_NAMES, 28}, {&DEFAULT_PERSONALITY_TRAITS, 8},
        {&DEFAULT_EMOTION_STATES, 10}, {&DEFAULT_SPEAKING_STYLES, 6}, {&DEFAULT_COMMON_ACTIONS, 6}};
    for (const auto& [pool, size] : pools) {
        EXPECT_EQ(pool->size(), size);
        // A set drops repeats, so equal sizes mean that the entries are distinct. The sizes also
        // fix the draw ranges: 28 names are drawn as 0 to 27.
        EXPECT_EQ(pool->size(), QSet<QString>(pool->begin(), pool->end()).size());
    }
    // Entries are picked by index, so these two samples from the middle of the lists guard their
    // order, which the size checks cannot see.
    EXPECT_EQ(MALE_NAMES.at(11), QStringLiteral("浩宇"));
    EXPECT_EQ(FEMALE_NAMES.at(18), QStringLiteral("婉清"));
}

}  // namespace
}  // namespace tessomir
