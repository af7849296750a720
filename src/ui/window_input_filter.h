// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's event filter: push-to-talk on the space bar and the talk button, and a
// press in a read-only card view that starts a fresh selection.
#include <QObject>
#include <QPointer>
#include <functional>

class QPushButton;
class QTextEdit;
class QWidget;

namespace tessomir {
class PushToTalk;
}

namespace tessomir::ui {

class WindowInputFilter : public QObject {
    Q_OBJECT
public:
    struct Targets {
        QWidget* window = nullptr;            // the space bar counts only inside this window
        QPushButton* talk_button = nullptr;
        QTextEdit* transcript = nullptr;      // read-only views: a press clears their selection
        QTextEdit* supervisor_pane = nullptr;
        QWidget* input_box = nullptr;         // text boxes: the space bar types a blank there
        QWidget* question_box = nullptr;
        QWidget* find_bar = nullptr;          // its search field types a blank too (once it exists)
    };
    // push_to_talk: null until the engine exists.
    WindowInputFilter(Targets targets, std::function<PushToTalk*()> push_to_talk, QObject* parent);
    ~WindowInputFilter() override;

    // Watches the whole application: the space bar, the talk button and the two views.
    void install();
    void set_find_bar(QWidget* find_bar) { targets_.find_bar = find_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Targets targets_;
    std::function<PushToTalk*()> push_to_talk_;
    bool installed_on_app_ = false;
};

}  // namespace tessomir::ui
