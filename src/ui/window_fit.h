#pragma once
// How the main window fits the screens it opens on: the wanted start and minimum sizes where
// they fit the available area, clamped where they do not (a window that cannot show its start
// size opens maximised), and a remembered geometry brought back onto a screen that exists now.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace tessomir::ui {

struct WindowFit {
    QRect normal;             // the window's own area when not maximised (frame excluded)
    QSize minimum;
    bool maximized = false;
};

// available: the screen's area without task bars, in device-independent pixels. frame: what
// the window manager adds around the window's own area (title bar, borders).
WindowFit fit_window(const QRect& available, const QSize& wanted, const QSize& minimum,
                     const QMargins& frame = {});

// A remembered normal geometry on the screens of now: the screen it overlaps most (else the
// first), its size fitted as above, its position moved just enough to lie inside that screen.
WindowFit fit_remembered_window(const QRect& stored, bool stored_maximized, const QList<QRect>& screens,
                                const QSize& minimum, const QMargins& frame = {});

// The available areas of the screens, the primary one first. Tests put their own in place
// (an empty list brings back the real screens).
QList<QRect> available_screen_areas();
void set_screen_areas_for_testing(const QList<QRect>& areas);
bool available_screen_areas_overridden();

// Room the window manager's frame is expected to take before the window is shown.
QMargins expected_window_frame();

}  // namespace tessomir::ui
