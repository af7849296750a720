// SPDX-License-Identifier: GPL-3.0-or-later
// The window's reading of an icon tag and its colour for the engine's icon state: light blue
// unless analysed or in flight, and for any tag that names no message.
#include "engine/analysis_rules.h"
#include "ui/analysis_icon_colors.h"
#include "ui/card_rules.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

ConversationMessage msg(const char* role, const char* content, Json analysis = Json()) {
    return {QString::fromUtf8(role), QString::fromUtf8(content), analysis, QStringLiteral("2026-01-01T10:00:00.000000")};
}

// The hover path of the window: tag -> message number -> engine state -> colour.
QString colour_of_tag(const QString& tag, const std::vector<ConversationMessage>& messages,
                      const std::set<int>& in_flight) {
    const std::optional<int> n = ui::cards::icon_tag_number(tag);
    return ui::icon_state_color(n ? icon_state(*n, messages, in_flight) : AnalysisIconState::Idle);
}

TEST(AnalysisIconColour, ColourRule) {
    const std::vector<ConversationMessage> messages = {
        msg("system", "p", ""), msg("system_display", "w", ""),
        msg("assistant", "a"),                                         // 2: not analysed
        msg("assistant", "b", Json{{"technique", ""}, {"suggestion", ""}}),  // 3: all empty
        msg("assistant", "c", Json{{"suggestion", "多共情"}}),           // 4: analysed
        msg("assistant", "d"),                                         // 5: in flight
    };
    const std::set<int> in_flight = {5};
    const QString blue = QStringLiteral("#5DADE2");
    const QString grey = QStringLiteral("#95A5A6");
    const struct {
        const char* tag;
        const QString& color;
    } cases[] = {
        {"analysis_2", blue}, {"analysis_3", blue}, {"analysis_4", grey},
        {"analysis_5", grey}, {"analysis_6", blue}, {"analysis_x", blue},
        {"analysis_", blue},  {"my_analysis_4", blue}, {"other_4", grey},
        {"analysis_99999999999999", blue},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colour_of_tag(QString::fromUtf8(c.tag), messages, in_flight), c.color) << c.tag;
    }
}

TEST(AnalysisIconColour, EachStateHasItsColour) {
    EXPECT_EQ(ui::icon_state_color(AnalysisIconState::Idle), QStringLiteral("#5DADE2"));
    EXPECT_EQ(ui::icon_state_color(AnalysisIconState::Pending), QStringLiteral("#95A5A6"));
    EXPECT_EQ(ui::icon_state_color(AnalysisIconState::Analysed), QStringLiteral("#95A5A6"));
}

TEST(AnalysisIconColour, ClickNeedsTheAnalysisPrefix) {
    EXPECT_EQ(ui::cards::clicked_icon_index(QStringLiteral("analysis_12")), 12);
    EXPECT_EQ(ui::cards::clicked_icon_index(QStringLiteral("other_12")), std::nullopt);
    EXPECT_EQ(ui::cards::icon_tag_number(QStringLiteral("other_12")), 12);
    EXPECT_EQ(ui::cards::clicked_icon_index(QStringLiteral("analysis_1_2")), std::nullopt);
    EXPECT_EQ(ui::cards::clicked_icon_index(ui::cards::icon_tag(7)), 7);
}

}  // namespace
}  // namespace tessomir
