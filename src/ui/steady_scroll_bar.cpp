// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/steady_scroll_bar.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

namespace tessomir::ui {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look(bool find_buttons) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    if (find_buttons) {
        sub_button_ = !part(QStyle::SC_ScrollBarSubLine).isEmpty();
        add_button_ = !part(QStyle::SC_ScrollBarAddLine).isEmpty();
    }
    Look look;
    look.rect = option.rect;
    look.handle = part(QStyle::SC_ScrollBarSlider);
    look.state = option.state;
    look.active = option.activeSubControls;
    look.empty = option.minimum == option.maximum;
    // The step buttons, where the style shows them, may be drawn disabled at the ends.
    look.at_start = sub_button_ && option.sliderPosition == option.minimum;
    look.at_end = add_button_ && option.sliderPosition == option.maximum;
    return look;
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    // A bar that fades in on a change (a transient style) shows every change.
    if (painted_ && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) &&
        *painted_ == look(false)) {
        return;
    }
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
    // Only a paint of the whole bar tells what all of it shows.
    const Look now = look(true);
    if (event->rect().contains(rect())) {
        painted_ = now;
    } else if (painted_ != now) {
        painted_.reset();
    }
    QScrollBar::paintEvent(event);
}

}  // namespace tessomir::ui
