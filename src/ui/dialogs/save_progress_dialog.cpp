// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/save_progress_dialog.h"

#include "ui/theme.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tessomir::ui {

// Shows a small modal window with a text and a running bar while work goes on. open_now() centres
// it over its parent and, like set_label(), lets Qt process events at once, so the change can be
// painted even if the caller then keeps the thread busy. While busy_ is set, reject() and
// closeEvent() refuse to close the dialog. Positions are clamped at 0: a 350 wide dialog over a
// 300 wide window at 0 would start at -25 and is put at 0.
QPoint centred_over(const QRect& window, QSize dialog) {
    const int left = window.left() + (window.width() - dialog.width()) / 2;
    const int top = window.top() + (window.height() - dialog.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

SaveProgressDialog::SaveProgressDialog(QWidget* window, const QString& title) : QDialog(window) {
    setModal(true);
    setWindowTitle(title);
    setFixedSize(350, 120);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    label_ = new QLabel(SAVE_PROGRESS_TEXT, this);
    label_->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    label_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);   // indeterminate: runs until stop()
    bar_->setTextVisible(false);
    bar_->setFixedWidth(280);
    column->addWidget(label_);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
}

void SaveProgressDialog::open_now() {
    if (QWidget* window = parentWidget()) {
        move(centred_over(window->frameGeometry(), size()));
    }
    show();
    raise();
    QCoreApplication::processEvents();
}

void SaveProgressDialog::set_label(const QString& text) {
    label_->setText(text);
    QCoreApplication::processEvents();
}

// Escape arrives here rather than in closeEvent(), so both need the busy_ test.
void SaveProgressDialog::reject() {
    if (!busy_) {
        QDialog::reject();
    }
}

void SaveProgressDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SaveProgressDialog::stop() {
    // A range with two different ends stops the endless animation; value 0 leaves the bar empty.
    // busy_ is not changed here.
    bar_->setRange(0, 1);
    bar_->setValue(0);
}

}  // namespace tessomir::ui
