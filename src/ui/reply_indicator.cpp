// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/reply_indicator.h"

#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace tessomir::ui {

namespace {
constexpr int kMargin = 8;  // from the viewport's bottom-left corner
}

ReplyIndicator::ReplyIndicator(QAbstractScrollArea* transcript)
    : QLabel(transcript->viewport()), transcript_(transcript) {
    setObjectName(QStringLiteral("reply_indicator"));
    setFont(theme_font(Theme::FONT_SIZE_SMALL));
    setStyleSheet(QStringLiteral("QLabel#reply_indicator { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 10px; padding: 2px 10px; }")
                      .arg(Theme::COLOR_ACCENT, Theme::CARD_BG, Theme::COLOR_BORDER));
    setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks and selection reach the text below
    timer_.setInterval(STEP_MS);
    connect(&timer_, &QTimer::timeout, this, &ReplyIndicator::step);
    // The sign is in no layout, so it must watch the viewport's resizing itself to stay in its
    // corner.
    transcript_->viewport()->installEventFilter(this);
    // set_pending reads the hidden flag as its state, so the sign has to start out explicitly
    // hidden.
    hide();
}

void ReplyIndicator::set_pending(bool pending) {
    // isHidden() tells the sign's own state even while the window is not on screen. A repeated
    // call returns here and doesn't restart the dots.
    if (pending == !isHidden()) {
        return;
    }
    if (pending) {
        dots_ = 0;
        // Run once at once, so text and position are right before the sign appears; from 0 it
        // begins with one dot.
        step();
        show();
        raise();
        timer_.start();
    } else {
        timer_.stop();
        hide();
    }
}

void ReplyIndicator::step() {
    // The three dots come one by one; a fixed width keeps the sign from jumping.
    dots_ = (dots_ + 1) % 4;
    // Dots and en spaces always add up to three characters: at 1, one dot and two spaces.
    setText(TEXT + QString(dots_, QChar(0x00B7)) + QString(3 - dots_, QChar(0x2002)));
    place();
}

void ReplyIndicator::place() {
    adjustSize();
    const QWidget* viewport = transcript_->viewport();
    // In a viewport 400 px high, a sign of 24 px goes to y 368. The size must be adjusted first,
    // since the height enters here.
    move(kMargin, viewport->height() - height() - kMargin);
}

bool ReplyIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == transcript_->viewport() && event->type() == QEvent::Resize && !isHidden()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace tessomir::ui
