// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general saved-round viewer: it knows no store, only three callbacks. It keeps no copy
// of the rounds; every reload, selection, deletion and load asks get_sessions anew.
#include "core/records.h"
#include "core/round_report.h"
#include "core/stores.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/round_viewer_layout.h"
#include "ui/dialogs/report_panel.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

namespace tessomir::ui {

using SessionList = std::vector<std::shared_ptr<Session>>;

class SessionHistoryDialog : public QDialog {
    Q_OBJECT
public:
    SessionHistoryDialog(QWidget* owner, const QString& title,
                         std::function<SessionList()> get_sessions,
                         std::function<void(int index)> on_delete = {},
                         std::function<void(std::shared_ptr<Session>)> on_load = {},
                         MessageBoxes& boxes = standard_message_boxes());

    const RoundViewerWidgets& widgets() const { return w_; }
    int selected_index() const { return selected_index_; }

    void reload();
    void delete_selected();
    void load_selected();
    // "导出本轮报告": the shown round's report to the chosen Word or PDF file.
    void export_selected_report();

    // Whose utterances the analyses are about (the report's words); the trainee's by default.
    void set_report_perspective(ReportPerspective perspective) { perspective_ = perspective; }
    void set_report_file_chooser(ReportFileChooser chooser) { choose_report_file_ = std::move(chooser); }

private:
    void show_selected();

    std::function<SessionList()> get_sessions_;
    std::function<void(int)> on_delete_;
    std::function<void(std::shared_ptr<Session>)> on_load_;
    MessageBoxes& boxes_;
    RoundViewerWidgets w_;
    int selected_index_ = -1;

    // Whether the picked round is in `rounds`: without a pick the hint box, and with a list that
    // changed under the viewer a reload, answer false.
    bool picked_round_in(const SessionList& rounds);
    ReportPerspective perspective_ = ReportPerspective::Trainee;
    ReportFileChooser choose_report_file_ = choose_report_file;
};

namespace ClientModeHistoryTexts {
inline const QString TITLE = QStringLiteral("我的咨询记录");
inline const QString EMPTY = QStringLiteral("暂无咨询记录。结束咨询时可选择保存当前对话。");
}  // namespace ClientModeHistoryTexts

// The client-mode history: with an empty store the "暂无咨询记录…" box and no window;
// otherwise the viewer over the store (delete by position, load the round alone). Its reports
// are about the AI counsellor's lines.
// Returns the opened viewer (shown, application-modal, deleted on close), or nullptr.
SessionHistoryDialog* open_client_mode_history(QWidget* window, ClientModeSessionStore& store,
                                               std::function<void(std::shared_ptr<Session>)> load_session,
                                               MessageBoxes& boxes = standard_message_boxes());

}  // namespace tessomir::ui
