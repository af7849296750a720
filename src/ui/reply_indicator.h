// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small "对方正在输入…" sign with moving dots at the foot of the transcript while a reply is
// pending. It floats over the transcript's viewport (a child widget, never part of the
// document), follows the viewport's size, and animates only while shown.
#include <QLabel>
#include <QTimer>

class QAbstractScrollArea;

namespace tessomir::ui {

class ReplyIndicator : public QLabel {
    Q_OBJECT
public:
    static inline const QString TEXT = QStringLiteral("对方正在输入");
    static constexpr int STEP_MS = 400;  // one dot more every step, then back to none

    explicit ReplyIndicator(QAbstractScrollArea* transcript);

    void set_pending(bool pending);
    bool animating() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    void place();

    QAbstractScrollArea* transcript_;
    QTimer timer_;
    int dots_ = 0;
};

}  // namespace tessomir::ui
