// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/session_history_dialog.h"

#include "core/error.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/round_transcript.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace tessomir::ui {
namespace {

// Shows saved rounds in a modal window with a round list, transcript, summary and report, and lets
// the user delete, load or export the picked one. A row number in the list is also the round's
// position in what get_sessions returns, because reload adds the rows in that order. Selecting a
// row stores that position in selected_index_, and the three button actions fetch the rounds again
// and check the position through picked_round_in before using it. reload resets the position to -1
// and empties the panes. open_client_mode_history binds this viewer to a session store.
RoundViewerLook session_viewer_look() {
    RoundViewerLook look;
    look.side_margin = 20;
    look.left_width = 260;
    look.right_width = 520;
    look.pane_background = Theme::COLOR_BG;
    // The object name keeps the border on the pane itself; a plain QFrame selector would also
    // match frames nested in it, and Qt's labels, lists and text views are QFrames too.
    look.left_style = QStringLiteral("QFrame#roundListPane { background: %1; border: 1px solid %2; border-radius: 8px; }")
                          .arg(Theme::COLOR_SURFACE, Theme::COLOR_BORDER);
    look.right_style = QStringLiteral("QFrame#transcriptPane { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(Theme::COLOR_SURFACE, Theme::COLOR_BORDER);
    look.list_style = QStringLiteral("QListWidget { background: %1; color: %2; border: none; outline: none; }"
                                     " QListWidget::item:selected { background: %3; color: #FFFFFF; }")
                          .arg(Theme::COLOR_SURFACE, Theme::COLOR_TEXT, Theme::COLOR_PRIMARY);
    look.list_font_size = Theme::FONT_SIZE_SMALL;
    look.heading_size = Theme::FONT_SIZE_NORMAL;
    look.heading_colour = Theme::COLOR_TEXT;
    look.button_gap = 10;
    look.top_margin = 16;
    look.header_gap = 8;
    look.panes_gap = 10;
    look.bottom_margin = 16;
    return look;
}

const SpeakerColours SESSION_COLOURS{Theme::COLOR_COUNSELOR, Theme::COLOR_CLIENT,
                                     Theme::COLOR_TEXT_SECONDARY, Theme::COLOR_TEXT};

}  // namespace

// The dialog belongs to owner, while boxes is held by reference and must outlive it. The widgets
// are built first, because styling, connections and the first reload all reach them through w_.
SessionHistoryDialog::SessionHistoryDialog(QWidget* owner, const QString& title,
                                           std::function<SessionList()> get_sessions,
                                           std::function<void(int)> on_delete,
                                           std::function<void(std::shared_ptr<Session>)> on_load,
                                           MessageBoxes& boxes)
    : QDialog(owner),
      get_sessions_(std::move(get_sessions)),
      on_delete_(std::move(on_delete)),
      on_load_(std::move(on_load)),
      boxes_(boxes) {
    setModal(true);
    setWindowTitle(title);
    setStyleSheet(QStringLiteral("QDialog { background: %1; }").arg(Theme::COLOR_BG));
    w_ = build_round_viewer(this, session_viewer_look());
    w_.title->setText(QStringLiteral("📜 ") + title);
    style_label(w_.title, Theme::FONT_SIZE_XL, Theme::COLOR_TEXT, true);
    style_label(w_.count, Theme::FONT_SIZE_SMALL, Theme::COLOR_TEXT_SECONDARY);
    w_.transcript->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; padding: 10px 12px; }")
                                     .arg(Theme::COLOR_SURFACE, Theme::COLOR_TEXT));
    w_.delete_button->setFixedSize(110, Theme::DIALOG_BUTTON_HEIGHT);
    w_.delete_button->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    style_button(w_.delete_button, Theme::COLOR_ERROR, QStringLiteral("#FFFFFF"), QStringLiteral("#C0392B"));
    w_.load_button->setFixedSize(140, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.load_button, Theme::COLOR_ACCENT, QStringLiteral("#FFFFFF"), QStringLiteral("#1A6FB0"));
    w_.export_button->setFixedSize(130, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.export_button, Theme::COLOR_SURFACE, Theme::COLOR_TEXT, Theme::COLOR_BORDER, Theme::COLOR_BORDER);
    w_.summary->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(Theme::COLOR_TEXT));
    w_.close_button->setFixedSize(80, Theme::DIALOG_BUTTON_HEIGHT);
    style_button(w_.close_button, Theme::COLOR_SURFACE, Theme::COLOR_TEXT_SECONDARY, Theme::COLOR_BORDER,
                 Theme::COLOR_BORDER);

    connect(w_.list, &QListWidget::itemSelectionChanged, this, &SessionHistoryDialog::show_selected);
    connect(w_.delete_button, &QPushButton::clicked, this, &SessionHistoryDialog::delete_selected);
    connect(w_.load_button, &QPushButton::clicked, this, &SessionHistoryDialog::load_selected);
    connect(w_.export_button, &QPushButton::clicked, this, &SessionHistoryDialog::export_selected_report);
    // Fills the list for the first time. It selects no row and builds no report, so a perspective
    // set right after construction still applies to the first report.
    reload();
    fit_to_screen(this, QSize(820, 580), QSize(700, 500));
}

// Brings the viewer back to the state without a pick. An unset get_sessions gives an empty list
// and a count of 0.
void SessionHistoryDialog::reload() {
    const SessionList rounds = get_sessions_ ? get_sessions_() : SessionList{};
    {
        // Clearing and refilling the list can change its selection. With its signals blocked,
        // show_selected does not run on a half-filled list; the block ends with this scope.
        const QSignalBlocker quiet(w_.list);
        w_.list->clear();
        for (const auto& round : rounds) {
            w_.list->addItem(HistoryTexts::entry(round->round, round->timestamp));
        }
    }
    w_.count->setText(HistoryTexts::count(static_cast<int>(rounds.size())));
    // The old position may now belong to another round or to none, so the pick and everything
    // shown for it go together.
    selected_index_ = -1;
    w_.transcript->clear();
    w_.summary->setText(summary_strip_text({}));
    w_.report->clear();
}

// Fills the three panes from the selected row. If the selection becomes empty it returns early, so
// the last round stays on show and selected_index_ still points to it for the buttons.
void SessionHistoryDialog::show_selected() {
    const auto rows = w_.list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const int index = rows.first().row();
    const SessionList rounds = get_sessions_();
    // The rounds are fetched anew, so the row may lie past the end: row 3 of a list that now has 3
    // rounds is ignored, and the earlier pick is kept.
    if (index < 0 || index >= static_cast<int>(rounds.size())) {
        return;
    }
    selected_index_ = index;
    const Session& round = *rounds.at(static_cast<size_t>(index));
    write_round_transcript(w_.transcript, round, SESSION_COLOURS);
    w_.summary->setText(summary_strip_text(round.summary));
    // The report gets the round one position earlier as its predecessor; position 0 has none and
    // passes nullptr. The raw pointer stays valid because rounds holds the shared pointers until
    // the call is over.
    const Session* previous = index > 0 ? rounds.at(static_cast<size_t>(index) - 1).get() : nullptr;
    w_.report->show_report(build_round_report(round, previous), perspective_);
}

// The guard of the three button actions. The answer holds only for the list passed in, so callers
// index that same list afterwards. For example, position 4 in a list of 3 rounds reloads the
// viewer and returns false, and the action ends there.
bool SessionHistoryDialog::picked_round_in(const SessionList& rounds) {
    if (selected_index_ == -1) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::PICK_ROUND);
        return false;
    }
    if (selected_index_ >= static_cast<int>(rounds.size())) {
        reload();   // the list changed under the viewer: show what is there now
        return false;
    }
    return true;
}

void SessionHistoryDialog::export_selected_report() {
    // This local list shares ownership of its rounds, so the picked round and its predecessor stay
    // alive while the file chooser is open.
    const SessionList rounds = get_sessions_();
    if (!picked_round_in(rounds)) {
        return;
    }
    // An empty path means that no file was chosen, and nothing is built or written.
    const QString path = choose_report_file_(this);
    if (path.isEmpty()) {
        return;
    }
    const auto index = static_cast<size_t>(selected_index_);
    const Session& round = *rounds.at(index);
    // Built from the same pair of rounds and with the same perspective as the report pane.
    const RoundReport report = build_round_report(round, index > 0 ? rounds.at(index - 1).get() : nullptr);
    export_round_report(this, boxes_, path, windowTitle(), round, round.round, report, perspective_);
}

void SessionHistoryDialog::delete_selected() {
    const SessionList rounds = get_sessions_();
    if (!picked_round_in(rounds)) {
        return;
    }
    // The question names the round by its own number, while on_delete receives its position: a
    // round numbered 5 in the third row is asked about as 5 and deleted as 2.
    const int number = rounds.at(static_cast<size_t>(selected_index_))->round;
    if (!boxes_.ask_yes_no(this, HistoryTexts::DELETE_TITLE,
                           QStringLiteral("确定要删除第 %1 轮咨询记录吗？").arg(number))) {
        return;
    }
    if (on_delete_) {
        on_delete_(selected_index_);
    }
    // Runs whether or not the callback removed anything, so the list shows what get_sessions
    // returns now and the user has to pick again.
    reload();
}

// Hands the picked round to on_load and closes the viewer as accepted. A round without messages
// only brings up a notice, and the viewer stays open for another pick.
void SessionHistoryDialog::load_selected() {
    const SessionList rounds = get_sessions_();
    if (!picked_round_in(rounds)) {
        return;
    }
    // A shared pointer, not a reference, so the receiver can keep the round after this list is
    // gone.
    const auto round = rounds.at(static_cast<size_t>(selected_index_));
    if (round->messages.empty()) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::EMPTY_ROUND);
        return;
    }
    if (on_load_) {
        on_load_(round);
    }
    accept();
}

// Returns at once, since show does not wait for the window to close. The viewer's callbacks hold
// the store by reference, so the store must outlive the viewer.
SessionHistoryDialog* open_client_mode_history(QWidget* window, ClientModeSessionStore& store,
                                               std::function<void(std::shared_ptr<Session>)> load_session,
                                               MessageBoxes& boxes) {
    if (store.count() == 0) {
        boxes.info(window, HistoryTexts::INFO_TITLE, ClientModeHistoryTexts::EMPTY);
        return nullptr;
    }
    auto* viewer = new SessionHistoryDialog(
        window, ClientModeHistoryTexts::TITLE, [&store] { return store.get_all(); },
        [&store](int index) {
            // The callback runs inside a button's click handler, and Qt does not support
            // exceptions that leave a slot. Catching Error here also lets delete_selected go on to
            // its reload.
            try {
                store.delete_at(index);
            } catch (const Error&) {
                // the store logged it; the viewer reloads what memory holds
            }
        },
        std::move(load_session), boxes);
    viewer->set_report_perspective(ReportPerspective::Observer);
    // The viewer deletes itself when closed, so a caller must not use the returned pointer after
    // that or delete it.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    return viewer;
}

}  // namespace tessomir::ui
