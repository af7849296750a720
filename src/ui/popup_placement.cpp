// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/popup_placement.h"

#include <algorithm>

namespace tessomir::ui {

QPoint place_popup(QPoint pointer, QSize popup, QSize screen) {
    // For a pointer at x 1800, a 200 px pop-up and a 1920 px screen, x becomes 1710.
    const int x = std::min(pointer.x(), screen.width() - popup.width() - POPUP_SCREEN_MARGIN);
    const int y = std::min(pointer.y(), screen.height() - popup.height() - POPUP_SCREEN_MARGIN);
    // Zero is applied last, so an oversized pop-up starts at the origin.
    return {std::max(x, 0), std::max(y, 0)};
}

}  // namespace tessomir::ui
