// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include "core/app_config.h"
#include "core/constants.h"
#include "engine/client_styles.h"
#include "core/json.h"
#include "core/logging.h"
#include "engine/counseling_app.h"
#include "engine/scheduler.h"
#include "engine/texts.h"
#include "ui/conversation_panel.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/save_progress_dialog.h"
#include "ui/dialogs/session_history_dialog.h"
#include "ui/export_menu.h"
#include "ui/find_bar.h"
#include "ui/font_presets.h"
#include "ui/input_box.h"
#include "ui/question_box.h"
#include "ui/sash_memory.h"
#include "ui/status_bar.h"
#include "ui/supervisor_panel.h"
#include "ui/supervisor_view.h"
#include "ui/theme.h"
#include "ui/tool_tip.h"
#include "ui/toolbar.h"
#include "ui/transcript_view.h"
#include "ui/window_input_filter.h"
#include "ui/window_shortcuts.h"
#include "ui/ui_settings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessomir::ui {

namespace {

// How often the save wait looks whether the pool's work has finished.
constexpr int kSaveWaitPollMs = 10;

const QString kMenuApi = QStringLiteral("API 设置");
const QString kMenuAbout = QStringLiteral("关于");
const QString kMenuStream = QStringLiteral("流式显示回复");

const QString kTipManageClients = QStringLiteral("选择/管理来访者");
const QString kTipAddTherapy = QStringLiteral("添加自定义流派");
const QString kTipDelTherapy = QStringLiteral("删除当前选中的自定义流派");
const QString kTipAnalysis = QStringLiteral(
    "开启后每次对话自动进行督导师分析，技术/目的显示在消息下方，建议显示在右侧督导师窗格");
const QString kTipVoice = QStringLiteral("开启后AI回复将自动语音播报");
const QString kTipHistory = QStringLiteral("查看我来访者模式下的历史咨询记录");
const QString kTipTimer = QStringLiteral("本次会话已进行时长（发送第一条消息后开始计时）");

}  // namespace

// Only the geometry is settled here, because the widgets need a CounselingApp and wait for
// create_widgets. A null boxes falls back to the standard message boxes, so boxes_ can be used
// without a check.
MainWindow::MainWindow(Scheduler& scheduler, MessageBoxes* boxes, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler),
      boxes_(boxes ? boxes : &standard_message_boxes()) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(TITLE);
    // The wanted sizes where the screen holds them; a window that does not fit opens maximised.
    const WindowFit fit = restore_window_geometry(QSize(WIDTH, HEIGHT), QSize(MIN_WIDTH, MIN_HEIGHT));
    setMinimumSize(fit.minimum);
    setGeometry(fit.normal);
    // Kept for remember_geometry, which needs a normal rectangle even if the window is never taken
    // out of the maximised state.
    opened_normal_ = fit.normal;
    if (fit.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Stores the normal rectangle along with the maximised flag, not the maximised rectangle itself.
// Otherwise a window closed while maximised would come back with a normal size that fills the
// screen.
void MainWindow::remember_geometry() const {
    // A window that opened maximised has no normal geometry of its own yet.
    QRect normal = isMaximized() ? normalGeometry() : geometry();
    if (!normal.isValid()) {
        normal = opened_normal_;
    }
    store_window_geometry(normal, isMaximized());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The engine decides: a round in progress is offered for saving first (or the save that
    // runs is awaited).
    if (app_ && !app_->confirm_close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        remember_geometry();
    }
}

MainWindow::~MainWindow() {
    // The application's filter goes first: it looks at the columns' widgets, which die with
    // the window. Tooltips and the status bar cancel their timers with the Scheduler as they go.
    delete input_filter_;
}

// ---------------------------------------------------------------- building

void MainWindow::create_widgets(CounselingApp& app) {
    app_ = &app;
    if (toolbar_) {
        return;  // every widget is created once
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // 1. Toolbar; 2. the status bar (fixed height, so a shrinking window takes height from the
    // main content only); 3. the main content between them.
    toolbar_ = new Toolbar(this);
    status_bar_ = new StatusBar(scheduler_, this);
    // The columns are made inside their frame: a widget tree moved to another parent under the
    // style sheet is restyled, fonts and all, once more.
    auto* content = new QWidget(this);
    build_main_content(content);
    layout->addWidget(toolbar_);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(10, 10, 10, 10);
    content_layout->addWidget(paned_);
    layout->addWidget(content, 1);
    layout->addWidget(status_bar_);

    toolbar_->role_segment->set_selected(app.role());
    toolbar_->set_therapies(app.all_therapies(), app.therapy_approach());
    toolbar_->gender_combo->setCurrentText(app.counselor_gender());
    toolbar_->analysis_toggle->setChecked(app.real_time_analysis());
    toolbar_->voice_toggle->setChecked(app.voice_output_enabled());
    toolbar_->set_client_button_name(app.current_client() ? app.current_client()->name : QString());
    toolbar_->set_font_preset(initial_font_preset(app.config().font_preset));
    app.set_client_style(stored_client_style());
    app.set_stream_replies(stored_stream_replies());
    toolbar_->set_client_style(app.client_style());

    connect_controls();
    add_tooltips();
    add_shortcuts();

    // 4. segment and status; 5. the font preset shown; 6. sash memory and its restore;
    // 7. role-dependent visibility.
    update_button_styles();
    update_status();
    on_font_change(toolbar_->font_combo->currentText());
    sash_memory_ = new SashMemory(app.config(), paned_, chat_paned(), supervisor_paned(),
                                  [this] { return show_suggestion(); }, this);
    sash_memory_->set_save_failure_report(
        [this](const QString& error) { flash_hint(texts::SETTINGS_SAVE_FAILED.arg(error), 4000); });
    scheduler_.single_shot(SashMemory::RESTORE_DELAY_MS, [w = QPointer<MainWindow>(this)] {
        if (w && w->sash_memory_) {
            w->sash_memory_->apply_sash_positions();
        }
    });
    update_gender_visibility();
    update_client_visibility();

    // The space bar anywhere in the window: push-to-talk (the input boxes type a blank).
    WindowInputFilter::Targets targets;
    targets.window = this;
    targets.talk_button = voice_btn();
    targets.transcript = chat_display();
    targets.supervisor_pane = supervisor_suggestion();
    targets.input_box = input_entry();
    targets.question_box = supervisor_entry();
    input_filter_ = new WindowInputFilter(
        targets, [this]() -> PushToTalk* { return app_ ? &app_->push_to_talk() : nullptr; }, this);
    input_filter_->install();
}

// Makes the horizontal splitter with the conversation on the left and the supervisor column on the
// right. It needs app_ to be set, and the caller puts paned_ into a layout afterwards.
void MainWindow::build_main_content(QWidget* parent) {
    paned_ = new PanedWindow(Qt::Horizontal, parent);
    paned_->setObjectName(QStringLiteral("paned"));
    paned_->setHandleWidth(8);
    paned_->setChildrenCollapsible(false);
    // The selector names this one splitter, so the splitters nested inside the columns do not
    // inherit its background and border. It depends on the object name set above.
    paned_->setStyleSheet(QStringLiteral("QSplitter#paned { background: %1; border: 1px solid %2; }")
                              .arg(Theme::COLOR_BG, Theme::COLOR_BORDER));
    conversation_ = new ConversationPanel(scheduler_, paned_);
    conversation_->attach(*app_);
    supervisor_ = new SupervisorPanel(scheduler_, paned_);
    paned_->addWidget(conversation_);
    paned_->addWidget(supervisor_);
    // Explicit minimums, so a stored sash lands where the clamp puts it rather than where the
    // panes' content would like to stop it. The supervisor column's is a little below the
    // narrowest the restore clamp can make it (its 200 px reserve less the sash and the
    // borders); its title and buttons stay whole there.
    conversation_->setMinimumWidth(100);
    supervisor_->setMinimumWidth(180);
    // The first pane gets its requested width, the last takes up the difference (see
    // showEvent). Later the conversation area takes every change of width, so a narrower
    // window never squeezes the supervisor column.
    paned_->setStretchFactor(0, 1);
    paned_->setStretchFactor(1, 0);
    // These are requests only: the window has not been laid out yet. showEvent divides the real
    // width once it is known.
    paned_->setSizes({1200, 300});
}

// ---------------------------------------------------------------- the columns' widgets

PanedWindow* MainWindow::chat_paned() const { return conversation_ ? conversation_->chat_paned() : nullptr; }
// The accessors in this group return null until build_main_content has made the panels.
// connect_controls and the handlers use the results unchecked, so they depend on that order.
TranscriptView* MainWindow::chat_display() const { return conversation_ ? conversation_->chat_display() : nullptr; }
InputBox* MainWindow::input_entry() const { return conversation_ ? conversation_->input_entry() : nullptr; }
QPushButton* MainWindow::send_btn() const { return conversation_ ? conversation_->send_btn() : nullptr; }
QPushButton* MainWindow::voice_btn() const { return conversation_ ? conversation_->voice_btn() : nullptr; }
PanedWindow* MainWindow::supervisor_paned() const { return supervisor_ ? supervisor_->supervisor_paned() : nullptr; }
SupervisorView* MainWindow::supervisor_suggestion() const {
    return supervisor_ ? supervisor_->supervisor_suggestion() : nullptr;
}
QuestionBox* MainWindow::supervisor_entry() const { return supervisor_ ? supervisor_->supervisor_entry() : nullptr; }
QPushButton* MainWindow::quote_btn() const { return supervisor_ ? supervisor_->quote_btn() : nullptr; }
QPushButton* MainWindow::supervisor_send_btn() const {
    return supervisor_ ? supervisor_->supervisor_send_btn() : nullptr;
}
QPushButton* MainWindow::clear_supervisor_btn() const {
    return supervisor_ ? supervisor_->clear_supervisor_btn() : nullptr;
}
QCheckBox* MainWindow::suggestion_toggle() const { return supervisor_ ? supervisor_->suggestion_toggle() : nullptr; }
QFrame* MainWindow::suggestion_frame() const { return supervisor_ ? supervisor_->suggestion_frame() : nullptr; }
// Without a supervisor column the suggestion area counts as shown.
bool MainWindow::show_suggestion() const { return !supervisor_ || supervisor_->show_suggestion(); }

// Wires the controls to the app. The lambdas capture only this and reach the app through app_, and
// with the window as context object the connections end when it is destroyed.
void MainWindow::connect_controls() {
    Toolbar* t = toolbar_;
    connect(t->role_segment, &RoleSegment::chosen, this, [this](const QString& role) {
        app_->set_role(role);
        // The segment and the controls follow the role the engine settled on (a declined
        // switch keeps the old one).
        update_button_styles();
        update_gender_visibility();
        update_client_visibility();
        update_status();
    });
    connect(t, &Toolbar::therapy_chosen, this, [this](const QString& name) {
        app_->set_therapy(name);
        // The list is refilled from the app after the choice, so the menu shows the therapy the
        // app now holds, whether or not it took the chosen one.
        sync_therapy_menu();
    });
    connect(t, &Toolbar::gender_chosen, this, [this](const QString& gender) {
        app_->on_gender_change(gender);
        update_status();
    });
    connect(t, &Toolbar::font_preset_chosen, this, &MainWindow::on_font_change);
    connect(t, &Toolbar::client_style_chosen, this, &MainWindow::on_client_style_change);
    connect(t->analysis_toggle, &QCheckBox::toggled, this,
            [this](bool on) { app_->set_real_time_analysis(on); });
    connect(t->voice_toggle, &QCheckBox::toggled, this,
            [this](bool on) { app_->set_voice_output(on); });
    connect(t->end_session_btn, &QPushButton::clicked, this, [this] {
        app_->end_session();
        update_button_styles();
    });
    connect(t->settings_btn, &QPushButton::clicked, this, &MainWindow::show_settings_menu);
    connect(t->export_btn, &QPushButton::clicked, this, &MainWindow::show_export_menu);
    connect(t->manage_clients_btn, &QPushButton::clicked, this, &MainWindow::show_client_manager);
    connect(t->client_history_btn, &QPushButton::clicked, this, &MainWindow::show_client_history);
    connect(t->add_therapy_btn, &QPushButton::clicked, this, &MainWindow::add_custom_therapy);
    connect(t->del_therapy_btn, &QPushButton::clicked, this, &MainWindow::delete_custom_therapy);

    // Return in the box and the send button lead to the same call, so both ways of sending behave
    // alike. The question box below is wired in the same manner with supervisor_send.
    input_entry()->set_on_send([this] { app_->send_message(); });
    connect(send_btn(), &QPushButton::clicked, this, [this] { app_->send_message(); });
    connect(conversation_, &ConversationPanel::analysis_icon_clicked, this,
            [this](int index) { app_->on_analysis_click(index); });
    connect(supervisor_send_btn(), &QPushButton::clicked, this, [this] { app_->supervisor_send(); });
    connect(quote_btn(), &QPushButton::clicked, this, [this] { app_->quote_selected_text(); });
    connect(clear_supervisor_btn(), &QPushButton::clicked, this, &MainWindow::clear_supervisor);
    supervisor_entry()->set_on_send([this] { app_->supervisor_send(); });
    // When a quote is deleted in the question box, the app is told its token, so the app's record
    // of quotes can follow the text.
    supervisor_entry()->set_on_quote_deleted([this](const QString& token) { app_->forget_quote(token); });
}

void MainWindow::add_tooltips() {
    Toolbar* t = toolbar_;
    const std::pair<QWidget*, QString> tips[] = {
        {t->manage_clients_btn, kTipManageClients}, {t->add_therapy_btn, kTipAddTherapy},
        {t->del_therapy_btn, kTipDelTherapy},       {t->analysis_toggle, kTipAnalysis},
        {t->voice_toggle, kTipVoice},               {t->client_history_btn, kTipHistory},
        {t->session_timer_label, kTipTimer},
    };
    for (const auto& [widget, text] : tips) {
        tooltips_.push_back(new ToolTip(widget, text, scheduler_));
    }
    client_style_tip_ = new ToolTip(t->client_style_menu, client_style(app_->client_style()).tooltip, scheduler_);
    // A long approach name of the user's own may be cut in the box: the tip shows it whole.
    therapy_tip_ = new ToolTip(t->therapy_menu, t->therapy_menu->currentText(), scheduler_);
    connect(t->therapy_menu, &QComboBox::currentTextChanged, therapy_tip_, &ToolTip::set_text);
}

void MainWindow::add_shortcuts() {
    const std::vector<WindowShortcut> shortcuts = {
        {QKeySequence(QStringLiteral("Ctrl+Q")), QStringLiteral("退出"), [this] { close(); }},
        {QKeySequence(QStringLiteral("Ctrl+F")), QStringLiteral("查找"), [this] { open_find_bar(); }},
        {QKeySequence(QStringLiteral("Ctrl+E")), QStringLiteral("导出"), [this] { show_export_menu(); }},
        {QKeySequence(QStringLiteral("Ctrl+,")), QStringLiteral("设置"), [this] { show_settings_menu(); }},
        {QKeySequence(Qt::Key_F1), QStringLiteral("关于"), [this] { show_about(); }},
    };
    shortcuts_ = install_window_shortcuts(this, shortcuts);
    // The export and settings buttons carry no tooltip of their own; their shortcut goes into
    // what assistive technology reads out.
    toolbar_->export_btn->setAccessibleDescription(shortcuts[2].name + shortcut_note(shortcuts[2].keys));
    toolbar_->settings_btn->setAccessibleDescription(shortcuts[3].name + shortcut_note(shortcuts[3].keys));
}

// ---------------------------------------------------------------- window operations

void MainWindow::update_button_styles() {
    // Does nothing until both the toolbar and the app exist, so a call that comes before
    // create_widgets has no effect. The two visibility methods and sync_therapy_menu below check
    // the same way.
    if (toolbar_ && app_) {
        toolbar_->role_segment->set_selected(app_->role());
    }
}

void MainWindow::update_gender_visibility() {
    if (toolbar_ && app_) {
        // The toolbar is told true only in the CLIENT role; update_client_visibility does the
        // reverse and passes true only for COUNSELOR. For another role both are false.
        toolbar_->update_gender_visibility(app_->role() == Role::CLIENT);
    }
}

void MainWindow::update_client_visibility() {
    if (toolbar_ && app_) {
        toolbar_->update_client_visibility(app_->role() == Role::COUNSELOR);
    }
}

void MainWindow::sync_therapy_menu() {
    if (toolbar_ && app_) {
        toolbar_->set_therapies(app_->all_therapies(), app_->therapy_approach());
    }
}

// Applies a preset to both text views and then redraws the transcript with keep_position set, so
// that a size change asks to stay where the reader was. The preset reaches the app last, after the
// display has taken the new sizes.
void MainWindow::on_font_change(const QString& preset) {
    if (!app_) {
        return;
    }
    const FontSizes sizes = font_sizes_for_preset(preset);
    chat_font_size_ = sizes.chat;
    supervisor_font_size_ = sizes.supervisor;
    chat_display()->set_font_size(sizes.chat);
    supervisor_suggestion()->set_font_size(sizes.supervisor);
    refresh_display(true);
    app_->set_font_preset(preset);
}

void MainWindow::toggle_suggestion_display(bool shown) { supervisor_->toggle_suggestion_display(shown); }

void MainWindow::show_settings_menu() {
    if (!settings_menu_) {
        settings_menu_ = new QMenu(this);
        settings_menu_->setObjectName(QStringLiteral("settings_menu"));
        settings_menu_->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
        connect(settings_menu_->addAction(kMenuApi), &QAction::triggered, this,
                &MainWindow::show_api_dialog);
        stream_action_ = settings_menu_->addAction(kMenuStream);
        stream_action_->setObjectName(QStringLiteral("stream_replies_action"));
        stream_action_->setCheckable(true);
        stream_action_->setChecked(app_->stream_replies());
        connect(stream_action_, &QAction::toggled, this, [this](bool on) {
            app_->set_stream_replies(on);
            store_stream_replies(on);
        });
        connect(settings_menu_->addAction(kMenuAbout), &QAction::triggered, this,
                &MainWindow::show_about);
    }
    // Top-left corner at the button's bottom-left corner.
    QPushButton* b = toolbar_->settings_btn;
    settings_menu_->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void MainWindow::open_find_bar() {
    if (!find_bar_) {
        find_bar_ = new FindBar(chat_display());
        input_filter_->set_find_bar(find_bar_);
    }
    find_bar_->open();
}

void MainWindow::show_export_menu() {
    if (!export_menu_) {
        // The sources are functions, not values, because the menu is made once and kept. Each call
        // reads the messages, role and therapy as they are at that moment, not as they were when
        // the menu was first opened.
        ExportSources sources;
        sources.messages = [this]() -> const std::vector<ConversationMessage>& { return app_->messages(); };
        sources.role = [this] { return app_->role(); };
        sources.therapy = [this] { return app_->therapy_approach(); };
        sources.supervisor_text = [this] { return supervisor_suggestion()->plain_text(); };
        sources.flash_hint = [this](const QString& text, int ms) { flash_hint(text, ms); };
        sources.word_writer_available = [this] { return app_->availability().docx_writer; };
        sources.pdf_writer_available = [this] { return app_->availability().pdf_writer; };
        export_menu_ = new ExportMenu(std::move(sources), this);
    }
    export_menu_->popup(toolbar_->export_btn);
}

// Takes ownership of the dialog and lets one be open at a time. With another one open, the new
// dialog is deleted unseen, the open one comes to the front and the result is false; callers must
// not touch their pointer after that.
bool MainWindow::show_modal(QDialog* dialog) {
    if (open_dialog_) {
        delete dialog;
        open_dialog_->raise();
        open_dialog_->activateWindow();
        return false;
    }
    // Closing deletes the dialog, which is why callers pass a fresh one each time. show does not
    // block, so the method returns true while the dialog is still open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    open_dialog_ = dialog;
    dialog->show();
    return true;
}

void MainWindow::show_about() { show_modal(new AboutDialog(this)); }

void MainWindow::show_client_manager() {
    ClientManagerHooks hooks;
    hooks.refresh = [this] { app_->refresh_client_list(); };
    hooks.select_client = [this](std::shared_ptr<ClientProfile> profile) {
        app_->select_client(profile);
    };
    // The app takes a plain Session pointer here. The shared pointer in the parameter keeps the
    // session alive until load_session returns.
    hooks.load_session = [this](std::shared_ptr<Session> round, std::shared_ptr<ClientProfile> profile) {
        app_->load_session(round.get(), profile);
    };
    hooks.submit_job = [this](std::function<void()> job) { app_->submit_job(std::move(job)); };
    show_modal(new ClientManagerDialog(this, app_->client_repo(), app_->config(), std::move(hooks), *boxes_));
}

void MainWindow::show_client_history() {
    // Checked here rather than through show_modal, because open_client_mode_history creates the
    // dialog itself and returns it already made.
    if (open_dialog_) {
        open_dialog_->raise();
        return;
    }
    // The dialog is recorded in open_dialog_ so that show_modal sees it too and opens nothing
    // beside it. Sessions loaded from here carry no client profile, hence the nullptr.
    open_dialog_ = open_client_mode_history(
        this, app_->client_mode_store(),
        [this](std::shared_ptr<Session> round) { app_->load_session(round.get(), nullptr); },
        *boxes_);
}

TherapyListHooks MainWindow::therapy_hooks() {
    TherapyListHooks hooks;
    hooks.add = [this](const QString& name) { return app_->add_custom_therapy(name); };
    hooks.is_custom = [this](const QString& name) { return app_->is_custom_therapy(name); };
    hooks.remove = [this](const QString& name) { return app_->delete_custom_therapy(name); };
    // Only changes what the toolbar shows: the list comes from the app, but the selected entry is
    // the name passed in. The set_therapy hook below also changes the app's therapy and then
    // refills the menu from it.
    hooks.show_list = [this](const QString& shown) { toolbar_->set_therapies(app_->all_therapies(), shown); };
    hooks.set_therapy = [this](const QString& therapy) {
        app_->set_therapy(therapy);
        sync_therapy_menu();
    };
    return hooks;
}

// The ui:: prefix is needed: inside the class the plain name finds this member, which hides the
// free function of the same name. The same holds for delete_custom_therapy.
void MainWindow::add_custom_therapy() { ui::add_custom_therapy(this, therapy_hooks(), *boxes_); }

void MainWindow::delete_custom_therapy() {
    // The therapy to delete is the one the toolbar shows at this moment.
    ui::delete_custom_therapy(this, toolbar_->therapy_menu->currentText(), therapy_hooks(), *boxes_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (first_split_done_ || !paned_) {
        return;
    }
    // Set at the first showing, so hiding and showing the window again does not undo a division
    // the user has made since.
    first_split_done_ = true;
    // The two requested widths (1200 + 300) do not fit a 1400 px window. Taking the shortfall
    // from the last pane would squeeze the supervisor column to about 170 px and clip its
    // question row; the conversation area gives it up instead. A remembered sash still wins
    // 400 ms later.
    layout()->activate();
    // The layout was activated just above so that this is the laid-out width. The handle is taken
    // off because setSizes divides only the space of the panes.
    const int total = paned_->contentsRect().width() - paned_->handleWidth();
    // With a total of 1372 the panes get 1072 and 300. With 1600 they get 1200 and 400, so extra
    // width starts out in the supervisor column. At 400 or less the conversation would fall to its
    // minimum of 100 or below, and the splitter's own division stays.
    if (total > 300 + 100 && total < 1200 + 300) {
        paned_->setSizes({total - 300, 300});
    } else if (total >= 1200 + 300) {
        paned_->setSizes({1200, total - 1200});
    }
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Paint events before the app is set do not use up the report, so the app hears of the first
    // one it can act on.
    if (first_paint_reported_ || !app_) {
        return;
    }
    // Set before posting, so a second paint that comes before the posted call runs does not post
    // another.
    first_paint_reported_ = true;
    // Posted: the window's children are painted and the frame reaches the screen first.
    scheduler_.post([w = QPointer<MainWindow>(this)] {
        if (w && w->app_) {
            w->app_->on_window_painted();
        }
    });
}

// ---------------------------------------------------------------- View

void MainWindow::show_api_dialog() {
    if (!app_) {
        return;
    }
    // The dialog gets two ways back into the app: one to set up the services again, and one to
    // test a key with its endpoints. The test's result comes back through done, which is moved on
    // to the app.
    show_modal(new ApiSettingsDialog(this, app_->config(), [this] { app_->init_services(); }, *boxes_,
                                     [this](const QString& key, const Endpoints& endpoints, auto done) {
                                         app_->test_chat_connection(key, endpoints, std::move(done));
                                     }));
}

void MainWindow::open_save_progress(const QString& title) {
    // A progress dialog still open is closed first, so save_progress_ refers to one dialog and the
    // methods below act on the latest.
    if (save_progress_) {
        save_progress_->close();
    }
    auto* dialog = new SaveProgressDialog(this, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    save_progress_ = dialog;
    dialog->open_now();
}

void MainWindow::set_save_progress_text(const QString& text) {
    // Without a progress dialog these calls do nothing, so a save can report its steps whether or
    // not one was opened.
    if (save_progress_) {
        save_progress_->set_label(text);
    }
}

void MainWindow::stop_save_progress() {
    if (save_progress_) {
        save_progress_->stop();
    }
}

// Returns only when finished gives true, but keeps handling events meanwhile. The predicate runs
// on this thread, once at the start and then at every poll, so it has to be quick and must bear
// repeated calls.
void MainWindow::wait_with_save_progress(const std::function<bool()>& finished) {
    // Work that is already done returns here, without starting a loop or waiting for the first 10
    // ms tick.
    if (finished()) {
        return;
    }
    // A nested event loop: the dialog (modal, so the window takes no input) keeps drawing and
    // its bar running, and the desktop sees a live program, while the work runs on the pool.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kSaveWaitPollMs);
    // Capturing by reference holds because loop.exec below keeps this frame, and with it the
    // caller's predicate, alive. The timer is a local as well and stops when the method returns.
    connect(&poll, &QTimer::timeout, &loop, [&loop, &finished] {
        if (finished()) {
            loop.quit();
        }
    });
    poll.start();
    // A guarded pointer of its own: the dialog deletes itself on closing, which can happen while
    // the loop runs. It is then null, and the reset after the loop is skipped.
    QPointer<SaveProgressDialog> dialog = save_progress_;
    if (dialog) {
        dialog->set_busy(true);
    }
    loop.exec();
    if (dialog) {
        dialog->set_busy(false);
    }
}

void MainWindow::close_save_progress() {
    if (save_progress_) {
        save_progress_->close();
    }
}

void MainWindow::insert_message_to_display(int index, const QString& role, const QString& content,
                                           const Json& analysis) {
    if (conversation_) {
        conversation_->insert_message(index, role, content, analysis);
    }
}

void MainWindow::refresh_display(bool keep_position) {
    if (conversation_) {
        conversation_->refresh_display(keep_position);
    }
}

void MainWindow::update_analysis_card(int index) {
    if (conversation_) {
        conversation_->update_analysis_card(index);
    }
}

void MainWindow::clear_supervisor() {
    if (supervisor_) {
        supervisor_suggestion()->clear_supervisor();
    }
}

// Needs the status bar from create_widgets; unlike update_status, the hint methods do not check
// for it.
void MainWindow::set_hint(const QString& text) { status_bar_->set_hint(text); }
void MainWindow::clear_hint() { status_bar_->clear_hint(); }
void MainWindow::flash_hint(const QString& text, int duration_ms) {
    status_bar_->flash_hint(text, duration_ms);
}

void MainWindow::update_status() {
    // The app can ask for the status before the widgets exist, so a missing bar ends the call
    // quietly.
    if (!status_bar_ || !app_) {
        return;
    }
    const QString name = app_->current_client() ? app_->current_client()->name : QString();
    // The client's name goes in by pointer, so null can say that there is no current client, which
    // an empty name could not. The gender is read from the combo box, not from the app.
    status_bar_->set_status(status_text(app_->role(), app_->therapy_approach(),
                                        toolbar_->gender_combo->currentText(),
                                        app_->current_client() ? &name : nullptr, app_->client_style()));
}

void MainWindow::clear_placeholder() { conversation_->clear_placeholder(); }
QString MainWindow::input_text() const { return conversation_->input_text(); }
void MainWindow::clear_input() { conversation_->clear_input(); }
void MainWindow::set_input_locked(bool locked) { conversation_->set_input_locked(locked); }

bool MainWindow::ask_yes_no(const QString& title, const QString& text) {
    return boxes_->ask_yes_no(this, title, text);
}
SaveChoice MainWindow::ask_save_discard_cancel(const QString& title, const QString& text) {
    return boxes_->ask_save_discard_cancel(this, title, text);
}
void MainWindow::close_window() { close(); }
void MainWindow::show_info(const QString& title, const QString& text) {
    boxes_->info(this, title, text);
}
void MainWindow::show_warning(const QString& title, const QString& text) {
    boxes_->warning(this, title, text);
}
void MainWindow::show_error(const QString& title, const QString& text) {
    boxes_->error(this, title, text);
}

void MainWindow::set_timer_text(const QString& text) {
    toolbar_->session_timer_label->setText(text);
}

void MainWindow::set_client_button_label(const QString& text) {
    toolbar_->manage_clients_btn->setText(text);
}

void MainWindow::update_role_selector() { update_button_styles(); }

void MainWindow::on_client_style_change(const QString& style) {
    app_->set_client_style(style);   // rebuilds the status text
    // Read back from the app instead of using the argument, so the menu, the tooltip and the
    // stored setting all follow the style the app holds after the call.
    toolbar_->set_client_style(app_->client_style());
    client_style_tip_->set_text(client_style(app_->client_style()).tooltip);
    store_client_style(app_->client_style());
}

void MainWindow::update_role_visibility() {
    update_gender_visibility();
    update_client_visibility();
}

void MainWindow::update_therapy_selector() { sync_therapy_menu(); }

void MainWindow::append_suggestion(const QString& speaker, const QString& text) {
    supervisor_suggestion()->append_suggestion(speaker, text);
}

void MainWindow::append_system_notice(const QString& text) { supervisor_suggestion()->append_notice(text); }

void MainWindow::start_streaming_card(const QString& role) { conversation_->start_streaming_card(role); }

void MainWindow::append_streaming_text(const QString& text) { conversation_->append_streaming_text(text); }

// The complete message's card follows at once, in the same turn of the event loop.
void MainWindow::finish_streaming_card() { conversation_->end_streaming_card(); }

void MainWindow::discard_streaming_card() { conversation_->end_streaming_card(); }

void MainWindow::start_streaming_suggestion(const QString& speaker) {
    supervisor_suggestion()->start_streaming_card(speaker);
}

void MainWindow::append_streaming_suggestion(const QString& text) { supervisor_suggestion()->grow_card(text); }

void MainWindow::finish_streaming_suggestion() { supervisor_suggestion()->remove_growing_card(); }

void MainWindow::discard_streaming_suggestion() { supervisor_suggestion()->remove_growing_card(); }

void MainWindow::reveal_analysis(int index) { conversation_->reveal_analysis(index); }

void MainWindow::show_analysis_pending(int index) { conversation_->show_analysis_pending(index); }

// Finds the text to quote: the first view with a selection that is not blank wins, in the order
// transcript, supervisor pane, question box, input box. A selection left in the transcript
// therefore goes before a newer one in the input box.
QString MainWindow::quote_source_text() const {
    const QTextEdit* views[] = {chat_display(), supervisor_suggestion(), supervisor_entry(), input_entry()};
    for (const QTextEdit* view : views) {
        const QTextCursor cursor = view->textCursor();
        if (!cursor.hasSelection()) {
            continue;
        }
        // Line ends inside a selection come back as paragraph separators.
        QString text = cursor.selectedText();
        // A selection over two lines comes back as one string with U+2029 between them; after this
        // it holds an ordinary newline there.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
            .replace(QChar::LineSeparator, QLatin1Char('\n'));
        // A selection of white space only does not end the search; the next view gets its turn.
        if (!text.trimmed().isEmpty()) {
            return text.trimmed();
        }
    }
    // The last resort is the system's mouse selection, which exists on X11 for example and can
    // hold text marked in another program. Where the platform has none, the result is an empty
    // string.
    if (const QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard && clipboard->supportsSelection()) {
        return clipboard->text(QClipboard::Selection).trimmed();
    }
    return {};
}

void MainWindow::clear_supervisor_placeholder() {
    // Text the user typed stays untouched, since the binding empties the box only while its
    // placeholder flag is set.
    supervisor_entry()->binding()->clear_placeholder();
}

QString MainWindow::supervisor_entry_text() const { return supervisor_entry()->entry_text(); }

std::vector<std::pair<int, int>> MainWindow::supervisor_quote_ranges() const {
    return supervisor_entry()->quote_ranges();
}

void MainWindow::append_quote(const QString& lead, const QString& token) {
    supervisor_entry()->append_quote(lead, token);
}

void MainWindow::clear_supervisor_entry() { supervisor_entry()->clear_entry(); }

void MainWindow::hide_quote_delete_button() { supervisor_entry()->hide_quote_delete_button(); }

void MainWindow::set_question_pending(bool pending) {
    if (supervisor_) {
        supervisor_->set_question_pending(pending);
    }
}

void MainWindow::show_talk_button(bool recording) { conversation_->show_talk_button(recording); }

void MainWindow::focus_transcript() {
    chat_display()->setFocus(Qt::OtherFocusReason);
    // If the transcript did not get the focus, for instance because it is disabled, the window
    // asks for it itself, so that the focus does not simply stay with the widget that had it.
    if (!chat_display()->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace tessomir::ui
