#pragma once
// The main window: two toolbar rows, the horizontal paned window with the conversation area
// (transcript above the input area) and the supervisor panel, and the status bar. It is the
// engine's View: every display operation the engine asks for lands here and is forwarded to
// the pane that owns it. Its own timers run on the Scheduler.
#include "core/json_fwd.h"
#include "engine/view.h"

#include "ui/dialogs/save_progress_dialog.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace tessomir {
class Scheduler;
}

namespace tessomir::ui {

class InputBox;
class InputBoxBinding;
class ExportMenu;
class MessageBoxes;
class PanedWindow;
class SashMemory;
class StatusBar;
class QuestionBox;
class SupervisorView;
class TaggedTextView;
class Toolbar;
class TranscriptView;
class ToolTip;

class MainWindow : public QWidget, public View {
    Q_OBJECT
public:
    static inline const QString TITLE = QStringLiteral("Tessomir");
    static constexpr int WIDTH = 1400;
    static constexpr int HEIGHT = 860;
    static constexpr int MIN_WIDTH = 1200;
    static constexpr int MIN_HEIGHT = 760;

    explicit MainWindow(Scheduler& scheduler, MessageBoxes* boxes = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- View ----
    void create_widgets(CounselingApp& app) override;
    void show_api_dialog() override;
    void insert_message_to_display(const QString& role, const QString& content,
                                   const Json& analysis) override;
    void refresh_display(bool keep_position) override;
    void clear_supervisor() override;
    void set_hint(const QString& text) override;
    void clear_hint() override;
    void flash_hint(const QString& text, int duration_ms = 4000) override;
    void update_status() override;
    void clear_placeholder() override;
    QString input_text() const override;
    void clear_input() override;
    void set_input_locked(bool locked) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    void show_info(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    void show_error(const QString& title, const QString& text) override;
    void set_timer_text(const QString& text) override;
    void set_client_button_label(const QString& text) override;
    void update_role_selector() override;
    void update_role_visibility() override;
    void update_therapy_selector() override;
    void append_suggestion(const QString& speaker, const QString& text) override;
    void reveal_analysis(int index) override;
    void show_analysis_pending(int index) override;
    QString quote_source_text() const override;
    void clear_supervisor_placeholder() override;
    QString supervisor_entry_text() const override;
    std::vector<std::pair<int, int>> supervisor_quote_ranges() const override;
    void append_quote(const QString& lead, const QString& token) override;
    void clear_supervisor_entry() override;
    void hide_quote_delete_button() override;
    void show_talk_button(bool recording) override;
    void focus_transcript() override;
    void open_save_progress(const QString& title) override;
    void set_save_progress_text(const QString& text) override;
    void stop_save_progress() override;
    void close_save_progress() override;

    // ---- the window's own operations ----
    void update_button_styles();
    void update_gender_visibility();
    void update_client_visibility();
    void on_font_change(const QString& preset);
    void toggle_suggestion_display(bool shown);
    void show_settings_menu();
    void show_about();
    void show_client_manager();
    void show_client_history();
    void add_custom_therapy();
    void delete_custom_therapy();
    void show_export_menu();

    // ---- widgets (tests and the engine-facing code read them) ----
    Toolbar* toolbar() const { return toolbar_; }
    StatusBar* status_bar() const { return status_bar_; }
    PanedWindow* paned() const { return paned_; }
    PanedWindow* chat_paned() const { return chat_paned_; }
    PanedWindow* supervisor_paned() const { return supervisor_paned_; }
    TranscriptView* chat_display() const { return chat_display_; }
    SupervisorView* supervisor_suggestion() const { return supervisor_suggestion_; }
    InputBox* input_entry() const { return input_entry_; }
    QuestionBox* supervisor_entry() const { return supervisor_entry_; }
    QPushButton* send_btn() const { return send_btn_; }
    QPushButton* voice_btn() const { return voice_btn_; }
    QPushButton* quote_btn() const { return quote_btn_; }
    QPushButton* supervisor_send_btn() const { return supervisor_send_btn_; }
    QPushButton* clear_supervisor_btn() const { return clear_supervisor_btn_; }
    QCheckBox* suggestion_toggle() const { return suggestion_toggle_; }
    QFrame* suggestion_frame() const { return suggestion_frame_; }
    SashMemory* sash_memory() const { return sash_memory_; }
    const std::vector<ToolTip*>& tooltips() const { return tooltips_; }
    CounselingApp* app() const { return app_; }
    QMenu* settings_menu() const { return settings_menu_; }
    ExportMenu* export_menu() const { return export_menu_; }
    // The dialog opened last from the window while it is still open (API, about, clients,
    // history), else nullptr.
    QDialog* open_dialog() const { return open_dialog_.data(); }
    SaveProgressDialog* save_progress() const { return save_progress_.data(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build_main_content();
    QWidget* build_conversation_area();
    QWidget* build_supervisor_panel();
    void connect_controls();
    void add_tooltips();
    void sync_therapy_menu();
    bool focus_in_input_boxes() const;
    // Shows a dialog modal to the whole program without a nested event loop; it deletes
    // itself when closed. Returns false when another one is still open.
    bool show_modal(QDialog* dialog);
    QString custom_therapies_file() const;
    void connect_icon_events();

    Scheduler& scheduler_;
    MessageBoxes* boxes_;
    CounselingApp* app_ = nullptr;

    Toolbar* toolbar_ = nullptr;
    StatusBar* status_bar_ = nullptr;
    PanedWindow* paned_ = nullptr;
    PanedWindow* chat_paned_ = nullptr;
    PanedWindow* supervisor_paned_ = nullptr;
    QFrame* chat_container_ = nullptr;
    QFrame* supervisor_container_ = nullptr;
    QFrame* suggestion_frame_ = nullptr;
    TranscriptView* chat_display_ = nullptr;
    SupervisorView* supervisor_suggestion_ = nullptr;
    InputBox* input_entry_ = nullptr;
    QuestionBox* supervisor_entry_ = nullptr;
    QString hover_tag_;
    QMenu* settings_menu_ = nullptr;
    ExportMenu* export_menu_ = nullptr;
    QPointer<QDialog> open_dialog_;
    QPointer<SaveProgressDialog> save_progress_;
    QPushButton* voice_btn_ = nullptr;
    QPushButton* send_btn_ = nullptr;
    QPushButton* quote_btn_ = nullptr;
    QPushButton* supervisor_send_btn_ = nullptr;
    QPushButton* clear_supervisor_btn_ = nullptr;
    QCheckBox* suggestion_toggle_ = nullptr;
    SashMemory* sash_memory_ = nullptr;
    std::vector<ToolTip*> tooltips_;
    QString voice_btn_default_fg_;
    bool space_filter_installed_ = false;
    bool first_split_done_ = false;
    bool refocus_input_on_unlock_ = false;
};

}  // namespace tessomir::ui
