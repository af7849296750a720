// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's paned window: a QSplitter whose first sash is placed and read in pixels, and
// whose first pane can be given its extent for the first show.
#include <QSplitter>

namespace tessomir::ui {

// A paned window: a QSplitter whose first sash can be placed and read in pixels.
class PanedWindow : public QSplitter {
    Q_OBJECT
public:
    using QSplitter::QSplitter;
    // Number of panes currently shown; a sash exists only between two shown panes.
    int shown_pane_count() const;
    // The first sash's coordinate (x for horizontal, y for vertical), or -1 without a sash.
    int first_sash_position() const;
    void place_first_sash(int position);
    // The first pane's requested extent when the window first shows; the last pane takes up
    // the difference. Later growth and shrinking go to the panes by their stretch factors.
    void request_first_pane(int extent) { requested_first_ = extent; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int requested_first_ = 0;
    bool first_split_done_ = false;
};

}  // namespace tessomir::ui
