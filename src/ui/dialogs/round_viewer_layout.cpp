// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/round_viewer_layout.h"

#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/round_transcript.h"
#include "ui/progress_texts.h"
#include "ui/dialogs/report_panel.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tessomir::ui {

// Builds the widgets of a saved-round viewer inside the given dialog and returns pointers to those
// the caller fills or connects. Sizes, colours and style sheets come from the look, so viewers can
// differ in appearance while sharing one structure. From top to bottom the outer layout holds the
// header, the splitter with both panes, and the button row. Title, count, list and transcript are
// left empty, and apart from the close button no button is connected here. The widgets belong to
// the dialog's object tree, so the pointers are valid as long as it lives.
RoundViewerWidgets build_round_viewer(QDialog* dialog, const RoundViewerLook& look) {
    RoundViewerWidgets w;
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(look.side_margin, look.top_margin, look.side_margin, look.bottom_margin);
    // Automatic spacing is off so that header_gap and panes_gap alone set the vertical distances.
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    w.title = new QLabel(dialog);
    w.count = new QLabel(dialog);
    header->addWidget(w.title, 0, Qt::AlignLeft | Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(w.count, 0, Qt::AlignRight | Qt::AlignBottom);
    outer->addLayout(header);
    outer->addSpacing(look.header_gap);

    w.splitter = new QSplitter(Qt::Horizontal, dialog);
    w.splitter->setHandleWidth(6);
    // Keeps either pane from being dragged down to zero width and vanishing.
    w.splitter->setChildrenCollapsible(false);
    w.splitter->setStyleSheet(QStringLiteral("QSplitter { background: %1; }").arg(look.pane_background));

    auto* left = new QFrame(w.splitter);
    // The object name lets a style sheet address this frame by "#roundListPane" without also
    // styling the widgets inside it.
    left->setObjectName(QStringLiteral("roundListPane"));
    left->setStyleSheet(look.left_style);
    auto* left_column = new QVBoxLayout(left);
    left_column->setContentsMargins(8, 8, 8, 8);
    w.heading = new QLabel(HistoryTexts::LIST_HEADING, left);
    style_label(w.heading, look.heading_size, look.heading_colour, true);
    w.list = new QListWidget(left);
    w.list->setSelectionMode(QAbstractItemView::SingleSelection);
    w.list->setFrameShape(QFrame::NoFrame);
    // The list takes no keyboard focus, neither by Tab nor by click; rounds can still be picked
    // with the mouse.
    w.list->setFocusPolicy(Qt::NoFocus);
    w.list->setFont(theme_font(look.list_font_size));
    w.list->setStyleSheet(look.list_style);
    left_column->addWidget(w.heading);
    left_column->addWidget(w.list, 1);

    auto* right = new QFrame(w.splitter);
    right->setObjectName(QStringLiteral("transcriptPane"));
    right->setStyleSheet(look.right_style);
    auto* right_column = new QVBoxLayout(right);
    right_column->setContentsMargins(10, 10, 10, 10);
    w.transcript = new QTextEdit(right);
    w.transcript->setReadOnly(true);
    w.transcript->setLineWrapMode(QTextEdit::WidgetWidth);
    w.transcript->setFont(theme_font(13));
    w.transcript->setFrameShape(QFrame::NoFrame);
    // Until a round's summary is set, the strip shows the same placeholder as a round without one.
    w.summary = new QLabel(summary_strip_text({}), right);
    w.summary->setWordWrap(true);
    // Lets the user mark and copy the summary, which a plain label does not allow.
    w.summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    w.summary->setFont(theme_font(13));
    w.summary->setContentsMargins(2, 0, 2, 6);
    w.summary->setStyleSheet(QStringLiteral("QLabel { background: transparent; }"));
    w.tabs = new QTabWidget(right);
    w.tabs->setDocumentMode(true);
    w.report = new ReportPanel(w.tabs);
    // addTab() moves the transcript from the right frame into the tab widget, which becomes
    // responsible for it.
    w.tabs->addTab(w.transcript, ReportPanelTexts::TAB_TRANSCRIPT);
    w.tabs->addTab(w.report, ReportPanelTexts::TAB_REPORT);
    right_column->addWidget(w.summary);
    right_column->addWidget(w.tabs, 1);

    // The order of these two calls fixes the indexes used below: 0 is the list pane, 1 the
    // transcript pane.
    w.splitter->addWidget(left);
    w.splitter->addWidget(right);
    w.splitter->setSizes({look.left_width, look.right_width});
    // When the dialog grows, the extra width goes to pane 1, and the round list keeps its width.
    w.splitter->setStretchFactor(1, 1);
    outer->addWidget(w.splitter, 1);
    outer->addSpacing(look.panes_gap);

    auto* buttons = new QHBoxLayout;
    w.delete_button = new QPushButton(HistoryTexts::DELETE_BUTTON, dialog);
    w.load_button = new QPushButton(HistoryTexts::LOAD_BUTTON, dialog);
    w.export_button = new QPushButton(ReportPanelTexts::EXPORT_BUTTON, dialog);
    w.close_button = new QPushButton(HistoryTexts::CLOSE_BUTTON, dialog);
    for (QPushButton* b : {w.delete_button, w.load_button, w.export_button, w.close_button}) {
        // Buttons in a QDialog are auto-default, so Enter could otherwise press one of them, the
        // delete button for instance.
        b->setAutoDefault(false);
    }
    buttons->addWidget(w.delete_button);
    buttons->addSpacing(look.button_gap);
    buttons->addWidget(w.load_button);
    buttons->addSpacing(look.button_gap);
    buttons->addWidget(w.export_button);
    // Without this option progress_button stays null, so callers must test it before use.
    if (look.progress_button) {
        w.progress_button = new QPushButton(ProgressTexts::OPEN_BUTTON, dialog);
        w.progress_button->setAutoDefault(false);
        buttons->addSpacing(look.button_gap);
        buttons->addWidget(w.progress_button);
    }
    buttons->addStretch(1);
    buttons->addWidget(w.close_button);
    outer->addLayout(buttons);
    // Closing by button takes the same way as Escape and ends with the Rejected result.
    QObject::connect(w.close_button, &QPushButton::clicked, dialog, &QDialog::reject);
    return w;
}

}  // namespace tessomir::ui
