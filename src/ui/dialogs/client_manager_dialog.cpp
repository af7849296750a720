// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/client_manager_dialog.h"

#include "core/error.h"
#include "core/json.h"
#include "core/profile_rules.h"
#include "services/deepseek_service.h"
#include "ui/dialogs/client_card.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/context_popup.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/dialogs/material_file.h"
#include "ui/dialogs/profile_editor_dialog.h"
#include "ui/dialogs/round_transcript.h"
#include "ui/popup_placement.h"
#include "ui/recent_folders.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <atomic>

#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace tessomir::ui {
namespace {

// Shows the repository's clients as cards and runs the actions on the selected one, besides adding
// clients by hand, at random or from a document. The actions share current_edit_index_, a position
// in the repository that equals the card's index, or -1 for no selection. After a change to the
// repository the cards are rebuilt with refresh_list and the refresh hook is called, so that
// positions and cards agree again. An upload is extracted by a background job while a nested event
// loop keeps the window responsive, and its result opens in the profile editor.
const QString UPLOAD_TITLE = QStringLiteral("选择来访者资料文件");
const QString UPLOAD_FILTERS = QStringLiteral("文本文件 (*.txt);;Word文档 (*.docx);;所有文件 (*.*)");
const QString UPLOAD_BUSY = QStringLiteral("正在用 AI 解析资料，请稍候…");
// How often the upload's wait looks whether the extraction has finished.
constexpr int kExtractionPollMs = 10;

// What the extraction job hands back; written by the job, read once it has finished.
struct ExtractionOutcome {
    // This flag publishes the two plain fields below: the job sets it last with release order, and
    // the waiting side reads them only after seeing it with acquire order.
    std::atomic<bool> finished{false};
    Json mapping;
    std::optional<QString> error;
};

QPushButton* secondary_button(const QString& text, int width, const QString& text_colour, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(width, Theme::DIALOG_BUTTON_HEIGHT);
    b->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
    // trigger one of them.
    b->setAutoDefault(false);
    style_button(b, Theme::COLOR_SURFACE, text_colour, Theme::COLOR_BORDER, Theme::COLOR_BORDER);
    return b;
}

}  // namespace

QString ClientManagerTexts::delete_question(const ClientProfile& profile) {
    QString extra;
    // The warning about lost rounds appears only when there are some; otherwise extra stays empty
    // and the question is a single line.
    if (!profile.sessions.empty()) {
        extra = QStringLiteral("\n该来访者有 %1 轮咨询记录，删除后将一并丢失。").arg(profile.sessions.size());
    }
    // Name and extra are filled in by one call, so a client name that contains "%2" is not
    // expanded.
    return QStringLiteral("确定要删除来访者「%1」吗？%2").arg(profile.name, extra);
}

// The repository, configuration and message boxes are kept by reference and must outlive the
// dialog. The hooks are stored by value, and each is tested before its call because it may be
// empty.
ClientManagerDialog::ClientManagerDialog(QWidget* owner, ClientRepository& repo, const AppConfig& config,
                                         ClientManagerHooks hooks, MessageBoxes& boxes)
    : QDialog(owner), repo_(repo), config_(config), hooks_(std::move(hooks)), boxes_(boxes) {
    setModal(true);
    setWindowTitle(QStringLiteral("来访者管理"));
    setObjectName(QStringLiteral("clientManager"));
    setStyleSheet(QStringLiteral("QDialog#clientManager { background: %1; }").arg(Theme::COLOR_BG));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("👥 来访者管理"), this);
    style_label(title, Theme::FONT_SIZE_XL, Theme::COLOR_TEXT, true);
    auto* hint = new QLabel(QStringLiteral("单击选择 · 双击开始对话 · 右键更多操作"), this);
    style_label(hint, Theme::FONT_SIZE_SMALL, Theme::COLOR_TEXT_SECONDARY);
    header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(hint, 0, Qt::AlignRight | Qt::AlignBottom);
    outer->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: %1; } QScrollBar:vertical { background: %1; width: 10px; }"
                                          " QScrollBar::handle:vertical { background: %2; border-radius: 4px; }")
                               .arg(Theme::COLOR_BG, Theme::COLOR_BORDER));
    list_body_ = new QWidget(scroll_);
    list_body_->setObjectName(QStringLiteral("clientList"));
    // The rule is tied to the object name so that it does not spread to the cards inside.
    list_body_->setStyleSheet(QStringLiteral("QWidget#clientList { background: %1; }").arg(Theme::COLOR_BG));
    list_layout_ = new QVBoxLayout(list_body_);
    list_layout_->setContentsMargins(0, 0, 0, 0);
    list_layout_->setSpacing(4);
    empty_label_ = new QLabel(ClientManagerTexts::EMPTY_LIST, list_body_);
    empty_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty_label_->setContentsMargins(0, 60, 0, 0);
    style_label(empty_label_, Theme::FONT_SIZE_NORMAL, Theme::COLOR_TEXT_SECONDARY);
    list_layout_->addWidget(empty_label_);
    // The stretch has to remain the last item of this layout, because refresh_list inserts each
    // card just before it.
    list_layout_->addStretch(1);
    scroll_->setWidget(list_body_);
    outer->addWidget(scroll_, 1);
    busy_label_ = new QLabel(UPLOAD_BUSY, this);
    style_label(busy_label_, Theme::FONT_SIZE_NORMAL, Theme::COLOR_TEXT_SECONDARY);
    busy_label_->setAlignment(Qt::AlignCenter);
    busy_label_->hide();
    outer->addWidget(busy_label_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    choose_btn_ = new QPushButton(QStringLiteral("✓ 开始对话"), this);
    choose_btn_->setFixedSize(130, Theme::DIALOG_BUTTON_HEIGHT);
    choose_btn_->setFont(theme_font(Theme::FONT_SIZE_NORMAL, true));
    choose_btn_->setAutoDefault(false);
    style_button(choose_btn_, Theme::COLOR_PRIMARY, QStringLiteral("#FFFFFF"), Theme::COLOR_PRIMARY_HOVER);
    add_btn_ = secondary_button(QStringLiteral("＋ 添加"), 90, Theme::COLOR_TEXT, this);
    random_btn_ = secondary_button(QStringLiteral("🎲 随机生成"), 110, Theme::COLOR_TEXT, this);
    // Also here, not only on a card's pop-up: an empty list has no card to right-click.
    upload_btn_ = secondary_button(QStringLiteral("📄 上传资料"), 110, Theme::COLOR_TEXT, this);
    close_btn_ = secondary_button(QStringLiteral("关闭"), 80, Theme::COLOR_TEXT_SECONDARY, this);
    buttons->addWidget(choose_btn_);
    buttons->addWidget(add_btn_);
    buttons->addWidget(random_btn_);
    buttons->addWidget(upload_btn_);
    buttons->addStretch(1);
    buttons->addWidget(close_btn_);
    outer->addLayout(buttons);

    connect(choose_btn_, &QPushButton::clicked, this, &ClientManagerDialog::choose_selected);
    connect(add_btn_, &QPushButton::clicked, this, &ClientManagerDialog::add_client);
    connect(random_btn_, &QPushButton::clicked, this, &ClientManagerDialog::random_client);
    connect(upload_btn_, &QPushButton::clicked, this, &ClientManagerDialog::upload_material);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the layout and the empty label exist, since it uses both.
    refresh_list();
    fit_to_screen(this, QSize(680, 560), QSize(600, 480));
}

ClientManagerDialog::~ClientManagerDialog() = default;

// Rebuilds all cards from the repository and restores the selection where the position still
// exists. Call it after each change to the repository: the actions look profiles up by the
// position stored in a card.
void ClientManagerDialog::refresh_list() {
    for (ClientCard* card : cards_) {
        // Deletion waits for the event loop, so the old card is hidden at once to keep it from
        // showing beside its replacement.
        card->hide();
        card->deleteLater();   // a card may be inside its own event handler
    }
    cards_.clear();
    const auto profiles = repo_.get_all();
    if (profiles.empty()) {
        current_edit_index_ = -1;
        empty_label_->show();
        return;
    }
    empty_label_->hide();
    // Deleting position 2 of three clients leaves two, so 2 is out of range and the selection is
    // dropped. Deleting position 1 keeps 1, which now marks the client that moved up.
    if (current_edit_index_ >= static_cast<int>(profiles.size())) {
        current_edit_index_ = -1;
    }
    for (size_t i = 0; i < profiles.size(); ++i) {
        auto* card = new ClientCard(static_cast<int>(i), *profiles.at(i), list_body_);
        // The index is that of the stretch. With only the label and the stretch the count is 2, so
        // the first card goes in at 1 and the next at 2, which keeps repository order.
        list_layout_->insertWidget(list_layout_->count() - 1, card);
        connect(card, &ClientCard::clicked, this, &ClientManagerDialog::select);
        connect(card, &ClientCard::double_clicked, this, [this](int index) {
            // choose_selected takes no index and reads the current selection, so that has to be
            // set first.
            select(index);
            choose_selected();
        });
        connect(card, &ClientCard::context_requested, this, &ClientManagerDialog::open_context_popup);
        cards_.push_back(card);
    }
    // With -1 no card matches, as card indexes start at 0, and all are drawn unselected.
    select(current_edit_index_);
}

void ClientManagerDialog::select(int index) {
    current_edit_index_ = index;
    for (ClientCard* card : cards_) {
        card->set_selected(card->index() == index);
    }
}

void ClientManagerDialog::choose_selected() {
    if (current_edit_index_ == -1) {
        boxes_.info(this, ClientManagerTexts::INFO_TITLE, ClientManagerTexts::PICK_CLIENT);
        return;
    }
    // The local copy keeps the choice fixed while the refresh hook runs, since code called from
    // there could move the selection.
    const int index = current_edit_index_;
    close_popup();
    accept();
    if (hooks_.refresh) {
        hooks_.refresh();
    }
    // Looked up after the refresh, so the hook below receives the object the repository holds at
    // that point.
    const auto profile = repo_.at(index);
    if (profile && hooks_.select_client) {
        hooks_.select_client(profile);
    }
}

void ClientManagerDialog::add_client() {
    // A null profile with position -1 asks for a blank new entry; upload_material also passes -1,
    // but with a filled profile.
    open_edit_dialog(nullptr, -1);
}

void ClientManagerDialog::edit_client() {
    if (current_edit_index_ == -1) {
        return;
    }
    const auto profile = repo_.at(current_edit_index_);
    if (profile) {
        open_edit_dialog(profile, current_edit_index_);
    }
}

// The editor is shown without waiting, so this returns before the user has edited anything. What
// follows an edit belongs in the callback, which rebuilds the cards and then tells the owner.
void ClientManagerDialog::open_edit_dialog(std::shared_ptr<ClientProfile> profile, int index) {
    auto* editor = new ProfileEditorDialog(this, repo_, std::move(profile), index, [this] {
        refresh_list();
        if (hooks_.refresh) {
            hooks_.refresh();
        }
    });
    editor_ = editor;
    editor->show();
}

void ClientManagerDialog::delete_client() {
    if (current_edit_index_ == -1) {
        return;
    }
    const auto profile = repo_.at(current_edit_index_);
    if (!profile) {
        return;
    }
    // Asked before the repository is touched; a refusal leaves list and selection as they were.
    if (!boxes_.ask_yes_no(this, HistoryTexts::DELETE_TITLE, ClientManagerTexts::delete_question(*profile))) {
        return;
    }
    try {
        repo_.delete_at(current_edit_index_);
    } catch (const Error&) {
        return;   // logged by the store
    }
    // Reached only when the deletion did not throw. The old cards still carry the positions from
    // before it, so they are replaced before the hook runs.
    refresh_list();
    if (hooks_.refresh) {
        hooks_.refresh();
    }
}

void ClientManagerDialog::random_client() {
    try {
        // The namespace is spelled out because this method has the same name and would hide the
        // free function that makes the profile.
        repo_.add(std::make_shared<ClientProfile>(tessomir::random_client(draw_)));
    } catch (const Error&) {
        return;   // logged by the store
    }
    refresh_list();
    if (hooks_.refresh) {
        hooks_.refresh();
    }
}

void ClientManagerDialog::view_history() {
    if (current_edit_index_ == -1) {
        boxes_.info(this, ClientManagerTexts::INFO_TITLE, ClientManagerTexts::PICK_CLIENT);
        return;
    }
    const auto profile = repo_.at(current_edit_index_);
    if (!profile) {
        return;
    }
    if (profile->sessions.empty()) {
        boxes_.info(this, ClientManagerTexts::INFO_TITLE, HistoryTexts::NO_ROUNDS);
        return;
    }
    // The first callback follows a deletion, the second a request to load a round. Both run from
    // inside the history window they close, which works because WA_DeleteOnClose leaves the actual
    // deletion to the event loop.
    auto* window = new ClientHistoryDialog(
        this, repo_, profile,
        [this] {
            if (hooks_.refresh) {
                hooks_.refresh();
            }
            // The cards are rebuilt too, because each badge shows the number of rounds.
            refresh_list();
            if (history_) {
                history_->close();
                // Cleared by hand since close() does not destroy the window at once: view_history
                // may return without opening a new one, and view_progress tests this pointer.
                history_ = nullptr;
            }
            // Opens a fresh window with renumbered rounds. If the last round was deleted, it shows
            // the no-rounds message instead.
            view_history();
        },
        [this, profile](std::shared_ptr<Session> round) {
            if (hooks_.load_session) {
                // The captured profile, not the current selection, goes with the round, so the two
                // belong together even if another card has been selected since.
                hooks_.load_session(std::move(round), profile);
            }
            if (history_) {
                history_->close();
                history_ = nullptr;
            }
            close_popup();
            accept();
        },
        boxes_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    history_ = window;
    window->show();
}

void ClientManagerDialog::view_progress() {
    const auto profile = current_edit_index_ == -1 ? nullptr : repo_.at(current_edit_index_);
    if (!profile) {
        boxes_.info(this, ClientManagerTexts::INFO_TITLE, ClientManagerTexts::PICK_CLIENT);
        return;
    }
    if (progress_) {
        progress_->close();
    }
    // Captured by value because the selection may change while the chart stays open; a click in
    // the chart must lead back to this client.
    const int position = current_edit_index_;
    auto* window = new ProgressChartWindow(
        this, *profile,
        [this, position](int round_index) {
            // An open history window is reused. Otherwise the client is selected first, because
            // view_history works on the current selection.
            if (!history_) {
                select(position);
                view_history();
            }
            // Tested again because view_history may have opened no window, for example when the
            // client has no rounds left.
            if (history_) {
                history_->select_round(round_index);
            }
        },
        boxes_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    progress_ = window;
    window->show();
}

// Runs the extraction on another thread but returns to the caller like an ordinary call, with
// either a mapping or an error text. The result is empty if the dialog was closed or deleted
// during the wait, and the caller must then stop without touching the dialog.
std::optional<ClientManagerDialog::Extraction> ClientManagerDialog::extract_in_background(const QString& key,
                                                                                      const QString& text) {
    // Shared by the job and this wait, so whichever ends last frees it; the job can still write
    // its result after this method has returned.
    auto outcome = std::make_shared<ExtractionOutcome>();
    // The job gets copies only: it may outlive this dialog.
    auto job = [outcome, extract = hooks_.extract_client_info, key, text,
                endpoint = ChatEndpoint{config_.endpoints.deepseek, config_.endpoints.chat_model}] {
        // An exception escaping from a pool thread would end the program, so the failure is
        // carried back as text for the caller to show.
        try {
            if (extract) {
                outcome->mapping = extract(key, text);
            } else {
                const DeepSeekService service(key, make_curl_http_client(), endpoint);
                outcome->mapping = service.extract_client_info(text);
            }
        } catch (const std::exception& e) {
            outcome->error = QString::fromUtf8(e.what());
        }
        // Placed after the catch so that success and a caught failure both end the wait, and after
        // the writes to the result so that the reader sees them complete.
        outcome->finished.store(true, std::memory_order_release);
    };
    if (hooks_.submit_job) {
        hooks_.submit_job(std::move(job));
    } else {
        QThreadPool::globalInstance()->start(std::move(job));
    }

    // The dialog keeps painting and can be closed; its own controls wait.
    set_busy(true);
    // The event loop below can process the deletion of this dialog, and this pointer turns null
    // when that happens.
    QPointer<ClientManagerDialog> self(this);
    bool closed = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kExtractionPollMs);
    // The handlers capture locals by reference. That holds because the loop is their context
    // object, and the connections end with it when this method returns.
    connect(&poll, &QTimer::timeout, &loop, [&loop, &outcome] {
        if (outcome->finished.load(std::memory_order_acquire)) {
            loop.quit();
        }
    });
    connect(this, &QDialog::finished, &loop, [&loop, &closed] {
        closed = true;
        loop.quit();
    });
    // Covers a dialog that is deleted without having been accepted or rejected, in which case
    // finished is not emitted.
    connect(this, &QObject::destroyed, &loop, [&loop, &closed] {
        closed = true;
        loop.quit();
    });
    poll.start();
    // A submit hook may run the job on the spot. The result is then already there and the loop is
    // skipped.
    if (!outcome->finished.load(std::memory_order_acquire)) {
        loop.exec();
    }
    if (!self) {
        return std::nullopt;   // deleted meanwhile: touch nothing of it
    }
    // Also done for a dialog that was closed but still exists, so its controls do not stay
    // disabled.
    set_busy(false);
    // Closing wins even if the result has arrived. The flag is checked again because the loop can
    // also end for other reasons, such as the application quitting.
    if (closed || !outcome->finished.load(std::memory_order_acquire)) {
        return std::nullopt;
    }
    return Extraction{outcome->mapping, outcome->error};
}

void ClientManagerDialog::set_busy(bool busy) {
    busy_label_->setVisible(busy);
    // The close button is left out on purpose, so the user can leave during a long extraction.
    for (QWidget* w : {static_cast<QWidget*>(choose_btn_), static_cast<QWidget*>(add_btn_),
                       static_cast<QWidget*>(random_btn_), static_cast<QWidget*>(upload_btn_),
                       static_cast<QWidget*>(scroll_)}) {
        w->setEnabled(!busy);
    }
    if (busy) {
        // The pop-up's entries start the same actions as the disabled controls, so it must not
        // stay open.
        close_popup();
    }
}

void ClientManagerDialog::upload_material() {
    const RecentFolders folders;
    const QString path = boxes_.open_file(this, UPLOAD_TITLE, UPLOAD_FILTERS, folders.folder(FolderKind::Material));
    if (path.isEmpty()) {
        return;
    }
    // Remembered before reading, so the next file dialog starts in this folder even if the file
    // turns out to be unreadable.
    folders.remember(FolderKind::Material, path);
    QString text;
    try {
        text = read_material_file(path);
    } catch (const std::exception& e) {
        boxes_.error(this, QStringLiteral("读取失败"), QStringLiteral("无法读取文件：") + QString::fromUtf8(e.what()));
        return;
    }
    // A file with nothing but spaces and line breaks counts as empty; otherwise the text goes on
    // untrimmed.
    if (text.trimmed().isEmpty()) {
        boxes_.warning(this, ClientManagerTexts::INFO_TITLE, QStringLiteral("文件内容为空。"));
        return;
    }
    const QString key = config_.deepseek_key;
    // Checked before the job starts, so a missing key costs no thread and no request.
    if (key.isEmpty()) {
        boxes_.warning(this, ClientManagerTexts::INFO_TITLE, QStringLiteral("请先设置 DeepSeek API Key。"));
        return;
    }
    const std::optional<Extraction> result = extract_in_background(key, text);
    if (!result) {
        return;   // the manager was closed while the model read the material
    }
    if (result->error) {
        boxes_.error(this, QStringLiteral("提取失败"), QStringLiteral("AI 解析出错：") + *result->error);
        return;
    }
    // Position -1 marks the profile as not yet in the repository; this method only opens it for
    // editing and stores nothing itself.
    open_edit_dialog(std::make_shared<ClientProfile>(profile_from_extraction(result->mapping)), -1);
}

void ClientManagerDialog::open_context_popup(int index, QPoint global_pos) {
    // The entries of the pop-up act on the current selection, so the card under the pointer has to
    // become that first.
    select(index);
    close_popup();
    auto* popup = new ContextPopup(this);
    popup_ = popup;
    connect(popup, &ContextPopup::chosen, this, [this](ContextPopup::Entry entry) {
        switch (entry) {
        case ContextPopup::Entry::Choose: choose_selected(); break;
        case ContextPopup::Entry::History: view_history(); break;
        case ContextPopup::Entry::Progress: view_progress(); break;
        case ContextPopup::Entry::Edit: edit_client(); break;
        case ContextPopup::Entry::Upload: upload_material(); break;
        case ContextPopup::Entry::Delete: delete_client(); break;
        }
    });
    popup->adjustSize();
    QScreen* screen = QGuiApplication::screenAt(global_pos);
    // screenAt returns null for a point outside all screens. The primary screen is tried next, and
    // a fixed 1920 by 1080 serves if there is none.
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QSize screen_size = screen ? screen->geometry().size() : QSize(1920, 1080);
    popup->move(place_popup(global_pos, popup->sizeHint(), screen_size));
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

void ClientManagerDialog::close_popup() {
    // Callers need not know whether a pop-up is open; without one this does nothing.
    if (popup_) {
        popup_->close();
    }
}

}  // namespace tessomir::ui
