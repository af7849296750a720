#pragma once
// The saved rounds of one client profile, opened from the client manager. Entries are
// numbered by position; a deletion writes the client store and hands over to the manager,
// which re-reads and opens a fresh window.
#include "core/stores.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/round_viewer_layout.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

namespace tessomir::ui {

class ClientHistoryDialog : public QDialog {
    Q_OBJECT
public:
    // after_delete: runs after the store was written (the manager's refresh, list rebuild and
    // re-open). on_load: gets the shown round; the manager loads it and closes both windows.
    ClientHistoryDialog(QWidget* owner, ClientRepository& repo, std::shared_ptr<ClientProfile> profile,
                        std::function<void()> after_delete,
                        std::function<void(std::shared_ptr<Session>)> on_load,
                        MessageBoxes& boxes = standard_message_boxes());

    const RoundViewerWidgets& widgets() const { return w_; }
    const std::optional<Session>& shown_round() const { return shown_; }

    void delete_selected();
    void load_shown();

private:
    void show_selected();

    ClientRepository& repo_;
    std::shared_ptr<ClientProfile> profile_;
    std::function<void()> after_delete_;
    std::function<void(std::shared_ptr<Session>)> on_load_;
    MessageBoxes& boxes_;
    RoundViewerWidgets w_;
    std::optional<Session> shown_;
};

}  // namespace tessomir::ui
