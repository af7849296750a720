#include "ui/dialogs/client_history_dialog.h"

#include "core/error.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/round_transcript.h"
#include "ui/theme.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace tessomir::ui {
namespace {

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
    look.header_gap = 20;
    look.panes_gap = 25;
    look.bottom_margin = 15;
    return look;
}

const SpeakerColours CLIENT_COLOURS{QStringLiteral("#2E86C1"), QStringLiteral("#28B463"),
                                    QStringLiteral("#333333"), QStringLiteral("#333333")};

}  // namespace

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
    resize(800, 550);
    w_ = build_round_viewer(this, client_viewer_look());
    w_.title->setText(QStringLiteral("📜 %1 的咨询记录").arg(profile_->name));
    style_label(w_.title, 18, QStringLiteral("#333333"), true);
    style_label(w_.count, 12, QStringLiteral("gray"));
    w_.transcript->setStyleSheet(QStringLiteral("QTextEdit { background: #ffffff; color: #333333; }"));
    w_.delete_button->setFixedWidth(100);
    style_button(w_.delete_button, QStringLiteral("#E74C3C"), QStringLiteral("white"), QStringLiteral("#C0392B"));
    w_.load_button->setFixedWidth(130);
    style_button(w_.load_button, QStringLiteral("#2E86C1"), QStringLiteral("white"), QStringLiteral("#1A6FB0"));
    w_.close_button->setFixedWidth(80);
    style_button(w_.close_button, QStringLiteral("#95A5A6"), QStringLiteral("white"), QStringLiteral("#7F8C8D"));

    for (size_t i = 0; i < profile_->sessions.size(); ++i) {
        const Session& round = profile_->sessions.at(i);
        w_.list->addItem(HistoryTexts::entry(static_cast<int>(i) + 1, round.timestamp));
    }
    w_.count->setText(HistoryTexts::count(static_cast<int>(profile_->sessions.size())));

    connect(w_.list, &QListWidget::itemSelectionChanged, this, &ClientHistoryDialog::show_selected);
    connect(w_.delete_button, &QPushButton::clicked, this, &ClientHistoryDialog::delete_selected);
    connect(w_.load_button, &QPushButton::clicked, this, &ClientHistoryDialog::load_shown);
}

void ClientHistoryDialog::show_selected() {
    const auto rows = w_.list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const int index = rows.first().row();
    if (index < 0 || index >= static_cast<int>(profile_->sessions.size())) {
        return;
    }
    shown_ = profile_->sessions.at(static_cast<size_t>(index));
    write_round_transcript(w_.transcript, *shown_, CLIENT_COLOURS);
}

void ClientHistoryDialog::delete_selected() {
    if (!shown_) {
        boxes_.info(this, HistoryTexts::INFO_TITLE, HistoryTexts::PICK_ROUND);
        return;
    }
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
        repo_.save();
    } catch (const Error&) {
        return;   // logged by the store; the window stays open
    }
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
        on_load_(std::make_shared<Session>(*shown_));
    }
}

}  // namespace tessomir::ui
