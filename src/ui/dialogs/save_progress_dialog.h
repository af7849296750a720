// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modal progress dialog of a round save: 350×120, fixed size, centred over the window,
// a label and a running indeterminate bar 280 px wide.
#include <QDialog>
#include <QRect>

class QLabel;
class QProgressBar;

namespace tessomir::ui {

inline const QString SAVE_PROGRESS_TEXT = QStringLiteral("正在保存咨询记录...");

// Top-left corner over a window frame: centred, neither coordinate below 0.
QPoint centred_over(const QRect& window, QSize dialog);

class SaveProgressDialog : public QDialog {
    Q_OBJECT
public:
    SaveProgressDialog(QWidget* window, const QString& title);

    // Shows it centred over the window, raised, and draws it at once.
    void open_now();
    void set_label(const QString& text);
    // Stops the bar (it stays visible until close()).
    void stop();
    // While busy, Esc and the close button do nothing: the save it shows is still running.
    void set_busy(bool busy) { busy_ = busy; }
    bool busy() const { return busy_; }
    void reject() override;

    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    bool busy_ = false;
};

}  // namespace tessomir::ui
