// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a context pop-up opens: at the pointer, unless that brings its right or bottom edge
// closer than 10 px to the screen's edge; never left of or above the screen's origin.
#include <QPoint>
#include <QSize>

namespace tessomir::ui {

inline constexpr int POPUP_SCREEN_MARGIN = 10;

QPoint place_popup(QPoint pointer, QSize popup, QSize screen);

}  // namespace tessomir::ui
