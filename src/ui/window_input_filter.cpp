// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_input_filter.h"

#include "engine/push_to_talk.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace tessomir::ui {

WindowInputFilter::WindowInputFilter(Targets targets, std::function<PushToTalk*()> push_to_talk,
                                     QObject* parent)
    : QObject(parent), targets_(targets), push_to_talk_(std::move(push_to_talk)) {}

WindowInputFilter::~WindowInputFilter() {
    if (installed_on_app_ && qApp) {
        qApp->removeEventFilter(this);
    }
}

void WindowInputFilter::install() {
    // The application's filter sees every event of every widget, the talk button's and the
    // views' included; a filter of their own as well would act on each event twice.
    qApp->installEventFilter(this);
    installed_on_app_ = true;
}

bool WindowInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (watched == targets_.transcript->viewport() || watched == targets_.supervisor_pane->viewport())) {
        // A press in a read-only view starts a new selection even inside the old one (the
        // toolkit would start dragging the selected text instead). The view's own handling,
        // the analysis icon's click included, still runs.
        auto* view = static_cast<QTextEdit*>(watched->parent());
        QTextCursor cursor = view->textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            view->setTextCursor(cursor);
        }
        return false;
    }
    PushToTalk* talk = push_to_talk_ ? push_to_talk_() : nullptr;
    if (watched == targets_.talk_button && talk &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (type == QEvent::MouseButtonPress) {
            talk->on_start_recording();
        } else {
            talk->on_stop_recording();
        }
        return false;  // the button still draws its pressed state
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !talk) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space) {
        return false;
    }
    // The application filter sees a key once per widget it travels through: act on its first
    // receiver, the focus widget (or the window itself when nothing has the focus).
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = focus ? focus : targets_.window;
    if (watched != first || first->window() != targets_.window) {
        return false;
    }
    const bool records = space_bar_records(QApplication::focusWidget(),
                                           {targets_.input_box, targets_.question_box, targets_.find_bar});
    const unsigned long at = key->timestamp();
    return type == QEvent::KeyPress ? talk->on_key_press(records, key->isAutoRepeat(), at)
                                    : talk->on_key_release(records, key->isAutoRepeat(), at);
}

}  // namespace tessomir::ui
