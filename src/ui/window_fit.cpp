// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tessomir::ui {

namespace {

// Works out window sizes and positions that stay inside a screen's available area, and applies
// them to widgets. fit_window clamps the sizes; fit_remembered_window and fit_dialog keep its
// sizes but choose their own position. fit_to_screen and refit_on_screen gather the areas, owner
// and frame from Qt, then resize and move the widget. Rectangles describe a window's own area, so
// the frame is taken off before sizes are compared and again before move(), which places the
// frame's corner. The list held here replaces the real screens for as long as it is not empty.
QList<QRect>& screen_override() {
    static QList<QRect> areas;
    return areas;
}

QSize bounded_to(const QSize& size, const QSize& room) {
    return {std::min(size.width(), room.width()), std::min(size.height(), room.height())};
}

// The window's own area may use the available area less the frame, never less than 1 px.
QSize room_in(const QRect& available, const QMargins& frame) {
    // A frame larger than the area gives inner a negative width or height, hence the floor below.
    const QRect inner = available.marginsRemoved(frame);
    return {std::max(inner.width(), 1), std::max(inner.height(), 1)};
}

// Moves rect (the window's own area) so that it and its frame lie inside available, as far as
// its size allows; the top-left corner wins when the window is larger.
QRect moved_inside(QRect rect, const QRect& available, const QMargins& frame) {
    const QRect inner = available.marginsRemoved(frame);
    // Right and bottom are corrected first, so that left and top, corrected last, win when the
    // window is larger than inner.
    if (rect.right() > inner.right()) rect.moveRight(inner.right());
    if (rect.bottom() > inner.bottom()) rect.moveBottom(inner.bottom());
    if (rect.left() < inner.left()) rect.moveLeft(inner.left());
    if (rect.top() < inner.top()) rect.moveTop(inner.top());
    return rect;
}

// The area that holds the point, else the first one (areas not empty).
const QRect& area_holding(const QList<QRect>& areas, const QPoint& point, bool point_known) {
    for (const QRect& area : areas) {
        if (point_known && area.contains(point)) {
            return area;
        }
    }
    // front() needs a non-empty list, so callers check for that first. The result refers into the
    // list, which must outlive it.
    return areas.front();
}

}  // namespace

WindowFit fit_window(const QRect& available, const QSize& wanted, const QSize& minimum,
                     const QMargins& frame) {
    const QSize room = room_in(available, frame);
    WindowFit fit;
    fit.minimum = bounded_to(minimum, room);
    // With 1280x720 available and margins 1, 32, 1, 1 the room is 1278x687: a wanted 1400x900
    // becomes 1278x687 and sets maximized, while 1000x600 is kept.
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
        // The frame counts towards the overlap, so a title bar alone on a screen is enough to
        // choose it.
        const QRect overlap = screen.intersected(stored.marginsAdded(frame));
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        // Strictly greater: on a tie the earlier screen stays chosen, and with no overlap the
        // first one does.
        if (area > best_overlap) {
            best_overlap = area;
            best = &screen;
        }
    }
    // fit_window reports maximized for any size other than the wanted one. Raising the stored size
    // to the minimum beforehand keeps a small stored size from counting as one that did not fit.
    WindowFit fit = fit_window(*best, stored.size().expandedTo(minimum), minimum, frame);
    fit.maximized = fit.maximized || stored_maximized;
    fit.normal = moved_inside(QRect(stored.topLeft(), fit.normal.size()), *best, frame);
    return fit;
}

WindowFit fit_dialog(const QRect& available, const QRect& owner, const QSize& wanted, const QSize& minimum,
                     const QMargins& frame) {
    WindowFit fit = fit_window(available, wanted, minimum, frame);
    fit.maximized = false;
    // Without a valid owner the position from fit_window, centred on the screen, stands.
    if (owner.isValid()) {
        QRect placed(QPoint(0, 0), fit.normal.size());
        placed.moveCenter(owner.center());
        fit.normal = moved_inside(placed, available, frame);
    }
    return fit;
}

void fit_to_screen(QWidget* window, const QSize& wanted, const QSize& minimum) {
    const QList<QRect> areas = available_screen_areas();
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect owner_area = owner && owner->isVisible() ? owner->geometry() : QRect();
    // What the layout needs comes first: a smaller minimum would squeeze the content.
    QSize asked = minimum.expandedTo(QSize(0, 0));
    // The default minimum is an invalid QSize of -1x-1, which the line above has turned into 0x0.
    if (window->layout()) {
        asked = asked.expandedTo(window->layout()->minimumSize());
    }
    if (areas.isEmpty()) {
        window->setMinimumSize(asked);
        window->resize(wanted);
        return;
    }
    const QRect& screen = area_holding(areas, owner_area.center(), owner_area.isValid());
    const WindowFit fit = fit_dialog(screen, owner_area, wanted, asked, expected_window_frame());
    // The minimum goes first because resize() is held to the minimum in force, and an older,
    // larger one would override the fitted size.
    window->setMinimumSize(fit.minimum);
    window->resize(fit.normal.size());
    window->move(fit.normal.topLeft() - QPoint(expected_window_frame().left(), expected_window_frame().top()));
}

void refit_on_screen(QWidget* window, const QSize& wanted) {
    if (!window->isVisible()) {
        fit_to_screen(window, wanted);
        return;
    }
    const QList<QRect> areas = available_screen_areas();
    if (areas.isEmpty()) {
        window->resize(wanted);
        return;
    }
    const QRect& screen = area_holding(areas, window->geometry().center(), true);
    // The frame is measured once the window manager has drawn one: a geometry top of 132 and a
    // frame top of 100 give a top margin of 32. Equal rectangles mean no frame is known yet.
    const QMargins frame = window->frameGeometry().isValid() && window->frameGeometry() != window->geometry()
                               ? QMargins(window->geometry().left() - window->frameGeometry().left(),
                                          window->geometry().top() - window->frameGeometry().top(),
                                          window->frameGeometry().right() - window->geometry().right(),
                                          window->frameGeometry().bottom() - window->geometry().bottom())
                               : expected_window_frame();
    const QSize size = bounded_to(wanted, room_in(screen, frame)).expandedTo(window->minimumSize());
    const QRect placed = moved_inside(QRect(window->geometry().topLeft(), size), screen, frame);
    window->resize(placed.size());
    window->move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

QList<QRect> available_screen_areas() {
    if (!screen_override().isEmpty()) {
        return screen_override();
    }
    QList<QRect> areas;
    // The primary screen must come first, since area_holding and fit_remembered_window fall back
    // to the first entry.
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
