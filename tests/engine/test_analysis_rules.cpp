// Icon tags and colours, the suggestion card text and the context lines of an analysis.
#include "core/json.h"
#include "engine/analysis_rules.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

ConversationMessage msg(const char* role, const char* content, Json analysis = Json()) {
    return {QString::fromUtf8(role), QString::fromUtf8(content), analysis, QStringLiteral("2026-01-01T10:00:00.000000")};
}

TEST(AnalysisIcon, ColourRule) {
    const std::vector<ConversationMessage> messages = {
        msg("system", "p", ""), msg("system_display", "w", ""),
        msg("assistant", "a"),                                         // 2: not analysed
        msg("assistant", "b", Json{{"technique", ""}, {"suggestion", ""}}),  // 3: all empty
        msg("assistant", "c", Json{{"suggestion", "多共情"}}),           // 4: analysed
        msg("assistant", "d"),                                         // 5: in flight
    };
    const std::set<int> in_flight = {5};
    const struct {
        const char* tag;
        const QString& color;
    } cases[] = {
        {"analysis_2", ICON_BLUE}, {"analysis_3", ICON_BLUE}, {"analysis_4", ICON_GREY},
        {"analysis_5", ICON_GREY}, {"analysis_6", ICON_BLUE}, {"analysis_x", ICON_BLUE},
        {"analysis_", ICON_BLUE},  {"my_analysis_4", ICON_BLUE}, {"other_4", ICON_GREY},
        {"analysis_99999999999999", ICON_BLUE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(icon_color(QString::fromUtf8(c.tag), messages, in_flight), c.color) << c.tag;
    }
}

TEST(AnalysisIcon, ClickNeedsTheAnalysisPrefix) {
    EXPECT_EQ(analysis_tag_index(QStringLiteral("analysis_12"), true), 12);
    EXPECT_EQ(analysis_tag_index(QStringLiteral("other_12"), true), std::nullopt);
    EXPECT_EQ(analysis_tag_index(QStringLiteral("other_12"), false), 12);
    EXPECT_EQ(analysis_tag_index(QStringLiteral("analysis_1_2"), true), std::nullopt);
    EXPECT_EQ(analysis_tag_index(analysis_tag(7), true), 7);
}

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
    const QStringList lines = analysis_context_lines(messages, 14, QStringLiteral("咨询师"));
    EXPECT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), QStringLiteral("咨询师: line"));
    EXPECT_EQ(lines.last(), QStringLiteral("来访者: line"));
}

}  // namespace
}  // namespace tessomir
