// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screens the window tests open on, as Qt reports them: device size w x h at a scale, less
// a 40 device-pixel task bar at the bottom, in device-independent pixels.
#include <QRect>

namespace tessomir::test {

inline QRect available_area(int w, int h, double scale) {
    return QRect(0, 0, int(w / scale), int((h - 40) / scale));
}

}  // namespace tessomir::test
