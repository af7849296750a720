// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/client_history_dialog.h"

#include "core/error.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/progress_chart_window.h"
#include "ui/dialogs/round_transcript.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace tessomir::ui {
namespace {

// Lets the user browse one client's saved rounds and delete, load, export or chart them. Selecting
// a row runs show_selected, which copies the round into shown_ and fills the transcript, summary
// and report; loading and exporting work from that copy, while deleting goes by the row selected
// in the list. List rows and profile_->sessions share their positions, and texts for the user add
// one. Deleting and loading end in callbacks supplied by the owner, which decides what happens to
// this window.
RoundViewerLook client_viewer_look() {
    RoundViewerLook look;
    look.side_margin = 15;
    look.left_width = 250;
    look.right_width = 500;
    look.pane_background = QStringLiteral("#f0f0f0");
    look.left_style = QStringLiteral("QFrame#roundListPane { background: #f8f9fa; border-radius: 8px; }");
    look.right_style = QStringLiteral("QFrame#transcriptPane { background: #ffffff; border-radius: 8px; }");
    look.list_style = QStringLiteral("QListWidget { background: #ffffff; color: #333333; border: none; }"
                                     " QListWidget::item:selected { background: #4A6CF7; color: white; }");
    look.list_font_size = 12;
    look.heading_size = 14;
    look.heading_colour = QStringLiteral("#333333");
    look.button_gap = 5;
    // Ten around the header and the panes, fifteen around the button row.
    look.top_margin = 10;
    // Each gap joins two neighbouring margins: 20 is ten below the header plus ten above the
    // panes, and 25 is ten below the panes plus fifteen above the buttons.
    look.header_gap = 20;
    look.panes_gap = 25;
    look.bottom_margin = 15;
    // The constructor sizes, styles and connects w_.progress_button without testing it, so this
    // look has to ask for the button.
    look.progress_button = true;
    return look;
}

const SpeakerColours CLIENT_COLOURS{QStringLiteral("#2E86C1"), QStringLiteral("#28B463"),
                                    QStringLiteral("#333333"), QStringLiteral("#333333")};

}  // namespace

// The repository and message boxes are held by reference and must outlive the dialog. The profile
// must not be null; the parameter is moved from, so the body reads profile_ instead.
ClientHistoryDialog::ClientHistoryDialog(QWidget* owner, ClientRepository& repo,
                                         std::shared_ptr<ClientProfile> profile,
                                         std::function<void()> after_delete,
                                         std::function<void(std::shared_ptr<Session>)> on_load,
                                         MessageBoxes& boxes)
    : QDialog(owner),
      repo_(repo),
      profile_(std::move(profile)),
      after_delete_(std::move(after_delete)),
      on_load_(std::move(on_load)),
      boxes_(boxes) {
    setModal(true);
    setWindowTitle(QStringLiteral("「%1」对话历史").arg(profile_->name));
    w_ = build_round_viewer(this, client_viewer_look());
    w_.title->setText(QStringLiteral("📜 %1 的咨询记录").arg(profile_->name));
    style_label(w_.title, 18, QStringLiteral("#333333"), true);
    style_label(w_.count, 12, QStringLiteral("gray"));
    w_.transcript->setStyleSheet(QStringLiteral("QTextEdit { background: #ffffff; color: #333333; }"));
    w_.delete_button->setFixedSize(100, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.delete_button, QStringLiteral("#E74C3C"), QStringLiteral("white"), QStringLiteral("#C0392B"));
    w_.load_button->setFixedSize(130, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.load_button, QStringLiteral("#2E86C1"), QStringLiteral("white"), QStringLiteral("#1A6FB0"));
    w_.export_button->setFixedSize(120, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.export_button, QStringLiteral("#28B463"), QStringLiteral("white"), QStringLiteral("#1E8449"));
    w_.progress_button->setFixedSize(110, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.progress_button, QStringLiteral("#8E44AD"), QStringLiteral("white"), QStringLiteral("#6C3483"));
    w_.summary->setStyleSheet(QStringLiteral("QLabel { color: #333333; background: transparent; }"));
    w_.close_button->setFixedSize(80, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.close_button, QStringLiteral("#95A5A6"), QStringLiteral("white"), QStringLiteral("#7F8C8D"));

    for (size_t i = 0; i < profile_->sessions.size(); ++i) {
        const Session& round = profile_->sessions.at(i);
        // Row 0 is labelled as round 1. Rows are added in session order, which lets the handlers
        // use a row number directly as a session index.
        w_.list->addItem(HistoryTexts::entry(static_cast<int>(i) + 1, round.timestamp));
    }
    w_.count->setText(HistoryTexts::count(static_cast<int>(profile_->sessions.size())));

    connect(w_.list, &QListWidget::itemSelectionChanged, this, &ClientHistoryDialog::show_selected);
    connect(w_.delete_button, &QPushButton::clicked, this, &ClientHistoryDialog::delete_selected);
    connect(w_.load_button, &QPushButton::clicked, this, &ClientHistoryDialog::load_shown);
    connect(w_.export_button, &QPushButton::clicked, this, &ClientHistoryDialog::export_shown_report);
    connect(w_.progress_button, &QPushButton::clicked, this, &ClientHistoryDialog::open_progress);
    fit_to_screen(this, QSize(800, 550));
}

void ClientHistoryDialog::show_selected() {
    const auto rows = w_.list->selectionModel()->selectedRows();
    // A cleared selection leaves the last round on display, and shown_ keeps it.
    if (rows.isEmpty()) {
        return;
    }
    const int index = rows.first().row();
    // The list is filled only in the constructor while delete_selected shortens the sessions, so a
    // row number can lie past the end.
    if (index < 0 || index >= static_cast<int>(profile_->sessions.size())) {
        return;
    }
    // This is a copy, so the shown round stays valid when the vector is changed later.
    shown_ = profile_->sessions.at(static_cast<size_t>(index));
    shown_index_ = index;
    write_round_transcript(w_.transcript, *shown_, CLIENT_COLOURS);
    w_.summary->setText(summary_strip_text(shown_->summary));
    // The report compares with the round just before: row 3 uses session 2, and row 0 has no
    // predecessor and passes null. The pointer is only good until the vector changes, so it is not
    // kept.
    const Session* previous = index > 0 ? &profile_->sessions.at(static_cast<size_t>(index) - 1) : nullptr;
    w_.report->show_report(build_round_report(*shown_, previous), ReportPerspective::Trainee);
}

void ClientHistoryDialog::select_round(int index) {
    if (index < 0 || index >= w_.list->count()) {
        return;
    }
    // Changing the row fires itemSelectionChanged, and show_selected then does the actual display.
    w_.list->setCurrentRow(index);
    raise();
    activateWindow();
}

void ClientHistoryDialog::export_shown_report() {
    if (!shown_) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::PICK_ROUND);
        return;
    }
    const QString path = choose_report_file_(this);
    // An empty path means that no file was chosen, so nothing is written or reported.
    if (path.isEmpty()) {
        return;
    }
    // The shown round's neighbour in the list it was taken from; a round shown before a
    // failed deletion may no longer have one.
    const bool has_previous = shown_index_ > 0 && shown_index_ <= static_cast<int>(profile_->sessions.size());
    // Only the element before shown_index_ is read, so an index equal to the size is still fine:
    // index 3 needs session 2, which three sessions provide and two do not.
    const Session* previous = has_previous ? &profile_->sessions.at(static_cast<size_t>(shown_index_) - 1) : nullptr;
    export_round_report(this, boxes_, path, QStringLiteral("来访者: %1").arg(profile_->name), *shown_,
                        shown_index_ + 1, build_round_report(*shown_, previous), ReportPerspective::Trainee);
}

ProgressChartWindow* ClientHistoryDialog::open_progress() {
    if (progress_) {
        // One chart at a time: the old window goes before progress_ is pointed at the new one.
        progress_->close();
    }
    auto* window = new ProgressChartWindow(this, *profile_, [this](int index) { select_round(index); }, boxes_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    progress_ = window;
    window->show();
    return window;
}

void ClientHistoryDialog::delete_selected() {
    if (!shown_) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::PICK_ROUND);
        return;
    }
    // A shown round is not enough here, because the row to delete comes from the current
    // selection, which may have been cleared since.
    const auto rows = w_.list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const int index = rows.first().row();
    if (index < 0 || index >= static_cast<int>(profile_->sessions.size())) {
        return;
    }
    if (!boxes_.ask_yes_no(this, HistoryTexts::DELETE_TITLE,
                           QStringLiteral("确定要删除第 %1 轮对话吗？").arg(index + 1))) {
        return;
    }
    profile_->sessions.erase(profile_->sessions.begin() + index);
    try {
        // The store is written before the callback, so the owner re-reads saved data.
        repo_.save();
    } catch (const Error&) {
        return;   // logged by the store; the window stays open
    }
    // Keep this last: the manager's callback closes this very dialog.
    if (after_delete_) {
        after_delete_();
    }
}

void ClientHistoryDialog::load_shown() {
    if (!shown_) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::PICK_ROUND);
        return;
    }
    if (on_load_) {
        // The receiver gets its own copy, so changes it makes reach neither shown_ nor the
        // profile's stored round.
        on_load_(std::make_shared<Session>(*shown_));
    }
}

}  // namespace tessomir::ui
