// SPDX-License-Identifier: GPL-3.0-or-later
// The growth curve's data: levels clamped for display, gaps for rounds without a state,
// weakness shares and the three most used techniques per round.
#include "core/progress_series.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Feeds hand-made rounds to progress_series and checks the points it returns, then the runs of
// connected points that progress_segments cuts from them. round_with_state derives the date and
// the summary from n, so 7 gives 2025-03-07 and "摘要 7", and n has to be a day of March. The state
// is passed as raw JSON, which lets a test leave it empty or give it the wrong type.
Session round_with_state(int n, Json state, std::vector<SessionMessage> messages = {}) {
    return Session(n, QStringLiteral("2025-03-%1T09:30:00.000000").arg(n, 2, 10, QLatin1Char('0')),
                   std::move(messages), QStringLiteral("摘要 %1").arg(n), std::move(state));
}

// The levels are Json and not int so that a case can pass text, as st("高", 5) does.
Json st(Json b, Json d, bool insight = false) {
    return Json{{"belief_intensity", b}, {"defense_level", d}, {"insight_gained", insight}};
}

TEST(ProgressSeries, LevelsAreClampedForDisplayAndRoundsWithoutStateAreGaps) {
    const std::vector<Session> rounds = {
        round_with_state(7, st(8, 7)),                 // numbered by position, not by the stored number
        round_with_state(2, st(12, 0, true)),
        round_with_state(3, Json::object()),
        round_with_state(4, st("高", 5)),
        round_with_state(5, st(6, 4)),
    };
    const auto points = progress_series(rounds);
    ASSERT_EQ(points.size(), 5u);
    struct Row {
        int round;
        std::optional<double> belief;
        std::optional<double> defense;
        bool insight;
    };
    // Belief 12 is pulled down to 10 and defense 0 up to 1. In round 4 the text "高" makes a gap in
    // belief alone, and the defense value 5 of the same state is kept.
    const Row rows[] = {{1, 8, 7, false}, {2, 10, 1, true}, {3, std::nullopt, std::nullopt, false},
                        {4, std::nullopt, 5, false}, {5, 6, 4, false}};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].round, rows[i].round) << i;
        EXPECT_EQ(points[i].belief, rows[i].belief) << i;
        EXPECT_EQ(points[i].defense, rows[i].defense) << i;
        EXPECT_EQ(points[i].insight, rows[i].insight) << i;
    }
    EXPECT_EQ(points[0].time, QStringLiteral("2025-03-07 09:30"));
    EXPECT_EQ(progress_tip(points[0]), QStringLiteral("第 1 轮 · 2025-03-07 09:30\n摘要 7"));

    // A gap ends a segment. Belief is absent in rounds 3 and 4, leaving rounds 1-2 and a segment
    // with the single point of round 5. Defense is absent only in round 3, so rounds 4 and 5 stay
    // joined.
    const auto belief = progress_segments(points, ProgressScale::Belief);
    EXPECT_EQ(belief, (std::vector<std::vector<QPointF>>{{{1, 8}, {2, 10}}, {{5, 6}}}));
    const auto defense = progress_segments(points, ProgressScale::Defense);
    EXPECT_EQ(defense, (std::vector<std::vector<QPointF>>{{{1, 7}, {2, 1}}, {{4, 5}, {5, 4}}}));
    EXPECT_TRUE(progress_segments({}, ProgressScale::Belief).empty());
}

TEST(ProgressSeries, WeaknessShareAndTopThreeTechniquesPerRound) {
    const QString C = QStringLiteral("咨询师");
    auto m = [&](const char* technique, const char* weakness) {
        return SessionMessage(C, QStringLiteral("话"), Json{{"technique", technique}, {"weakness", weakness}});
    };
    // The first round has seven messages, six of them with an analysis, and two of those name a
    // weakness: 2 / 6. "共情。" counts as "共情", which makes 2, level with "澄清". "提问" and "总结" have 1
    // each, and the one that appeared first takes the third place.
    const std::vector<Session> rounds = {
        round_with_state(1, st(8, 7), {m("共情", "太快"), m("共情。", ""), m("提问", "封闭"), m("总结", ""), m("澄清", ""),
                                       m("澄清", ""), SessionMessage(C, QStringLiteral("未分析"))}),
        round_with_state(2, st(7, 6), {SessionMessage(C, QStringLiteral("话"), Json{{"raw", ""}, {"suggestion", "分析请求失败: x"}})}),
    };
    const auto points = progress_series(rounds);
    EXPECT_EQ(points[0].analysed, 6);
    EXPECT_EQ(points[0].with_weakness, 2);
    ASSERT_TRUE(points[0].weakness_share);
    EXPECT_DOUBLE_EQ(*points[0].weakness_share, 2.0 / 6.0);
    EXPECT_EQ(points[0].top_techniques,
              (std::vector<TechniqueCount>{{QStringLiteral("共情"), 2}, {QStringLiteral("澄清"), 2}, {QStringLiteral("提问"), 1}}));
    EXPECT_EQ(points[1].analysed, 0);      // a failed analysis is not feedback
    // With nothing analysed there is no share at all, which differs from a share of 0 and avoids
    // dividing by zero.
    EXPECT_FALSE(points[1].weakness_share);
    EXPECT_TRUE(points[1].top_techniques.empty());
}

}  // namespace
}  // namespace tessomir
