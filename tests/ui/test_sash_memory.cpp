// SPDX-License-Identifier: GPL-3.0-or-later
// Sash memory: the restore clamps as a table, and the window's release/restore binding.
#include "test_main_window_fixture.h"
#include "core/json.h"
#include "ui/sash_memory.h"
#include "ui/status_bar.h"

#include <QDir>
#include <QFile>
#include <QSplitterHandle>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

// Checks how remembered sash positions come back and how new ones are stored. The table feeds
// parsed JSON straight to sash_restore_step and compares the action and position it returns. The
// restore tests put sashes into the settings text, show the window and advance the harness
// scheduler by hand to the 400 ms mark, comparing positions before and after. The release tests go
// the other way: they send a mouse release to a splitter handle and read pane_sashes back from the
// settings bytes.
TEST(SashRestoreStep, ClampsOnlyFromAbove) {
    // Place rows agree with min(stored, max(extent - reserve, floor)): 5000 at extent 250 gives
    // 250 - 200 = 50, raised to 100. The floor lifts only the cap, which is why a stored 40 comes
    // back as 40. Fractions are cut toward zero, so -5.5 gives -5 and not -6.
    struct Case {
        const char* stored;
        int extent;
        int reserve;
        int floor;
        SashAction action;
        int position;
    } cases[] = {
        {R"({"main": 5000})", 1380, 200, 100, SashAction::Place, 1180},   // beyond width - 200
        {R"({"main": 900})", 1380, 200, 100, SashAction::Place, 900},
        {R"({"main": 5000})", 250, 200, 100, SashAction::Place, 100},     // narrow: at least 100
        {R"({"main": 40})", 1380, 200, 100, SashAction::Place, 40},       // small values stay
        {R"({"main": 700.9})", 1380, 200, 100, SashAction::Place, 700},   // fraction cut
        {R"({"main": -5.5})", 1380, 200, 100, SashAction::Place, -5},
        {R"({"chat": 600})", 500, 120, 80, SashAction::Place, 380},
        {R"({"chat": 600})", 150, 120, 80, SashAction::Place, 80},
        {R"({"main": 0})", 1380, 200, 100, SashAction::Skip, 0},
        {R"({"main": null})", 1380, 200, 100, SashAction::Skip, 0},
        {R"({})", 1380, 200, 100, SashAction::Skip, 0},
        {R"({"main": "wide"})", 1380, 200, 100, SashAction::Stop, 0},
        {R"({"main": [300]})", 1380, 200, 100, SashAction::Stop, 0},
    };
    for (const Case& c : cases) {
        const Json stored = Json::parse(c.stored);
        // The empty object has neither key and falls to "main", which makes it the missing-key
        // case.
        const char* key = stored.contains("chat") ? "chat" : "main";
        const SashStep step = sash_restore_step(stored, key, c.extent, c.reserve, c.floor);
        EXPECT_EQ(step.action, c.action) << c.stored;
        // The 0 in the Skip and Stop rows only fills the column and is not compared.
        if (c.action == SashAction::Place) {
            EXPECT_EQ(step.position, c.position) << c.stored << " extent " << c.extent;
        }
    }
}

namespace {

// `sashes` is pasted in as it is, so it must be a complete JSON value; the last brace closes the
// outer object.
QByteArray settings_with_sashes(const char* sashes) {
    return QByteArray(R"({"deepseek_key": "", "baidu_app_id": "", "baidu_api_key": "", )"
                      R"("baidu_secret_key": "", "font_preset": "中", "pane_sashes": )") +
           sashes + "}";
}

Json stored_sashes(const WindowHarness& h) {
    return Json::parse(h.settings_bytes().toStdString()).at("pane_sashes");
}

// No press comes first, so nothing is dragged and the sash stays where the test put it.
void release_on(QWidget* widget) {
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

}  // namespace

TEST(SashMemoryWindow, RestoreAfter400msClampsAndLeavesZeroAlone) {
    WindowHarness h(settings_with_sashes(R"({"main": 99999, "chat": 0, "supervisor": 150})"));
    h.show();
    const int chat_before = h.window->chat_paned()->first_sash_position();
    const int main_before = h.window->paned()->first_sash_position();
    // 399 + 1 pins the delay from both sides: nothing moves at 399 ms, the restore happens at 400
    // ms.
    h.scheduler.advance(399);
    EXPECT_EQ(h.window->paned()->first_sash_position(), main_before);
    h.scheduler.advance(1);
    // 99999 lies beyond the cap, so the expected value follows the live width instead of a fixed
    // number.
    EXPECT_EQ(h.window->paned()->first_sash_position(), h.window->paned()->width() - 200);
    EXPECT_EQ(h.window->chat_paned()->first_sash_position(), chat_before);
    EXPECT_EQ(h.window->supervisor_paned()->first_sash_position(), 150);
}

TEST(SashMemoryWindow, NonNumberStopsTheLaterSteps) {
    WindowHarness h(settings_with_sashes(R"({"main": "x", "chat": 200, "supervisor": 150})"));
    h.show();
    const int chat_before = h.window->chat_paned()->first_sash_position();
    const int supervisor_before = h.window->supervisor_paned()->first_sash_position();
    // The string under "main" gives Stop, which ends the whole sequence, so the valid 200 and 150
    // are not applied. A skipped value, like the 0 in the test above, lets the later sashes
    // through.
    h.scheduler.advance(400);
    EXPECT_EQ(h.window->chat_paned()->first_sash_position(), chat_before);
    EXPECT_EQ(h.window->supervisor_paned()->first_sash_position(), supervisor_before);
}

TEST(SashMemoryWindow, SupervisorNotRestoredWhenSuggestionAreaWasSwitchedOff) {
    WindowHarness h(settings_with_sashes(R"({"chat": 200, "supervisor": 150})"));
    h.show();
    h.window->suggestion_toggle()->click();
    h.scheduler.advance(400);
    // Proves that the restore did run, so the missing 150 below is due to the hidden pane.
    EXPECT_EQ(h.window->chat_paned()->first_sash_position(), 200);
    h.window->suggestion_toggle()->click();
    QApplication::processEvents();
    EXPECT_NE(h.window->supervisor_paned()->first_sash_position(), 150);
}

TEST(SashMemoryWindow, ReleaseStoresTheSashAndWritesTheSettings) {
    WindowHarness h;
    h.show();
    // Lets the restore moment pass first, so that it cannot interfere with the positions placed
    // below.
    h.scheduler.advance(400);
    h.window->paned()->place_first_sash(900);
    release_on(h.window->paned()->handle(1));
    h.window->chat_paned()->place_first_sash(333);
    release_on(h.window->chat_paned()->handle(1));
    const Json sashes = stored_sashes(h);
    EXPECT_EQ(sashes.at("main"), 900);
    EXPECT_EQ(sashes.at("chat"), 333);
    EXPECT_FALSE(sashes.contains("supervisor"));
}

TEST(SashMemoryWindow, AFailedSettingsWriteIsFlashedInTheStatusBar) {
    WindowHarness h;
    h.show();
    h.scheduler.advance(400);
    const QString path = h.home.file(QStringLiteral("counseling_config.json"));
    // The file must go before mkpath can make a directory of the same name. The child folder keeps
    // that directory non-empty, so neither opening the path for writing nor renaming a file over
    // it can succeed.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/occupied")));
    h.window->paned()->place_first_sash(900);
    release_on(h.window->paned()->handle(1));
    EXPECT_TRUE(h.window->status_bar()->hint_text().startsWith(QStringLiteral("保存设置失败: ")))
        << h.window->status_bar()->hint_text().toStdString();
    EXPECT_EQ(h.window->app()->config().pane_sashes.at("main"), 900);   // memory keeps it
}

TEST(SashMemoryWindow, ReleaseOnSupervisorPanedWhileHiddenStoresNothing) {
    WindowHarness h;
    h.show();
    h.window->suggestion_toggle()->click();  // off: the upper pane leaves
    QApplication::processEvents();
    release_on(h.window->supervisor_paned());
    release_on(h.window->supervisor_paned()->handle(1));
    const QByteArray bytes = h.settings_bytes();
    // Nothing may have been written so far, and empty text cannot be parsed as JSON.
    if (!bytes.isEmpty()) {
        EXPECT_FALSE(stored_sashes(h).contains("supervisor"));
    }
    // Shown again, the same release stores it.
    h.window->suggestion_toggle()->click();
    QApplication::processEvents();
    release_on(h.window->supervisor_paned()->handle(1));
    EXPECT_TRUE(stored_sashes(h).contains("supervisor"));
}

TEST(SashMemoryWindow, SuggestionSwitchOffAndOnTwiceLeavesOneUpperPane) {
    WindowHarness h;
    h.show();
    // No events are processed between the four clicks, so whatever the switches leave to the event
    // loop comes together at the end. The pane must still be in the splitter once, at index 0.
    for (int i = 0; i < 2; ++i) {
        h.window->suggestion_toggle()->click();
        h.window->suggestion_toggle()->click();
    }
    QApplication::processEvents();
    PanedWindow* paned = h.window->supervisor_paned();
    EXPECT_EQ(paned->count(), 2);
    EXPECT_EQ(paned->shown_pane_count(), 2);
    EXPECT_EQ(paned->widget(0), h.window->suggestion_frame());
    EXPECT_GT(paned->first_sash_position(), 0);
    EXPECT_TRUE(h.window->show_suggestion());
}
