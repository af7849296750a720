// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client manager: the library of client profiles as cards. Everything addresses a
// profile by its position in the store's list; the refresh callback re-reads the store and
// replaces the profile objects, while positions stay valid.
#include "core/app_config.h"
#include "core/json_fwd.h"
#include "core/random_profile.h"
#include "core/stores.h"
#include "ui/dialogs/client_history_dialog.h"
#include "ui/dialogs/context_popup.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/progress_chart_window.h"
#include "ui/dialogs/profile_editor_dialog.h"

#include <QDialog>
#include <optional>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessomir::ui {

class ClientCard;

struct ClientManagerHooks {
    // Re-reads the store into the same object and re-binds the current client.
    std::function<void()> refresh;
    // Starts a conversation with the chosen profile (may ask about the running one first).
    std::function<void(std::shared_ptr<ClientProfile>)> select_client;
    // Loads a saved round of a profile into the main window.
    std::function<void(std::shared_ptr<Session>, std::shared_ptr<ClientProfile>)> load_session;
    // Drafts a profile mapping from material text with the given DeepSeek key; throws with
    // a showable text. Empty: a chat service on the settings' endpoint.
    std::function<Json(const QString& key, const QString& text)> extract_client_info;
    // Runs a job off the UI thread (the engine's worker pool). Empty: Qt's global thread pool.
    std::function<void(std::function<void()>)> submit_job;
};

namespace ClientManagerTexts {
inline const QString INFO_TITLE = QStringLiteral("提示");
inline const QString PICK_CLIENT = QStringLiteral("请先选择一位来访者。");
inline const QString EMPTY_LIST = QStringLiteral("还没有来访者档案\n点击下方「添加」或「随机生成」创建一位吧");
QString delete_question(const ClientProfile& profile);
}  // namespace ClientManagerTexts

class ClientManagerDialog : public QDialog {
    Q_OBJECT
public:
    ClientManagerDialog(QWidget* owner, ClientRepository& repo, const AppConfig& config,
                        ClientManagerHooks hooks, MessageBoxes& boxes = standard_message_boxes());
    ~ClientManagerDialog() override;

    void refresh_list();
    void choose_selected();
    void add_client();
    void edit_client();
    void delete_client();
    void random_client();
    void view_history();
    // The growth curve of the selected profile; a click on a round opens it in the history window.
    void view_progress();
    void upload_material();
    void open_edit_dialog(std::shared_ptr<ClientProfile> profile, int index = -1);

    // Selects the card at a position (-1 for none) and repaints all cards.
    void select(int index);
    int current_edit_index() const { return current_edit_index_; }
    void open_context_popup(int index, QPoint global_pos);
    void set_random_source(RandomInt draw) { draw_ = std::move(draw); }

    const std::vector<ClientCard*>& cards() const { return cards_; }
    QLabel* empty_label() const { return empty_label_; }
    QPushButton* choose_button() const { return choose_btn_; }
    QPushButton* add_button() const { return add_btn_; }
    QPushButton* random_button() const { return random_btn_; }
    QPushButton* upload_button() const { return upload_btn_; }
    QPushButton* close_button() const { return close_btn_; }
    // The upload's progress line, shown while the extraction runs.
    QLabel* busy_label() const { return busy_label_; }
    ContextPopup* popup() const { return popup_; }
    ProfileEditorDialog* editor() const { return editor_; }
    ClientHistoryDialog* history() const { return history_; }
    ProgressChartWindow* progress() const { return progress_; }

private:
    void close_popup();
    // The extraction request on a worker thread while this dialog stays responsive behind its
    // busy state. The mapping, or the failure text in `error`; nullopt when the manager was
    // closed meanwhile (the late result is dropped).
    struct Extraction {
        Json mapping;
        std::optional<QString> error;
    };
    std::optional<Extraction> extract_in_background(const QString& key, const QString& text);
    void set_busy(bool busy);

    ClientRepository& repo_;
    const AppConfig& config_;
    ClientManagerHooks hooks_;
    MessageBoxes& boxes_;
    RandomInt draw_ = default_random_int();
    int current_edit_index_ = -1;

    QScrollArea* scroll_ = nullptr;
    QWidget* list_body_ = nullptr;
    QVBoxLayout* list_layout_ = nullptr;
    QLabel* empty_label_ = nullptr;
    std::vector<ClientCard*> cards_;
    QPushButton* choose_btn_ = nullptr;
    QPushButton* add_btn_ = nullptr;
    QPushButton* random_btn_ = nullptr;
    QPushButton* upload_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    QLabel* busy_label_ = nullptr;
    QPointer<ContextPopup> popup_;
    QPointer<ProfileEditorDialog> editor_;
    QPointer<ClientHistoryDialog> history_;
    QPointer<ProgressChartWindow> progress_;
};

}  // namespace tessomir::ui
