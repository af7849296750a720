// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on screens of every common size: the wanted 1400x860 and 1200x760 where they
// fit, clamped and maximised where they do not, and a remembered geometry that comes back on a
// screen that exists.
#include "screen_areas.h"
#include "test_main_window_fixture.h"
#include "ui/ui_settings.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

// The size the window would like, the size it should not go below, and the frame around it. The
// table tests pass these to the fitting functions as plain values and check the resulting
// rectangles; the WindowFitWindow tests then build real main windows over pretended screen areas
// and expect the same sizes.
const QSize kWanted(1400, 860);
const QSize kMinimum(1200, 760);
// Left, top, right, bottom. The frame takes 2 px of a screen's width and 33 px of its height, so a
// 1280x693 area leaves 1278x660 for the window itself.
const QMargins kFrame(1, 32, 1, 1);

QRect available(int w, int h, double scale) { return tessomir::test::available_area(w, h, scale); }

// Grows the window by its frame before comparing. Touching the edge counts as inside: a 1918x1007
// window at (1, 32) grows to exactly 1920x1040 at (0, 0) and passes.
void expect_inside(const QRect& window, const QRect& screen, const QMargins& frame) {
    EXPECT_TRUE(screen.contains(window.marginsAdded(frame))) << "window " << window.x() << ","
        << window.y() << " " << window.width() << "x" << window.height();
}

}  // namespace

// Width and height are clamped separately, and the minimum shrinks with the screen so that it
// cannot force the window past the edge. On 1366x768 the area is 1366x728: the minimum keeps its
// width of 1200 but drops from 760 to 695 in height. Wherever the wanted size has to give way, the
// window is to open maximised.
TEST(WindowFit, TableOfScreens) {
    const struct {
        const char* name;
        QRect available;
        QSize start;
        QSize minimum;
        bool maximized;
    } cases[] = {
        {"1920x1080 at 100 %", available(1920, 1080, 1.0), kWanted, kMinimum, false},
        // 1280x693 device-independent: the minimum's height and the start size do not fit.
        {"1920x1080 at 150 %", available(1920, 1080, 1.5), {1278, 660}, {1200, 660}, true},
        {"1920x1080 at 200 %", available(1920, 1080, 2.0), {958, 487}, {958, 487}, true},
        {"1366x768", available(1366, 768, 1.0), {1364, 695}, {1200, 695}, true},
        {"1200x760", available(1200, 760, 1.0), {1198, 687}, {1198, 687}, true},
        {"3840x2160 at 100 %", available(3840, 2160, 1.0), kWanted, kMinimum, false},
        {"3840x2160 at 150 %", available(3840, 2160, 1.5), kWanted, kMinimum, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fit_window(c.available, kWanted, kMinimum, kFrame);
        EXPECT_EQ(fit.normal.size(), c.start);
        EXPECT_EQ(fit.minimum, c.minimum);
        EXPECT_EQ(fit.maximized, c.maximized);
        expect_inside(fit.normal, c.available, kFrame);
    }
}

TEST(WindowFit, StartsCentredOnTheScreenItOpensOn) {
    const QRect second(1920, 0, 1920, 1040);
    // An empty frame keeps the centres comparable; 32 px at the top against 1 px at the bottom
    // would leave room for doubt about which rectangle is centred. The screen starts at x = 1920,
    // so a result that ignored the screen's origin would fail.
    const WindowFit fit = fit_window(second, kWanted, kMinimum, {});
    EXPECT_EQ(fit.normal.center(), second.center());
}

// A stored position moves only as far as the frame requires: 1920 - 1 - 1400 = 519 from the right,
// 1040 - 1 - 860 = 179 from the bottom, and 32 from the top. A size below the minimum is raised to
// it. One too big for the screen is cut to 1918x1007 and opens maximised, even though it was not
// stored that way.
TEST(WindowFit, RememberedGeometryComesBackOnAScreenThatExists) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040)};
    const struct {
        const char* name;
        QRect stored;
        bool stored_maximized;
        QRect expected;
        bool maximized;
    } cases[] = {
        {"where it was", QRect(100, 80, 1500, 900), false, QRect(100, 80, 1500, 900), false},
        {"maximised stays so", QRect(100, 80, 1500, 900), true, QRect(100, 80, 1500, 900), true},
        {"on a removed right monitor", QRect(2500, 100, 1400, 860), false, QRect(519, 100, 1400, 860), false},
        {"above the screen", QRect(300, -2000, 1400, 860), false, QRect(300, 32, 1400, 860), false},
        {"hanging off the bottom", QRect(300, 600, 1400, 860), false, QRect(300, 179, 1400, 860), false},
        {"smaller than the minimum", QRect(10, 40, 300, 200), false, QRect(10, 40, 1200, 760), false},
        {"from a bigger monitor", QRect(0, 32, 3000, 1900), false, QRect(1, 32, 1918, 1007), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFit fit = fit_remembered_window(c.stored, c.stored_maximized, screens, kMinimum, kFrame);
        EXPECT_EQ(fit.normal, c.expected);
        EXPECT_EQ(fit.maximized, c.maximized);
        EXPECT_EQ(fit.minimum, kMinimum);
        expect_inside(fit.normal, screens.front(), kFrame);
    }
}

TEST(WindowFit, RememberedGeometryPicksTheScreenItMostlyLiesOn) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1366, 728)};
    // The stored rectangle spans x 2000 to 3199, wholly within the second screen, so that screen's
    // height of 728 sets the limit: 728 - 33 = 695.
    const WindowFit fit = fit_remembered_window(QRect(2000, 50, 1200, 600), false, screens, kMinimum, kFrame);
    // On the small second screen: the 760 px minimum does not fit its height.
    EXPECT_EQ(fit.minimum, QSize(1200, 695));
    expect_inside(fit.normal, screens.at(1), kFrame);
}

// ---------------------------------------------------------------- the window itself

namespace {

// Pretends the given areas are the screens for as long as it lives. Declare it before the window:
// the size is settled during construction, and reverse destruction order then removes the window
// before the areas are reset.
struct ScreenScope {
    explicit ScreenScope(const QList<QRect>& areas) { set_screen_areas_for_testing(areas); }
    ~ScreenScope() { set_screen_areas_for_testing({}); }
};

}  // namespace

TEST(WindowFitWindow, OpensAtTheWantedSizeWhereItFits) {
    ScreenScope screens({QRect(0, 0, 1920, 1040)});
    WindowHarness h;
    EXPECT_EQ(h.window->size(), kWanted);
    EXPECT_EQ(h.window->minimumSize(), kMinimum);
    h.show();
    EXPECT_FALSE(h.window->isMaximized());
}

TEST(WindowFitWindow, OpensMaximisedAndWithinTheScreenWhereItDoesNotFit) {
    // 1920x1080 at 150 %: 1280x693 device-independent pixels.
    ScreenScope screens({QRect(0, 0, 1280, 693)});
    WindowHarness h;
    EXPECT_EQ(h.window->minimumSize(), QSize(1200, 660));
    // 33 is the frame's top and bottom together. This is checked before show(), since the size to
    // return to from the maximised state must fit as well.
    EXPECT_LE(h.window->height() + 33, 693);
    h.show();
    EXPECT_TRUE(h.window->isMaximized());
}

TEST(WindowFitWindow, ClosedAndOpenedAgainKeepsGeometryAndMaximisedState) {
    ScreenScope screens({QRect(0, 0, 1920, 1040)});
    WindowHarness h;  // its home holds the UI settings file for the windows below as well
    h.show();
    h.window->setGeometry(QRect(120, 90, 1500, 900));
    QApplication::processEvents();
    // Read back after the events have run, so the later comparisons use the geometry the window
    // really had when it closed rather than the one requested.
    const QRect closed_at = h.window->geometry();
    h.window->close();

    auto again = std::make_unique<MainWindow>(h.scheduler, &h.boxes);
    // Compared before show(): the constructor itself restores the geometry.
    EXPECT_EQ(again->geometry(), closed_at);
    again->show();
    EXPECT_FALSE(again->isMaximized());
    again->showMaximized();
    QApplication::processEvents();
    again->close();

    auto third = std::make_unique<MainWindow>(h.scheduler, &h.boxes);
    third->show();
    EXPECT_TRUE(third->isMaximized());
    // Closing while maximised must store the normal geometry beside the flag, not the maximised
    // rectangle in its place. Leaving the maximised state shows which of the two was kept.
    third->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(third->geometry(), closed_at);
}

TEST(WindowFitWindow, GeometryStoredOnARemovedMonitorComesBackOnScreen) {
    ScreenScope screens({QRect(0, 0, 1920, 1040)});
    WindowHarness h;
    // Stored after the harness exists, because its home holds the settings file, and before the
    // second window, which reads it while being built.
    store_window_geometry(QRect(3000, 100, 1400, 860), false);  // a right-hand monitor, gone now
    auto window = std::make_unique<MainWindow>(h.scheduler, &h.boxes);
    expect_inside(window->geometry(), QRect(0, 0, 1920, 1040), expected_window_frame());
    EXPECT_EQ(window->size(), kWanted);
    // Only x has to change. At y = 100 the window and its frame end at 961, well above 1040, so
    // the stored height on the screen stays.
    EXPECT_EQ(window->y(), 100);
}
