// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved rounds of one client profile, opened from the client manager. Entries are
// numbered by position; a deletion writes the client store and hands over to the manager,
// which re-reads and opens a fresh window.
#include "core/stores.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/round_viewer_layout.h"
#include "ui/dialogs/report_panel.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tessomir::ui {

class ProgressChartWindow;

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
    // Selects and shows the round at a position (the growth curve's click).
    void select_round(int index);
    // "导出本轮报告": the shown round's report to the chosen Word or PDF file.
    void export_shown_report();
    // "📈 成长曲线" of this profile; its clicks select the round here.
    ProgressChartWindow* open_progress();
    ProgressChartWindow* progress_window() const { return progress_; }
    void set_report_file_chooser(ReportFileChooser chooser) { choose_report_file_ = std::move(chooser); }

private:
    void show_selected();

    ClientRepository& repo_;
    std::shared_ptr<ClientProfile> profile_;
    std::function<void()> after_delete_;
    std::function<void(std::shared_ptr<Session>)> on_load_;
    MessageBoxes& boxes_;
    RoundViewerWidgets w_;
    std::optional<Session> shown_;
    int shown_index_ = -1;
    ReportFileChooser choose_report_file_ = choose_report_file;
    QPointer<ProgressChartWindow> progress_;
};

}  // namespace tessomir::ui
