// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/paned_window.h"

#include <QSplitterHandle>

namespace tessomir::ui {

// Counts panes by isHidden() rather than isVisible(): until the window is on screen every child
// reports itself invisible, yet only a pane hidden on purpose must drop out.
int PanedWindow::shown_pane_count() const {
    int shown = 0;
    for (int i = 0; i < count(); ++i) {
        if (!widget(i)->isHidden()) {
            ++shown;
        }
    }
    return shown;
}

void PanedWindow::showEvent(QShowEvent* event) {
    QSplitter::showEvent(event);
    if (first_split_done_ || requested_first_ <= 0 || count() < 2) {
        return;
    }
    // Set before the size test, so the requested split is tried on one show only and a later hide
    // and show keeps the sash where the user left it.
    first_split_done_ = true;
    const QRect r = contentsRect();
    // The handle takes its own share of the length. With a width of 1000, a handle of 5 and a
    // request of 300, the panes get 300 and 695.
    const int extent = (orientation() == Qt::Horizontal ? r.width() : r.height()) - handleWidth();
    if (extent > requested_first_) {
        setSizes({requested_first_, extent - requested_first_});
    }
}

int PanedWindow::first_sash_position() const {
    if (shown_pane_count() < 2) {
        return -1;
    }
    // The first sash is the handle in front of the second shown pane.
    bool first_seen = false;
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->isHidden()) {
            continue;
        }
        if (first_seen) {
            // QSplitter's handle(i) lies before widget i, so the second shown pane's index also
            // names the sash.
            const QSplitterHandle* h = handle(i);
            return orientation() == Qt::Horizontal ? h->x() : h->y();
        }
        first_seen = true;
    }
    return -1;
}

void PanedWindow::place_first_sash(int position) {
    for (int i = 0, seen = 0; i < count(); ++i) {
        // Hidden panes don't raise `seen`: with pane 0 hidden and panes 1 and 2 shown, handle 2 is
        // moved. With fewer than two shown, nothing happens.
        if (!widget(i)->isHidden() && ++seen == 2) {
            moveSplitter(position, i);
            return;
        }
    }
}

}  // namespace tessomir::ui
