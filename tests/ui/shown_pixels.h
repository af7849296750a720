// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window shows of a widget, taken from the window's backing store, against a paint of
// the same from nothing: the test of a widget that paints only what changed.
#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

namespace tessomir::test {

// The first pixel where the window's image of `widget` differs from `fresh()` (an image of the
// widget's size, painted after the window's image was read); "" when none does.
inline std::string shown_differs_from(QWidget& widget, const std::function<QImage()>& fresh) {
    QBackingStore* store = widget.window()->backingStore();
    if (store == nullptr || store->paintDevice()->devType() != QInternal::Image) return "no image";
    const QRect where(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
    const QImage shown = static_cast<QImage*>(store->paintDevice())
                             ->copy(where).convertToFormat(QImage::Format_RGB32);
    const QImage painted = fresh().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != painted.size()) return "size";
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != painted.pixel(x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

}  // namespace tessomir::test
