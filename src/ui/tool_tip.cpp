// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tool_tip.h"

#include "engine/scheduler.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace tessomir::ui {

// Watches a widget's enter, leave and hide events and shows a label after a delay. Entering
// schedules show_tip on the scheduler; leaving, hiding or destruction cancels the pending call and
// closes the label. timer_id_ is set while a call is pending, tip_ while the label exists. The
// widget is also the QObject parent and so owns this object.
ToolTip::ToolTip(QWidget* widget, QString text, Scheduler& scheduler, int delay_ms)
    : QObject(widget), widget_(widget), text_(std::move(text)), scheduler_(scheduler),
      delay_ms_(delay_ms) {
    widget_->installEventFilter(this);
}

ToolTip::~ToolTip() {
    // The pending callback captures this, and the label has no parent that would delete it, so
    // both must go here.
    cancel_timer();
    hide_tip();
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_) {
        if (event->type() == QEvent::Enter) {
            on_enter();
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) {
            on_leave();
        }
    }
    return false;  // the widget's own handlers still run
}

void ToolTip::cancel_timer() {
    if (timer_id_) {
        scheduler_.cancel(*timer_id_);
        timer_id_.reset();
    }
}

void ToolTip::on_enter() {
    cancel_timer();
    timer_id_ = scheduler_.single_shot(delay_ms_, [this] {
        // The shot has fired, so its id is dropped before a later cancel_timer could use it.
        timer_id_.reset();
        show_tip();
    });
}

void ToolTip::on_leave() {
    cancel_timer();
    hide_tip();
}

void ToolTip::show_tip() {
    if (tip_) {
        return;  // one tip window at a time, not moved while shown
    }
    auto* tip = new QLabel(text_, nullptr,
                           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    tip->setObjectName(QStringLiteral("tooltip_window"));
    tip->setAttribute(Qt::WA_DeleteOnClose);
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tip->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    tip->setStyleSheet(QStringLiteral(
        "QLabel { background: #ffffe0; color: #000000; border: 1px solid #000000;"
        " padding: 0px 1px; }"));
    tip->adjustSize();
    tip->move(widget_->mapToGlobal(QPoint(0, 0)) + QPoint(OFFSET, OFFSET));
    tip->show();
    tip_ = tip;
}

void ToolTip::set_text(const QString& text) {
    text_ = text;
    if (tip_) {
        tip_->setText(text_);
        tip_->adjustSize();
    }
}

void ToolTip::hide_tip() {
    if (tip_) {
        tip_->close();
        // Cleared at once, so the next show_tip does not take the closing label for a shown one.
        tip_ = nullptr;
    }
}

}  // namespace tessomir::ui
