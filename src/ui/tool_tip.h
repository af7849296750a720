// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A hover tooltip: shown 500 ms after the pointer enters its widget, removed when it leaves.
// The tip is a borderless top-level label 25 px right of and below the widget's top-left
// corner, at most one at a time, never moved while shown. Its delay runs on the Scheduler.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include <QLabel>
class QWidget;

namespace tessomir {
class Scheduler;
}

namespace tessomir::ui {

class ToolTip : public QObject {
    Q_OBJECT
public:
    static constexpr int DEFAULT_DELAY_MS = 500;
    static constexpr int OFFSET = 25;

    ToolTip(QWidget* widget, QString text, Scheduler& scheduler, int delay_ms = DEFAULT_DELAY_MS);
    ~ToolTip() override;

    // The tip window while shown, else nullptr.
    QLabel* tip_window() const { return tip_.data(); }
    const QString& text() const { return text_; }
    // A tooltip whose text follows a choice (the client style); a shown tip shows it at once.
    void set_text(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_enter();
    void on_leave();
    void cancel_timer();
    void show_tip();
    void hide_tip();

    QWidget* widget_;
    QString text_;
    Scheduler& scheduler_;
    int delay_ms_;
    std::optional<int> timer_id_;
    QPointer<QLabel> tip_;
};

}  // namespace tessomir::ui
