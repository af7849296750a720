#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace tessomir::ui {

namespace {

QList<QRect>& screen_override() {
    static QList<QRect> areas;
    return areas;
}

QSize bounded_to(const QSize& size, const QSize& room) {
    return {std::min(size.width(), room.width()), std::min(size.height(), room.height())};
}

// The window's own area may use the available area less the frame, never less than 1 px.
QSize room_in(const QRect& available, const QMargins& frame) {
    const QRect inner = available.marginsRemoved(frame);
    return {std::max(inner.width(), 1), std::max(inner.height(), 1)};
}

// Moves rect (the window's own area) so that it and its frame lie inside available, as far as
// its size allows; the top-left corner wins when the window is larger.
QRect moved_inside(QRect rect, const QRect& available, const QMargins& frame) {
    const QRect inner = available.marginsRemoved(frame);
    if (rect.right() > inner.right()) rect.moveRight(inner.right());
    if (rect.bottom() > inner.bottom()) rect.moveBottom(inner.bottom());
    if (rect.left() < inner.left()) rect.moveLeft(inner.left());
    if (rect.top() < inner.top()) rect.moveTop(inner.top());
    return rect;
}

}  // namespace

WindowFit fit_window(const QRect& available, const QSize& wanted, const QSize& minimum,
                     const QMargins& frame) {
    const QSize room = room_in(available, frame);
    WindowFit fit;
    fit.minimum = bounded_to(minimum, room);
    const QSize start = bounded_to(wanted, room).expandedTo(fit.minimum);
    fit.maximized = start != wanted;
    QRect normal(QPoint(0, 0), start);
    normal.moveCenter(available.marginsRemoved(frame).center());
    fit.normal = moved_inside(normal, available, frame);
    return fit;
}

WindowFit fit_remembered_window(const QRect& stored, bool stored_maximized, const QList<QRect>& screens,
                                const QSize& minimum, const QMargins& frame) {
    if (screens.isEmpty()) {
        return {stored, minimum, stored_maximized};
    }
    const QRect* best = &screens.front();
    long long best_overlap = 0;
    for (const QRect& screen : screens) {
        const QRect overlap = screen.intersected(stored.marginsAdded(frame));
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > best_overlap) {
            best_overlap = area;
            best = &screen;
        }
    }
    WindowFit fit = fit_window(*best, stored.size().expandedTo(minimum), minimum, frame);
    fit.maximized = fit.maximized || stored_maximized;
    fit.normal = moved_inside(QRect(stored.topLeft(), fit.normal.size()), *best, frame);
    return fit;
}

QList<QRect> available_screen_areas() {
    if (!screen_override().isEmpty()) {
        return screen_override();
    }
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        areas << primary->availableGeometry();
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas << screen->availableGeometry();
        }
    }
    return areas;
}

void set_screen_areas_for_testing(const QList<QRect>& areas) { screen_override() = areas; }
bool available_screen_areas_overridden() { return !screen_override().isEmpty(); }

QMargins expected_window_frame() {
    // A title bar and thin borders, as the common window managers draw them; Windows' and
    // GNOME's are close to this.
    return {1, 32, 1, 1};
}

}  // namespace tessomir::ui
