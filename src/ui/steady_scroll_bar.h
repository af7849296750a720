// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scroll bar that paints again only when what it shows changes. A long text that grows at
// its end changes the bar's range with every line, yet the handle, at the end and at its
// least length, stays where it is: the stock bar would repaint itself, and the frame under it
// (the bar has no background of its own), after every appended card.
#include <QRect>
#include <QScrollBar>
#include <QStyle>

#include <optional>

namespace tessomir::ui {

class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint of the bar depends on.
    struct Look {
        QRect rect;
        QRect handle;
        QStyle::State state;
        QStyle::SubControls active;
        bool empty = false;     // no range to scroll
        bool at_start = false;  // at an end with a step button shown
        bool at_end = false;
        bool operator==(const Look&) const = default;
    };
    // With `find_buttons`, whether the style shows the step buttons; else as the last paint found.
    Look look(bool find_buttons);

    std::optional<Look> painted_;
    // Where the style shows step buttons, as the last paint found (a change of style or size
    // paints again).
    bool sub_button_ = true;
    bool add_button_ = true;
};

}  // namespace tessomir::ui
