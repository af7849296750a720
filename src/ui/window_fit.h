// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the main window fits the screens it opens on: the wanted start and minimum sizes where
// they fit the available area, clamped where they do not (a window that cannot show its start
// size opens maximised), and a remembered geometry brought back onto a screen that exists now.
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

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

// A dialog or secondary window: its wanted and minimum sizes fitted to the available area as
// the main window's are, but never maximised (it opens at the size the screen allows), centred
// over its owner's area (when valid, else on the screen) and moved inside the available area.
WindowFit fit_dialog(const QRect& available, const QRect& owner, const QSize& wanted, const QSize& minimum,
                     const QMargins& frame = {});

// Applies fit_dialog to a window before it is shown: on the screen under its owner's centre
// (else the primary one), with the window manager's expected frame. The minimum is at least
// what the window's layout needs, and at most the screen.
void fit_to_screen(QWidget* window, const QSize& wanted, const QSize& minimum = {});

// A shown window that wants another size (its content grew): the size fitted to the screen it
// is on, never below its minimum, and the window moved just enough to stay inside that screen.
// Before it is shown, fit_to_screen.
void refit_on_screen(QWidget* window, const QSize& wanted);

// The available areas of the screens, the primary one first. Tests put their own in place
// (an empty list brings back the real screens).
QList<QRect> available_screen_areas();
void set_screen_areas_for_testing(const QList<QRect>& areas);
bool available_screen_areas_overridden();

// Room the window manager's frame is expected to take before the window is shown.
QMargins expected_window_frame();

}  // namespace tessomir::ui
