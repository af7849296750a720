// SPDX-License-Identifier: GPL-3.0-or-later
// Every top-level window opens inside the available area of its screen, at 100, 150 and 200 %
// on a 1920x1080 screen and on a 1366x768 one, with every button inside the window and its
// content at least the size its layout needs (what does not fit scrolls).
#include "screen_areas.h"
#include "test_dialog_support.h"
#include "test_main_window_fixture.h"

#include "core/app_config.h"
#include "core/constants.h"
#include "core/stores.h"
#include "support/temp_home.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/profile_editor_dialog.h"
#include "ui/dialogs/progress_chart_window.h"
#include "ui/dialogs/save_progress_dialog.h"
#include "ui/dialogs/session_history_dialog.h"
#include "ui/window_fit.h"

#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tessomir {
namespace {

using ui::fit_dialog;

// The same frame as the main window's tests assume: 2 px of width and 33 px of height are lost to
// it. DialogFit checks the fitting arithmetic on plain rectangles, and WindowStartSizes then
// builds the real windows on each screen in kScreens and measures what they show.
const QMargins kFrame(1, 32, 1, 1);

QRect available(int w, int h, double scale) { return test::available_area(w, h, scale); }

// Areas are in device-independent pixels with the task bar already taken off, so a higher scale
// means a smaller area: 1920x1080 at 200 % leaves 960x520.
const struct Screen {
    const char* name;
    QRect area;
} kScreens[] = {
    {"1920x1080 at 100 %", available(1920, 1080, 1.0)},
    {"1920x1080 at 150 %", available(1920, 1080, 1.5)},
    {"1920x1080 at 200 %", available(1920, 1080, 2.0)},
    {"1366x768 at 100 %", available(1366, 768, 1.0)},
};

// A dialog is cut to the room inside the frame but, unlike the main window, is not maximised. At
// 200 % that room is 487 px high: the manager's minimum of 480 still fits and stays, while the
// history's 500 comes down to 487. A minimum of {0, 0} sets no lower bound. The owner reaches
// beyond the smaller screens, so centring over it alone would not keep the dialog inside.
TEST(DialogFit, TableOfScreens) {
    const QRect owner(100, 50, 1400, 860);
    const struct {
        const char* name;
        QRect available;
        QSize wanted, minimum, start, start_minimum;
    } cases[] = {
        {"manager at 100 %", available(1920, 1080, 1.0), {680, 560}, {600, 480}, {680, 560}, {600, 480}},
        {"manager at 200 %", available(1920, 1080, 2.0), {680, 560}, {600, 480}, {680, 487}, {600, 480}},
        {"chart at 150 %", available(1920, 1080, 1.5), {860, 700}, {0, 0}, {860, 660}, {0, 0}},
        {"chart at 200 %", available(1920, 1080, 2.0), {860, 700}, {0, 0}, {860, 487}, {0, 0}},
        {"chart on 1366x768", available(1366, 768, 1.0), {860, 700}, {0, 0}, {860, 695}, {0, 0}},
        {"history at 200 %", available(1920, 1080, 2.0), {820, 580}, {700, 500}, {820, 487}, {700, 487}},
        {"wider than the screen", QRect(0, 0, 600, 400), {820, 580}, {700, 500}, {598, 367}, {598, 367}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::WindowFit fit = fit_dialog(c.available, owner, c.wanted, c.minimum, kFrame);
        EXPECT_EQ(fit.normal.size(), c.start);
        EXPECT_EQ(fit.minimum, c.start_minimum);
        EXPECT_FALSE(fit.maximized);
        EXPECT_TRUE(c.available.contains(fit.normal.marginsAdded(kFrame)));
    }
}

TEST(DialogFit, OpensCentredOverItsOwnerWhereTheScreenAllows) {
    const QRect screen(0, 0, 1920, 1040);
    // The dialog lands at x = 400 + (1000 - 680) / 2 = 560 and y = 200 + (700 - 560) / 2 = 270,
    // far enough from the edges that nothing has to move it.
    const ui::WindowFit centred = fit_dialog(screen, QRect(400, 200, 1000, 700), {680, 560}, {}, kFrame);
    EXPECT_EQ(centred.normal.center(), QRect(400, 200, 1000, 700).center());
    // An owner near the edge: the dialog moves in rather than hang off the screen.
    const ui::WindowFit moved = fit_dialog(screen, QRect(1700, 900, 400, 300), {680, 560}, {}, kFrame);
    // Centred over this owner, the dialog would start near x = 1560 and end near 2240, past the
    // screen's 1920, and would run off the bottom too.
    EXPECT_TRUE(screen.contains(moved.normal.marginsAdded(kFrame)));
}

// The windows the program opens, each built as the program builds it.
struct Windows {
    // One client and one round are enough to give the dialogs content, and the client must be
    // there before all() is used, because several factories take repo.at(0).
    Windows()
        : repo(home.file(QStringLiteral("clients.json"))),
          config(home.file(QStringLiteral("counseling_config.json")), home.key_file()) {
        repo.add(std::make_shared<ClientProfile>(test::profile_named(QStringLiteral("甲"), 4)));
        rounds.push_back(std::make_shared<Session>(test::round_with(1, QStringLiteral("2025-03-01T09:00:00"),
                                                                      {{QStringLiteral("来访者"), QStringLiteral("你好")}})));
    }
    // Must stay the first member: repo and config are built from its paths, and members are
    // initialised in the order they are declared. It is also destroyed last, after the stores that
    // use its files.
    test::TempHome home;
    ClientRepository repo;
    AppConfig config;
    test::ScriptedBoxes boxes;
    ui::SessionList rounds;

    // Returns factories rather than windows, so that each window is built when its turn comes,
    // under the screen area set at that moment. The lambdas capture this and hand out references
    // to repo, config and boxes, so this object must outlive both the factories and the windows
    // they make. With a null parent, the caller's unique_ptr is the sole owner.
    std::vector<std::pair<const char*, std::function<std::unique_ptr<QWidget>()>>> all() {
        return {
            {"client manager", [this] { return std::make_unique<ui::ClientManagerDialog>(nullptr, repo, config, ui::ClientManagerHooks{}, boxes); }},
            {"client history", [this] { return std::make_unique<ui::ClientHistoryDialog>(nullptr, repo, repo.at(0), [] {}, [](auto) {}, boxes); }},
            {"我的咨询记录", [this] { return std::make_unique<ui::SessionHistoryDialog>(nullptr, QStringLiteral("我的咨询记录"), [this] { return rounds; }, [](int) {}, [](auto) {}, boxes); }},
            {"growth chart", [this] { return std::make_unique<ui::ProgressChartWindow>(nullptr, *repo.at(0), [](int) {}, boxes); }},
            {"profile editor", [this] { return std::make_unique<ui::ProfileEditorDialog>(nullptr, repo, repo.at(0), 0, [] {}); }},
            {"API settings", [this] { return std::make_unique<ui::ApiSettingsDialog>(nullptr, config, [] {}, boxes); }},
            {"about", [] { return std::make_unique<ui::AboutDialog>(nullptr, QStringLiteral(QT_TESTCASE_SOURCEDIR "/../images/logo.png")); }},
            {"save progress", [] { return std::make_unique<ui::SaveProgressDialog>(nullptr, QStringLiteral("保存中")); }},
        };
    }
};

void expect_fits(QWidget* window, const QRect& area) {
    window->show();
    // A failed ASSERT leaves this function only; the caller goes on to the next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(window->geometry())) << "window " << window->x() << "," << window->y() << " "
                                                     << window->width() << "x" << window->height();
    // A window can be inside the screen and still be too small for its content. The layout's own
    // minimum reveals that; windows without a layout skip this check.
    if (window->layout()) {
        const QSize needs = window->layout()->minimumSize();
        EXPECT_GE(window->width(), needs.width()) << "content squeezed";
        EXPECT_GE(window->height(), needs.height()) << "content squeezed: needs " << needs.height();
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // Asks whether the button would show once the window does, which leaves out buttons hidden
        // on purpose or sitting in a hidden parent.
        if (!button->isVisibleTo(window)) continue;
        // Buttons may be nested several widgets deep, so their position is translated to window
        // coordinates before it is compared with the window's rectangle.
        const QRect at(button->mapTo(window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(at)) << "button " << button->text().toStdString() << " out of reach";
    }
}

TEST(WindowStartSizes, EveryWindowOpensInsideTheScreen) {
    for (const Screen& screen : kScreens) {
        // Has to come before any window is built, since the sizes are fitted to these areas.
        ui::set_screen_areas_for_testing({screen.area});
        Windows windows;
        for (auto& [name, make] : windows.all()) {
            SCOPED_TRACE(std::string(screen.name) + ": " + name);
            // Destroyed at the end of each pass, so one window is open at a time and none outlives
            // the stores it refers to.
            std::unique_ptr<QWidget> window = make();
            expect_fits(window.get(), screen.area);
        }
        {
            SCOPED_TRACE(std::string(screen.name) + ": main window");
            window_test::WindowHarness h;
            h.show();
            // A maximised window gets its size from the window system's real screen, not from the
            // area set here, so comparing the two would say nothing. That leaves the 100 % screen
            // of 1920x1080, where 1400x860 fits.
            if (!h.window->isMaximized()) expect_fits(h.window.get(), screen.area);
        }
        ui::set_screen_areas_for_testing({});
    }
}

}  // namespace
}  // namespace tessomir
