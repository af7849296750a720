// SPDX-License-Identifier: GPL-3.0-or-later
// Where the context pop-up opens for a pointer position, pop-up size and screen size.
#include "ui/popup_placement.h"

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

TEST(PopupPlacement, ClampsTenPixelsInsideTheScreenAndNeverBelowZero) {
    struct Case {
        QPoint pointer;
        QSize popup;
        QSize screen;
        QPoint expected;
    };
    const Case cases[] = {
        {{100, 200}, {158, 210}, {1920, 1080}, {100, 200}},      // room enough: at the pointer
        {{1900, 1070}, {158, 210}, {1920, 1080}, {1752, 860}},   // bottom-right corner: 10 px inside
        {{1752, 860}, {158, 210}, {1920, 1080}, {1752, 860}},    // exactly at the limit
        {{1753, 100}, {158, 210}, {1920, 1080}, {1752, 100}},    // one past on the right only
        {{500, 300}, {2000, 210}, {1920, 1080}, {0, 300}},       // wider than the screen
        {{500, 300}, {158, 1200}, {1920, 1080}, {500, 0}},       // taller than the screen
        {{0, 0}, {158, 210}, {1920, 1080}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_popup(c.pointer, c.popup, c.screen), c.expected)
            << c.pointer.x() << "," << c.pointer.y() << " popup " << c.popup.width() << "x" << c.popup.height();
    }
}

}  // namespace
}  // namespace tessomir::ui
