// SPDX-License-Identifier: GPL-3.0-or-later
// Icon states, the suggestion card text and the context lines of an analysis.
#include "core/json.h"
#include "engine/analysis_rules.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Checks what the window shows of an analysis and what a later analysis request is told: the icon
// state of a message, the text of the suggestion card and the earlier lines with their speakers.
// msg() builds the messages with one fixed timestamp, and its analysis argument defaults to an
// empty Json, which stands for a message nobody has analysed.
ConversationMessage msg(const char* role, const char* content, Json analysis = Json()) {
    return {QString::fromUtf8(role), QString::fromUtf8(content), analysis, QStringLiteral("2026-01-01T10:00:00.000000")};
}

// Being in flight wins over a stored analysis, so 6 is Pending although it has a suggestion. An
// analysis whose fields are all empty strings counts as none, so 3 is Idle.
TEST(AnalysisIcon, StateRule) {
    const std::vector<ConversationMessage> messages = {
        msg("system", "p", ""), msg("system_display", "w", ""),
        msg("assistant", "a"),                                         // 2: not analysed
        msg("assistant", "b", Json{{"technique", ""}, {"suggestion", ""}}),  // 3: all empty
        msg("assistant", "c", Json{{"suggestion", "多共情"}}),           // 4: analysed
        msg("assistant", "d"),                                         // 5: in flight
        msg("assistant", "e", Json{{"suggestion", "多共情"}}),           // 6: analysed, again in flight
    };
    // 7 is in the set although the seven messages end at index 6: the range has to win over the
    // set, or a stale index would show as Pending.
    const std::set<int> in_flight = {5, 6, 7};
    const struct {
        int index;
        AnalysisIconState state;
    } cases[] = {
        {2, AnalysisIconState::Idle},    {3, AnalysisIconState::Idle},
        {4, AnalysisIconState::Analysed}, {5, AnalysisIconState::Pending},
        {6, AnalysisIconState::Pending},  {7, AnalysisIconState::Idle},   // out of range
        {-1, AnalysisIconState::Idle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icon_state(c.index, messages, in_flight), c.state) << c.index;
    }
}

// The second input also loses the spaces around its text, and the third a prefix repeated at the
// end, so the card carries the prefix exactly once.
TEST(SuggestionCard, PrefixRules) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("多用开放式提问"), QStringLiteral("💡 建议：多用开放式提问")},
        {QStringLiteral("💡 改进建议：  放慢节奏 "), QStringLiteral("💡 建议：放慢节奏")},
        {QStringLiteral("💡 建议：先共情💡 建议："), QStringLiteral("💡 建议：先共情")},
    };
    for (const auto& c : cases) EXPECT_EQ(suggestion_card_text(c.in), c.out);
}

// The index names the message being analysed, which is left out itself. The user's lines carry the
// trainee's role and the assistant's the other one, so swapping the role swaps the labels.
TEST(AnalysisContext, SpeakersFollowTheTraineeRoleAndSystemLinesAreSkipped) {
    const std::vector<ConversationMessage> messages = {
        msg("system", "p", ""), msg("system_display", "w", ""), msg("user", "我最近睡不好"),
        msg("system_display", "错误: x"), msg("assistant", "能多说说吗"), msg("user", "工作压力大"),
    };
    EXPECT_EQ(analysis_context_lines(messages, 5, QStringLiteral("咨询师")),
              (QStringList{QStringLiteral("咨询师: 我最近睡不好"), QStringLiteral("来访者: 能多说说吗")}));
    EXPECT_EQ(analysis_context_lines(messages, 4, QStringLiteral("来访者")),
              (QStringList{QStringLiteral("来访者: 我最近睡不好")}));
}

TEST(AnalysisContext, EveryEarlierLineIsBuiltTheRequestCutsItself) {
    std::vector<ConversationMessage> messages = {msg("system", "p", ""), msg("system_display", "w", "")};
    for (int i = 0; i < 12; ++i) messages.push_back(msg(i % 2 ? "assistant" : "user", "line"));
    messages.push_back(msg("user", "now"));
    // Two system messages and twelve lines come first, so index 14 is "now". Of the twelve, i = 0
    // is the user's and i = 11 the assistant's, which gives the first and last labels.
    const QStringList lines = analysis_context_lines(messages, 14, QStringLiteral("咨询师"));
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), QStringLiteral("咨询师: line"));
    EXPECT_EQ(lines.last(), QStringLiteral("来访者: line"));
}

}  // namespace
}  // namespace tessomir
