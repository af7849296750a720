// SPDX-License-Identifier: GPL-3.0-or-later
// The approach box of toolbar row 1: as wide as its longest entry where the row has room, and
// the whole name of the shown approach in its tooltip.
#include "test_main_window_fixture.h"

#include "support/temp_home.h"
#include "ui/tool_tip.h"
#include "ui/toolbar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace tessomir;
using namespace tessomir::ui;
using tessomir::window_test::WindowHarness;

namespace {

TEST(ApproachBox, WidthRule) {
    const struct { int longest, room, width; } cases[] = {
        {80, 500, 110},    // the built-in names: the design's 110 px
        {180, 500, 180},   // a longer name of the user's own: as wide as it
        {400, 250, 250},   // no wider than the row leaves
        {400, 60, 110},    // never narrower than the design
        {180, 0, 180},     // before the row is laid out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(approach_box_width(c.longest, c.room), c.width) << c.longest << " in " << c.room;
    }
}

TEST(ApproachBox, ALongCustomNameWidensTheBoxAndShowsWholeInItsTooltip) {
    const QString name = QStringLiteral("接纳承诺疗法与正念认知整合取向");
    WindowHarness h;
    h.show();
    Toolbar* toolbar = h.window->toolbar();
    h.app->add_custom_therapy(name);
    toolbar->set_therapies(h.app->all_therapies(), QStringLiteral("认知行为"));   // as the window does after adding
    QComboBox* box = toolbar->therapy_menu;
    EXPECT_EQ(h.window->therapy_tooltip()->text(), QStringLiteral("认知行为"));

    toolbar->show_therapy(name);
    QApplication::processEvents();
    EXPECT_EQ(h.window->therapy_tooltip()->text(), name);
    EXPECT_GT(box->width(), 110);
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(name));
    // The row still holds every control.
    QWidget* row = toolbar->findChild<QWidget*>(QStringLiteral("toolbar_row1"));
    EXPECT_LE(row->layout()->sizeHint().width(), row->width());
}

// The boxes' pop-up lists are windows of their own: none is built before somebody opens it,
// and the approach box still follows its entries once they change.
TEST(ApproachBox, NoListIsBuiltBeforeItOpens) {
    WindowHarness h;
    h.show();
    QApplication::processEvents();
    Toolbar* toolbar = h.window->toolbar();
    for (QComboBox* box : toolbar->findChildren<QComboBox*>()) {
        EXPECT_TRUE(box->findChildren<QAbstractItemView*>().isEmpty()) << box->objectName().toStdString();
    }
    toolbar->set_therapies(h.app->all_therapies(), h.app->therapy_approach());   // the same entries
    EXPECT_TRUE(toolbar->therapy_menu->findChildren<QAbstractItemView*>().isEmpty());

    const QString name = QStringLiteral("接纳承诺疗法与正念认知整合取向");
    h.app->add_custom_therapy(name);
    toolbar->set_therapies(h.app->all_therapies(), name);
    QApplication::processEvents();
    EXPECT_GE(toolbar->therapy_menu->width(), toolbar->therapy_menu->fontMetrics().horizontalAdvance(name));
}

TEST(ApproachBox, TheBuiltInNamesKeepTheDesignWidth) {
    WindowHarness h;
    h.show();
    EXPECT_EQ(h.window->toolbar()->therapy_menu->width(), 110);
}

}  // namespace
