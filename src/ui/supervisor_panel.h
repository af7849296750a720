// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor column: its title, the suggestion switch and the clear button, the card pane
// above the question box with its quote and ask buttons (a vertical paned window), and the
// footnote. It hides and shows the card pane itself.
#include <QFrame>

class QCheckBox;
class QPushButton;

namespace tessomir {
class Scheduler;
}

namespace tessomir::ui {

class PanedWindow;
class QuestionBox;
class SupervisorView;

class SupervisorPanel : public QFrame {
    Q_OBJECT
public:
    SupervisorPanel(Scheduler& scheduler, QWidget* parent);

    PanedWindow* supervisor_paned() const { return supervisor_paned_; }
    QFrame* suggestion_frame() const { return suggestion_frame_; }
    SupervisorView* supervisor_suggestion() const { return supervisor_suggestion_; }
    QuestionBox* supervisor_entry() const { return supervisor_entry_; }
    QPushButton* quote_btn() const { return quote_btn_; }
    QPushButton* supervisor_send_btn() const { return supervisor_send_btn_; }
    QPushButton* clear_supervisor_btn() const { return clear_supervisor_btn_; }
    QCheckBox* suggestion_toggle() const { return suggestion_toggle_; }

    // Whether the card pane is wanted (the switch's last word; the sash memory asks).
    bool show_suggestion() const { return show_suggestion_; }
    void toggle_suggestion_display(bool shown);
    // While a question waits for its answer the 提问 button is disabled and reads "等待回复…".
    void set_question_pending(bool pending);

private:
    PanedWindow* supervisor_paned_ = nullptr;
    QFrame* suggestion_frame_ = nullptr;
    SupervisorView* supervisor_suggestion_ = nullptr;
    QuestionBox* supervisor_entry_ = nullptr;
    QPushButton* quote_btn_ = nullptr;
    QPushButton* supervisor_send_btn_ = nullptr;
    QPushButton* clear_supervisor_btn_ = nullptr;
    QCheckBox* suggestion_toggle_ = nullptr;
    bool show_suggestion_ = true;
};

}  // namespace tessomir::ui
