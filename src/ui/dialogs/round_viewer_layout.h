// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arrangement both saved-round viewers share: header (title left, count right), a
// horizontal splitter (round list left; right: the round's summary over the tabs of transcript
// and supervisor report), a bottom row of buttons.
#include <QString>

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;

namespace tessomir::ui {

class ReportPanel;

struct RoundViewerWidgets {
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* heading = nullptr;
    QListWidget* list = nullptr;
    QTextEdit* transcript = nullptr;
    QLabel* summary = nullptr;            // the shown round's summary, above the tabs
    QTabWidget* tabs = nullptr;           // "对话记录" (the transcript) and "督导报告"
    ReportPanel* report = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* load_button = nullptr;
    QPushButton* export_button = nullptr;     // "导出本轮报告"
    QPushButton* progress_button = nullptr;   // "📈 成长曲线"; only with look.progress_button
    QPushButton* close_button = nullptr;
};

struct RoundViewerLook {
    int side_margin;
    int left_width;
    int right_width;
    QString pane_background;     // splitter area
    QString left_style;          // style sheet of the left pane frame
    QString right_style;
    QString list_style;
    int list_font_size;
    int heading_size;
    QString heading_colour;
    int button_gap;              // between delete and load
    int top_margin;              // above the header
    int header_gap;              // header to panes
    int panes_gap;               // panes to buttons
    int bottom_margin;           // below the buttons
    bool progress_button = false;
};

RoundViewerWidgets build_round_viewer(QDialog* dialog, const RoundViewerLook& look);

}  // namespace tessomir::ui
