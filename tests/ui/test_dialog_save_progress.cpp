// SPDX-License-Identifier: GPL-3.0-or-later
// The save-progress dialog: its placement over the window, size, texts and bar.
#include "ui/dialogs/save_progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

TEST(SaveProgress, CentredOverTheWindowNeverAboveOrLeftOfTheScreen) {
    struct Case {
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 50, 1000, 700}, {425, 340}},
        {{0, 0, 351, 121}, {0, 0}},        // floor division of the odd remainder
        {{-400, -300, 500, 400}, {0, 0}},  // a window partly off the screen
        {{0, 0, 200, 100}, {0, 0}},        // smaller than the dialog
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centred_over(c.window, QSize(350, 120)), c.expected);
    }
}

TEST(SaveProgress, FixedSizeRunningBarAndChangeableLabel) {
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    SaveProgressDialog d(&window, QStringLiteral("保存咨询记录"));
    d.open_now();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("保存咨询记录"));
    EXPECT_EQ(d.size(), QSize(350, 120));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.label()->text(), QStringLiteral("正在保存咨询记录..."));
    EXPECT_EQ(d.bar()->minimum(), 0);
    EXPECT_EQ(d.bar()->maximum(), 0);   // indeterminate
    EXPECT_EQ(d.bar()->width(), 280);
    d.set_label(QStringLiteral("✓ 保存完成！"));
    EXPECT_EQ(d.label()->text(), QStringLiteral("✓ 保存完成！"));
    d.stop();
    EXPECT_NE(d.bar()->maximum(), 0);
    d.close();
    EXPECT_FALSE(d.isVisible());
}

}  // namespace
}  // namespace tessomir::ui
