#pragma once
// The arrangement both saved-round viewers share: header (title left, count right), a
// horizontal splitter (round list left, transcript right), a bottom row of buttons.
#include <QString>

class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTextEdit;

namespace tessomir::ui {

struct RoundViewerWidgets {
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    QSplitter* splitter = nullptr;
    QLabel* heading = nullptr;
    QListWidget* list = nullptr;
    QTextEdit* transcript = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* load_button = nullptr;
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
};

RoundViewerWidgets build_round_viewer(QDialog* dialog, const RoundViewerLook& look);

}  // namespace tessomir::ui
