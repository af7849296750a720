// SPDX-License-Identifier: GPL-3.0-or-later
// Clicking a transcript card's analysis icon in the real window: the icon turns grey at once
// and the in-progress marker follows it, before the job has come back.
#include "test_main_window_fixture.h"
#include "ui/card_rules.h"
#include "ui/transcript_view.h"

#include <QTextCursor>
#include <gtest/gtest.h>

namespace tessomir::window_test {
namespace {

QColor icon_colour(const ui::TranscriptView& view, int index) {
    const int at = view.icon_position(index);
    QTextCursor cursor(view.document());
    cursor.setPosition(at + 3);  // inside the magnifier
    return cursor.charFormat().foreground().color();
}

TEST(AnalysisIconClick, TheClickedIconIsGreyWithTheMarkerWhileTheJobRuns) {
    WindowHarness h;   // no chat key: the job will ask nothing, so it cannot finish early
    h.show();
    // In the client role the model counsels: its reply carries the icon.
    h.app->add_message(QStringLiteral("assistant"), QStringLiteral("我在听，你慢慢说"));
    ui::TranscriptView& view = *h.window->chat_display();
    ASSERT_GE(view.icon_position(2), 0);
    ASSERT_EQ(icon_colour(view, 2), QColor(ui::cards::ICON_NOT_ANALYSED));

    h.app->on_analysis_click(2);

    EXPECT_EQ(icon_colour(view, 2), QColor(ui::cards::ICON_ANALYSED));
    EXPECT_TRUE(view.plain_text().contains(ui::cards::LOADING_MARK));
    EXPECT_TRUE(h.app->analysis_in_flight(2));
}

}  // namespace
}  // namespace tessomir::window_test

namespace tessomir::window_test {
namespace {

TEST(LoadedRoundAnalyses, ALoadedRoundDrawsItsAnalysisLinesAndABlueIcon) {
    WindowHarness h;
    h.show();
    const Json analysis = Json::parse(R"({"technique": "共情反映", "purpose": "让来访者感到被理解"})");
    Session round(1, QStringLiteral("2026-01-01T00:00:00"),
                  {SessionMessage(QStringLiteral("来访者"), QStringLiteral("我很累")),
                   SessionMessage(QStringLiteral("咨询师"), QStringLiteral("我听到你很疲惫"), analysis,
                                  QStringLiteral("2026-01-01T00:00:05"))},
                  QStringLiteral("摘要"), Json::object());
    h.app->load_session(&round, nullptr);
    ui::TranscriptView& view = *h.window->chat_display();
    ASSERT_GE(view.icon_position(3), 0);
    EXPECT_EQ(icon_colour(view, 3), QColor(ui::cards::ICON_ANALYSED));
    EXPECT_TRUE(view.plain_text().contains(QStringLiteral("共情反映"))) << view.plain_text().toStdString();
}

}  // namespace
}  // namespace tessomir::window_test
