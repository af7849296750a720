// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: two toolbar rows, the horizontal paned window with the conversation column
// (ConversationPanel) and the supervisor column (SupervisorPanel), and the status bar. It
// assembles them, wires their controls to the engine's operations and is the engine's View:
// every display operation the engine asks for lands here and is forwarded to the part that
// owns it. Its own timers run on the Scheduler.
#include "core/json_fwd.h"
#include "engine/view.h"

#include "ui/dialogs/save_progress_dialog.h"
#include "ui/dialogs/therapy_dialogs.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;

namespace tessomir {
class Scheduler;
}

namespace tessomir::ui {

class ConversationPanel;
class InputBox;
class ExportMenu;
class FindBar;
class MessageBoxes;
class PanedWindow;
class SashMemory;
class StatusBar;
class QuestionBox;
class SupervisorPanel;
class SupervisorView;
class Toolbar;
class TranscriptView;
class ToolTip;
class WindowInputFilter;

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
    void close_window() override;
    void insert_message_to_display(int index, const QString& role, const QString& content,
                                   const Json& analysis) override;
    void refresh_display(bool keep_position) override;
    void update_analysis_card(int index) override;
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
    SaveChoice ask_save_discard_cancel(const QString& title, const QString& text) override;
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
    void set_question_pending(bool pending) override;
    void append_system_notice(const QString& text) override;
    void wait_with_save_progress(const std::function<bool()>& finished) override;
    void start_streaming_card(const QString& role) override;
    void append_streaming_text(const QString& text) override;
    void finish_streaming_card() override;
    void discard_streaming_card() override;
    void start_streaming_suggestion(const QString& speaker) override;
    void append_streaming_suggestion(const QString& text) override;
    void finish_streaming_suggestion() override;
    void discard_streaming_suggestion() override;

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
    void open_find_bar();   // Ctrl+F
    // The style menu's choice: to the engine, the tooltip and the stored choice.
    void on_client_style_change(const QString& style);

    // ---- the window's own state ----
    // The transcript's and the supervisor pane's font sizes of the chosen preset.
    int chat_font_size() const { return chat_font_size_; }
    int supervisor_font_size() const { return supervisor_font_size_; }
    bool show_suggestion() const;

    // ---- widgets (tests and the engine-facing code read them) ----
    Toolbar* toolbar() const { return toolbar_; }
    StatusBar* status_bar() const { return status_bar_; }
    PanedWindow* paned() const { return paned_; }
    ConversationPanel* conversation_panel() const { return conversation_; }
    SupervisorPanel* supervisor_panel() const { return supervisor_; }
    PanedWindow* chat_paned() const;
    PanedWindow* supervisor_paned() const;
    TranscriptView* chat_display() const;
    SupervisorView* supervisor_suggestion() const;
    InputBox* input_entry() const;
    QuestionBox* supervisor_entry() const;
    QPushButton* send_btn() const;
    QPushButton* voice_btn() const;
    QPushButton* quote_btn() const;
    QPushButton* supervisor_send_btn() const;
    QPushButton* clear_supervisor_btn() const;
    QCheckBox* suggestion_toggle() const;
    QFrame* suggestion_frame() const;
    SashMemory* sash_memory() const { return sash_memory_; }
    const std::vector<ToolTip*>& tooltips() const { return tooltips_; }
    // The client-style menu's tooltip; its text describes the chosen style.
    ToolTip* client_style_tooltip() const { return client_style_tip_; }
    ToolTip* therapy_tooltip() const { return therapy_tip_; }
    CounselingApp* app() const { return app_; }
    QMenu* settings_menu() const { return settings_menu_; }
    // The settings menu's checkable "流式显示回复" (made with the menu).
    QAction* stream_action() const { return stream_action_; }
    ExportMenu* export_menu() const { return export_menu_; }
    // The dialog opened last from the window while it is still open (API, about, clients,
    // history), else nullptr.
    QDialog* open_dialog() const { return open_dialog_.data(); }
    SaveProgressDialog* save_progress() const { return save_progress_.data(); }
    FindBar* find_bar() const { return find_bar_; }              // built on the first Ctrl+F
    // Quit, find, export, settings, about: the window's keyboard shortcuts.
    const std::vector<QAction*>& shortcuts() const { return shortcuts_; }

    // Keeps the window's geometry and maximised state for the next start (done on close).
    void remember_geometry() const;

protected:
    void showEvent(QShowEvent* event) override;
    // The first one tells the engine, once it has been handled, that the window is on screen.
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_main_content(QWidget* parent);
    void connect_controls();
    void add_tooltips();
    void add_shortcuts();
    void sync_therapy_menu();
    // Shows a dialog modal to the whole program without a nested event loop; it deletes
    // itself when closed. Returns false when another one is still open.
    bool show_modal(QDialog* dialog);
    // What the therapy dialogs change through the engine, and how the menu follows.
    TherapyListHooks therapy_hooks();

    Scheduler& scheduler_;
    MessageBoxes* boxes_;
    CounselingApp* app_ = nullptr;

    Toolbar* toolbar_ = nullptr;
    StatusBar* status_bar_ = nullptr;
    PanedWindow* paned_ = nullptr;
    ConversationPanel* conversation_ = nullptr;
    SupervisorPanel* supervisor_ = nullptr;
    WindowInputFilter* input_filter_ = nullptr;
    QMenu* settings_menu_ = nullptr;
    QAction* stream_action_ = nullptr;
    ExportMenu* export_menu_ = nullptr;
    QPointer<QDialog> open_dialog_;
    QPointer<SaveProgressDialog> save_progress_;
    SashMemory* sash_memory_ = nullptr;
    std::vector<ToolTip*> tooltips_;
    int chat_font_size_ = 16;
    int supervisor_font_size_ = 14;
    ToolTip* client_style_tip_ = nullptr;
    ToolTip* therapy_tip_ = nullptr;   // the full name of the approach shown
    bool first_split_done_ = false;
    bool first_paint_reported_ = false;
    QRect opened_normal_;
    FindBar* find_bar_ = nullptr;
    std::vector<QAction*> shortcuts_;
};

}  // namespace tessomir::ui
