#include "ui/main_window.h"

#include "core/app_config.h"
#include "core/constants.h"
#include "core/json.h"
#include "core/logging.h"
#include "engine/counseling_app.h"
#include "engine/push_to_talk.h"
#include "engine/scheduler.h"
#include "core/custom_therapies.h"
#include "core/paths.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/api_settings_dialog.h"
#include "ui/dialogs/client_manager_dialog.h"
#include "ui/dialogs/message_boxes.h"
#include "ui/dialogs/save_progress_dialog.h"
#include "ui/dialogs/session_history_dialog.h"
#include "ui/dialogs/therapy_dialogs.h"
#include "ui/export_menu.h"
#include "ui/font_presets.h"
#include "ui/input_box.h"
#include "ui/sash_memory.h"
#include "ui/status_bar.h"
#include "ui/style_sheet.h"
#include "ui/question_box.h"
#include "ui/supervisor_view.h"
#include "ui/tagged_text_view.h"
#include "ui/transcript_view.h"
#include "ui/theme.h"
#include "ui/tool_tip.h"
#include "ui/toolbar.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessomir::ui {

namespace {

const QString kInputPlaceholder = QStringLiteral("输入消息，Enter 发送，Shift+Enter 换行");
const QString kQuestionPlaceholder = QStringLiteral("向督导师提问…");
const QString kSupervisorTitle = QStringLiteral("AI 督导师");
const QString kSuggestionSwitch = QStringLiteral("显示建议区");
const QString kClear = QStringLiteral("清空");
const QString kQuote = QStringLiteral("📎引用");
const QString kAsk = QStringLiteral("提问");
const QString kFootnote = QStringLiteral("可选中聊天文本后点击「引用」提问");
const QString kTalk = QStringLiteral("🎤 按住说话");
const QString kSend = QStringLiteral("发送");
const QString kMenuApi = QStringLiteral("API 设置");
const QString kMenuAbout = QStringLiteral("关于");

const QString kTipManageClients = QStringLiteral("选择/管理来访者");
const QString kTipAddTherapy = QStringLiteral("添加自定义流派");
const QString kTipDelTherapy = QStringLiteral("删除当前选中的自定义流派");
const QString kTipAnalysis = QStringLiteral(
    "开启后每次对话自动进行督导师分析，技术/目的显示在消息下方，建议显示在右侧督导师窗格");
const QString kTipVoice = QStringLiteral("开启后AI回复将自动语音播报");
const QString kTipHistory = QStringLiteral("查看我来访者模式下的历史咨询记录");
const QString kTipTimer = QStringLiteral("本次会话已进行时长（发送第一条消息后开始计时）");

// A frame with square corners and no layout spacing of its own.
QFrame* plain_frame(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

QPushButton* make_button(const QString& text, int w, int h, int font_size, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedSize(w, h);
    button->setFont(theme_font(font_size));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Each button in a box of its own with the given margins, centred vertically in the row.
void add_boxed_buttons(QHBoxLayout* row, QWidget* parent, std::initializer_list<QPushButton*> buttons,
                       const QMargins& margins) {
    for (QPushButton* button : buttons) {
        auto* box = new QWidget(parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(margins);
        layout->addWidget(button);
        row->addWidget(box, 0, Qt::AlignVCenter);
    }
}

void make_selectable_read_only(TaggedTextView* view) {
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// A card pane in a frame of its own with a 5 px margin: read-only but selectable, its card
// times read from the window's clock.
template <class View>
View* add_card_pane(QWidget* paned, const QString& frame_name, const QString& view_name, bool border,
                    Scheduler& scheduler, QFrame*& frame) {
    frame = plain_frame(paned, frame_name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* view = new View(frame);
    view->set_clock([&scheduler] { return scheduler.now(); });
    view->setObjectName(view_name);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: %1; border: %2; }")
                            .arg(Theme::COLOR_BG,
                                 border ? QStringLiteral("1px solid ") + Theme::COLOR_BORDER
                                        : QStringLiteral("none")));
    make_selectable_read_only(view);
    layout->addWidget(view);
    return view;
}

}  // namespace

MainWindow::MainWindow(Scheduler& scheduler, MessageBoxes* boxes, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler),
      boxes_(boxes ? boxes : &standard_message_boxes()) {
    setObjectName(QStringLiteral("main_window"));
    setWindowTitle(TITLE);
    resize(WIDTH, HEIGHT);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
}

MainWindow::~MainWindow() {
    if (space_filter_installed_ && qApp) {
        qApp->removeEventFilter(this);
    }
    // Tooltips and the status bar cancel their timers with the Scheduler as they go.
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
    build_main_content();
    layout->addWidget(toolbar_);
    auto* content = new QWidget(this);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(10, 10, 10, 10);
    content_layout->addWidget(paned_);
    layout->addWidget(content, 1);
    layout->addWidget(status_bar_);

    toolbar_->role_segment->set_selected(app.role);
    toolbar_->set_therapies(app.all_therapies, app.therapy_approach);
    toolbar_->gender_combo->setCurrentText(app.counselor_gender);
    toolbar_->analysis_toggle->setChecked(app.real_time_analysis);
    toolbar_->voice_toggle->setChecked(app.voice_output_enabled);
    toolbar_->set_client_button_name(app.current_client ? app.current_client->name : QString());
    toolbar_->set_font_preset(initial_font_preset(app.config.font_preset));

    connect_controls();
    add_tooltips();

    // 4. segment and status; 5. the font preset shown; 6. sash memory and its restore;
    // 7. role-dependent visibility.
    update_button_styles();
    update_status();
    on_font_change(toolbar_->font_combo->currentText());
    sash_memory_ = new SashMemory(app.config, paned_, chat_paned_, supervisor_paned_,
                                  [this] { return app_ && app_->show_suggestion; }, this);
    scheduler_.single_shot(SashMemory::RESTORE_DELAY_MS, [w = QPointer<MainWindow>(this)] {
        if (w && w->sash_memory_) {
            w->sash_memory_->apply_sash_positions();
        }
    });
    update_gender_visibility();
    update_client_visibility();

    // The space bar anywhere in the window: push-to-talk (the input boxes type a blank).
    qApp->installEventFilter(this);
    space_filter_installed_ = true;
    voice_btn_->installEventFilter(this);
    chat_display_->viewport()->installEventFilter(this);
    supervisor_suggestion_->viewport()->installEventFilter(this);
}

void MainWindow::build_main_content() {
    paned_ = new PanedWindow(Qt::Horizontal, this);
    paned_->setObjectName(QStringLiteral("paned"));
    paned_->setHandleWidth(8);
    paned_->setChildrenCollapsible(false);
    paned_->setStyleSheet(QStringLiteral("QSplitter#paned { background: %1; border: 1px solid %2; }")
                              .arg(Theme::COLOR_BG, Theme::COLOR_BORDER));
    paned_->addWidget(build_conversation_area());
    paned_->addWidget(build_supervisor_panel());
    // Small explicit minimums, so a stored sash lands where the clamp puts it rather than where
    // the panes' content would like to stop it.
    chat_container_->setMinimumWidth(100);
    supervisor_container_->setMinimumWidth(100);
    // The first pane gets its requested width, the last takes up the difference.
    paned_->setStretchFactor(0, 0);
    paned_->setStretchFactor(1, 1);
    paned_->setSizes({1200, 300});
}

QWidget* MainWindow::build_conversation_area() {
    chat_container_ = plain_frame(paned_, QStringLiteral("chat_container"));
    auto* outer = new QVBoxLayout(chat_container_);
    outer->setContentsMargins(0, 0, 0, 0);

    chat_paned_ = new PanedWindow(Qt::Vertical, chat_container_);
    chat_paned_->setObjectName(QStringLiteral("chat_paned"));
    chat_paned_->setHandleWidth(6);
    chat_paned_->setChildrenCollapsible(false);
    outer->addWidget(chat_paned_);

    QFrame* display_frame = nullptr;
    chat_display_ = add_card_pane<TranscriptView>(chat_paned_, QStringLiteral("chat_display_frame"),
                                                  QStringLiteral("chat_display"), false, scheduler_,
                                                  display_frame);

    auto* input_frame = plain_frame(chat_paned_, QStringLiteral("input_frame"));
    auto* input_layout = new QHBoxLayout(input_frame);
    input_layout->setContentsMargins(0, 0, 0, 0);
    input_layout->setSpacing(0);
    input_entry_ = new InputBox(kInputPlaceholder, input_frame);
    input_entry_->setObjectName(QStringLiteral("input_entry"));
    input_entry_->setMinimumHeight(40);
    auto* entry_box = new QWidget(input_frame);
    auto* entry_layout = new QHBoxLayout(entry_box);
    entry_layout->setContentsMargins(0, 5, 10, 5);
    entry_layout->addWidget(input_entry_);
    input_layout->addWidget(entry_box, 1);

    voice_btn_ = make_button(kTalk, 100, 32, Theme::FONT_SIZE_NORMAL, input_frame);
    voice_btn_->setObjectName(QStringLiteral("voice_btn"));
    voice_btn_default_fg_ = voice_btn_->palette().color(QPalette::Button).name();
    send_btn_ = make_button(kSend, 85, 32, Theme::FONT_SIZE_NORMAL, input_frame);
    send_btn_->setObjectName(QStringLiteral("send_btn"));
    mark_primary(send_btn_);
    add_boxed_buttons(input_layout, input_frame, {voice_btn_, send_btn_}, QMargins(0, 5, 5, 5));

    display_frame->setMinimumHeight(40);
    input_frame->setMinimumHeight(40);
    chat_paned_->addWidget(display_frame);
    chat_paned_->addWidget(input_frame);
    chat_paned_->setStretchFactor(0, 0);
    chat_paned_->setStretchFactor(1, 1);
    chat_paned_->setSizes({510, 10});
    return chat_container_;
}

QWidget* MainWindow::build_supervisor_panel() {
    supervisor_container_ = plain_frame(paned_, QStringLiteral("supervisor_container"));
    auto* column = new QVBoxLayout(supervisor_container_);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* title = new QLabel(kSupervisorTitle, supervisor_container_);
    title->setObjectName(QStringLiteral("supervisor_title"));
    title->setFont(theme_font(Theme::FONT_SIZE_LARGE, true));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* controls = plain_frame(supervisor_container_, QStringLiteral("supervisor_controls"));
    auto* controls_layout = new QHBoxLayout(controls);
    controls_layout->setContentsMargins(10, 5, 10, 5);
    suggestion_toggle_ = new QCheckBox(kSuggestionSwitch, controls);
    suggestion_toggle_->setObjectName(QStringLiteral("suggestion_toggle"));
    suggestion_toggle_->setProperty("switch", true);
    suggestion_toggle_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    suggestion_toggle_->setChecked(true);
    clear_supervisor_btn_ = make_button(kClear, 56, 26, Theme::FONT_SIZE_SMALL, controls);
    clear_supervisor_btn_->setObjectName(QStringLiteral("clear_supervisor_btn"));
    controls_layout->addWidget(suggestion_toggle_);
    controls_layout->addStretch(1);
    controls_layout->addWidget(clear_supervisor_btn_);
    column->addWidget(controls);

    supervisor_paned_ = new PanedWindow(Qt::Vertical, supervisor_container_);
    supervisor_paned_->setObjectName(QStringLiteral("supervisor_paned"));
    supervisor_paned_->setHandleWidth(8);
    supervisor_paned_->setChildrenCollapsible(false);

    supervisor_suggestion_ = add_card_pane<SupervisorView>(supervisor_paned_, QStringLiteral("suggestion_frame"),
                                                           QStringLiteral("supervisor_suggestion"), true,
                                                           scheduler_, suggestion_frame_);

    auto* question_frame = plain_frame(supervisor_paned_, QStringLiteral("supervisor_input_frame"));
    auto* question_layout = new QHBoxLayout(question_frame);
    question_layout->setContentsMargins(5, 5, 0, 5);
    question_layout->setSpacing(0);
    supervisor_entry_ = new QuestionBox(kQuestionPlaceholder, scheduler_, question_frame);
    supervisor_entry_->setObjectName(QStringLiteral("supervisor_entry"));
    supervisor_entry_->setMinimumHeight(40);
    question_layout->addWidget(supervisor_entry_, 1);
    quote_btn_ = make_button(kQuote, 52, 28, Theme::FONT_SIZE_SMALL, question_frame);
    quote_btn_->setObjectName(QStringLiteral("quote_btn"));
    quote_btn_->setStyleSheet(QStringLiteral("padding: 0;"));
    supervisor_send_btn_ = make_button(kAsk, 56, 28, Theme::FONT_SIZE_SMALL, question_frame);
    supervisor_send_btn_->setObjectName(QStringLiteral("supervisor_send_btn"));
    mark_primary(supervisor_send_btn_);
    add_boxed_buttons(question_layout, question_frame, {quote_btn_, supervisor_send_btn_}, QMargins(5, 0, 5, 0));

    suggestion_frame_->setMinimumHeight(40);
    question_frame->setMinimumHeight(40);
    supervisor_paned_->addWidget(suggestion_frame_);
    supervisor_paned_->addWidget(question_frame);
    supervisor_paned_->setStretchFactor(0, 0);
    supervisor_paned_->setStretchFactor(1, 1);
    supervisor_paned_->setSizes({300, 100});
    column->addWidget(supervisor_paned_, 1);

    auto* footnote_row = plain_frame(supervisor_container_, QStringLiteral("quote_footnote"));
    auto* footnote_layout = new QHBoxLayout(footnote_row);
    footnote_layout->setContentsMargins(0, 2, 0, 2);
    auto* footnote = new QLabel(kFootnote, footnote_row);
    footnote->setObjectName(QStringLiteral("footnote"));
    QFont italic = theme_font(Theme::FONT_SIZE_SMALL);
    italic.setItalic(true);
    footnote->setFont(italic);
    footnote->setAlignment(Qt::AlignCenter);
    footnote->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_TEXT_SECONDARY));
    footnote_layout->addWidget(footnote);
    column->addWidget(footnote_row);
    return supervisor_container_;
}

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
        sync_therapy_menu();
    });
    connect(t, &Toolbar::gender_chosen, this, [this](const QString& gender) {
        app_->on_gender_change(gender);
        update_status();
    });
    connect(t, &Toolbar::font_preset_chosen, this, &MainWindow::on_font_change);
    connect(t->analysis_toggle, &QCheckBox::toggled, this,
            [this](bool on) { app_->real_time_analysis = on; });
    connect(t->voice_toggle, &QCheckBox::toggled, this,
            [this](bool on) { app_->voice_output_enabled = on; });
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

    input_entry_->set_on_send([this] { app_->send_message(); });
    connect(send_btn_, &QPushButton::clicked, this, [this] { app_->send_message(); });
    connect(supervisor_send_btn_, &QPushButton::clicked, this, [this] { app_->supervisor_send(); });
    connect(quote_btn_, &QPushButton::clicked, this, [this] { app_->quote_selected_text(); });
    connect(clear_supervisor_btn_, &QPushButton::clicked, this, &MainWindow::clear_supervisor);
    connect(suggestion_toggle_, &QCheckBox::toggled, this, &MainWindow::toggle_suggestion_display);
    supervisor_entry_->set_on_send([this] { app_->supervisor_send(); });
    supervisor_entry_->set_on_quote_deleted([this](const QString& token) { app_->forget_quote(token); });
    connect_icon_events();
}

void MainWindow::connect_icon_events() {
    connect(chat_display_, &TranscriptView::analysis_icon_entered, this, [this](const QString& tag) {
        chat_display_->set_icon_color(tag, Theme::COLOR_ERROR);
        chat_display_->viewport()->setCursor(Qt::PointingHandCursor);
        hover_tag_ = tag;
    });
    connect(chat_display_, &TranscriptView::analysis_icon_left, this, [this](const QString&) {
        if (hover_tag_.isEmpty()) {
            return;
        }
        chat_display_->set_icon_color(hover_tag_, app_->analysis_icon_color(hover_tag_));
        chat_display_->viewport()->unsetCursor();
        hover_tag_.clear();
    });
    connect(chat_display_, &TranscriptView::analysis_icon_clicked, this,
            [this](int index) { app_->on_analysis_click(index); });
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
}

// ---------------------------------------------------------------- window operations

void MainWindow::update_button_styles() {
    if (toolbar_ && app_) {
        toolbar_->role_segment->set_selected(app_->role);
    }
}

void MainWindow::update_gender_visibility() {
    if (toolbar_ && app_) {
        toolbar_->update_gender_visibility(app_->role == Role::CLIENT);
    }
}

void MainWindow::update_client_visibility() {
    if (toolbar_ && app_) {
        toolbar_->update_client_visibility(app_->role == Role::COUNSELOR);
    }
}

void MainWindow::sync_therapy_menu() {
    if (toolbar_ && app_) {
        toolbar_->set_therapies(app_->all_therapies, app_->therapy_approach);
    }
}

void MainWindow::on_font_change(const QString& preset) {
    if (!app_) {
        return;
    }
    const FontSizes sizes = font_sizes_for_preset(preset);
    app_->chat_font_size = sizes.chat;
    app_->supervisor_font_size = sizes.supervisor;
    chat_display_->set_font_size(sizes.chat);
    supervisor_suggestion_->set_font_size(sizes.supervisor);
    refresh_display(true);
    if (app_->config.font_preset != preset) {
        app_->config.font_preset = preset;
        app_->config.save();
    }
}

void MainWindow::toggle_suggestion_display(bool shown) {
    if (app_) {
        app_->show_suggestion = shown;
    }
    // Hiding takes the upper pane out of the paned window (no sash remains); showing puts it
    // back above the question pane at its requested height. The view keeps its content.
    if (shown == !suggestion_frame_->isHidden()) {
        return;
    }
    suggestion_frame_->setVisible(shown);
    if (shown) {
        const int total = supervisor_paned_->height();
        supervisor_paned_->setSizes({300, std::max(total - 300 - supervisor_paned_->handleWidth(), 1)});
    }
}

void MainWindow::show_settings_menu() {
    if (!settings_menu_) {
        settings_menu_ = new QMenu(this);
        settings_menu_->setObjectName(QStringLiteral("settings_menu"));
        settings_menu_->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
        connect(settings_menu_->addAction(kMenuApi), &QAction::triggered, this,
                &MainWindow::show_api_dialog);
        connect(settings_menu_->addAction(kMenuAbout), &QAction::triggered, this,
                &MainWindow::show_about);
    }
    // Top-left corner at the button's bottom-left corner.
    QPushButton* b = toolbar_->settings_btn;
    settings_menu_->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void MainWindow::show_export_menu() {
    if (!export_menu_) {
        ExportSources sources;
        sources.messages = [this]() -> const std::vector<ConversationMessage>& { return app_->messages; };
        sources.role = [this] { return app_->role; };
        sources.therapy = [this] { return app_->therapy_approach; };
        sources.supervisor_text = [this] { return supervisor_suggestion_->plain_text(); };
        sources.flash_hint = [this](const QString& text, int ms) { flash_hint(text, ms); };
        sources.word_writer_available = [this] { return app_->availability.docx_writer; };
        sources.pdf_writer_available = [this] { return app_->availability.pdf_writer; };
        export_menu_ = new ExportMenu(std::move(sources), this);
    }
    export_menu_->popup(toolbar_->export_btn);
}

bool MainWindow::show_modal(QDialog* dialog) {
    if (open_dialog_) {
        delete dialog;
        open_dialog_->raise();
        open_dialog_->activateWindow();
        return false;
    }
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
    hooks.load_session = [this](std::shared_ptr<Session> round, std::shared_ptr<ClientProfile> profile) {
        app_->load_session(round.get(), profile);
    };
    show_modal(new ClientManagerDialog(this, *app_->client_repo, app_->config, std::move(hooks), *boxes_));
}

void MainWindow::show_client_history() {
    if (open_dialog_) {
        open_dialog_->raise();
        return;
    }
    open_dialog_ = open_client_mode_history(
        this, *app_->client_mode_store,
        [this](std::shared_ptr<Session> round) { app_->load_session(round.get(), nullptr); },
        *boxes_);
}

QString MainWindow::custom_therapies_file() const {
    // The custom therapy list lies in the data directory beside the settings file.
    return data_file(QFileInfo(app_->config.path()).absolutePath(), CUSTOM_THERAPIES_FILE);
}

void MainWindow::add_custom_therapy() {
    TherapyListHooks hooks;
    hooks.show_list = [this](const QStringList& all, const QString& shown) {
        app_->all_therapies = all;
        toolbar_->set_therapies(all, shown);
    };
    hooks.set_therapy = [this](const QString& therapy) {
        app_->set_therapy(therapy);
        sync_therapy_menu();
    };
    ui::add_custom_therapy(this, app_->custom_therapies, custom_therapies_file(), hooks, *boxes_);
}

void MainWindow::delete_custom_therapy() {
    TherapyListHooks hooks;
    hooks.show_list = [this](const QStringList& all, const QString& shown) {
        app_->all_therapies = all;
        toolbar_->set_therapies(all, shown);
    };
    hooks.set_therapy = [this](const QString& therapy) {
        app_->set_therapy(therapy);
        sync_therapy_menu();
    };
    ui::delete_custom_therapy(this, toolbar_->therapy_menu->currentText(), app_->custom_therapies,
                              custom_therapies_file(), hooks, *boxes_);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (first_split_done_ || !paned_) {
        return;
    }
    first_split_done_ = true;
    // The two requested widths (1200 + 300) do not fit a 1400 px window. Taking the shortfall
    // from the last pane would squeeze the supervisor column to about 170 px and clip its
    // question row; the conversation area gives it up instead. A remembered sash still wins
    // 400 ms later.
    layout()->activate();
    const int total = paned_->contentsRect().width() - paned_->handleWidth();
    if (total > 300 + 100 && total < 1200 + 300) {
        paned_->setSizes({total - 300, 300});
    }
}

bool MainWindow::focus_in_input_boxes() const {
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* box : {static_cast<const QWidget*>(input_entry_),
                               static_cast<const QWidget*>(supervisor_entry_)}) {
        if (focus && (focus == box || box->isAncestorOf(focus))) {
            return true;
        }
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        ((chat_display_ && watched == chat_display_->viewport()) ||
         (supervisor_suggestion_ && watched == supervisor_suggestion_->viewport()))) {
        // A press in a read-only view starts a new selection even inside the old one (the
        // toolkit would start dragging the selected text instead). The view's own handling,
        // the analysis icon's click included, still runs.
        auto* view = static_cast<QTextEdit*>(watched->parent());
        QTextCursor cursor = view->textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            view->setTextCursor(cursor);
        }
        return false;
    }
    if (watched == voice_btn_ && app_ && app_->push_to_talk &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (type == QEvent::MouseButtonPress) {
            app_->push_to_talk->on_start_recording();
        } else {
            app_->push_to_talk->on_stop_recording();
        }
        return false;  // the button still draws its pressed state
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !app_ || !app_->push_to_talk) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space) {
        return false;
    }
    // The application filter sees a key once per widget it travels through: act on its first
    // receiver, the focus widget (or the window itself when nothing has the focus).
    QWidget* focus = QApplication::focusWidget();
    QWidget* first = focus ? focus : this;
    if (watched != first || first->window() != this) {
        return false;
    }
    const bool records = space_bar_records(QApplication::focusWidget(),
                                           {input_entry_, supervisor_entry_});
    return type == QEvent::KeyPress
               ? app_->push_to_talk->on_key_press(records, key->isAutoRepeat())
               : app_->push_to_talk->on_key_release(records, key->isAutoRepeat());
}

// ---------------------------------------------------------------- View

void MainWindow::show_api_dialog() {
    if (!app_) {
        return;
    }
    show_modal(new ApiSettingsDialog(this, app_->config, [this] { app_->init_services(); }, *boxes_));
}

void MainWindow::open_save_progress(const QString& title) {
    if (save_progress_) {
        save_progress_->close();
    }
    auto* dialog = new SaveProgressDialog(this, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    save_progress_ = dialog;
    dialog->open_now();
}

void MainWindow::set_save_progress_text(const QString& text) {
    if (save_progress_) {
        save_progress_->set_label(text);
    }
}

void MainWindow::stop_save_progress() {
    if (save_progress_) {
        save_progress_->stop();
    }
}

void MainWindow::close_save_progress() {
    if (save_progress_) {
        save_progress_->close();
    }
}

void MainWindow::insert_message_to_display(const QString& role, const QString& content,
                                           const Json& analysis) {
    if (!chat_display_ || !app_ || app_->messages.empty()) {
        return;
    }
    const int index = static_cast<int>(app_->messages.size()) - 1;
    chat_display_->append_card(app_->role, role, content, analysis, index,
                               app_->analysis_in_flight(index));
}

void MainWindow::refresh_display(bool keep_position) {
    if (!chat_display_ || !app_) {
        return;
    }
    QList<ConversationMessage> messages(app_->messages.begin(), app_->messages.end());
    QSet<int> analyzing;
    for (int i = 0; i < messages.size(); ++i) {
        if (app_->analysis_in_flight(i)) {
            analyzing.insert(i);
        }
    }
    hover_tag_.clear();  // the redraw drops the hovered icon
    chat_display_->refresh_display(messages, app_->role, analyzing, keep_position);
}

void MainWindow::clear_supervisor() {
    if (supervisor_suggestion_) {
        supervisor_suggestion_->clear_supervisor();
    }
}

void MainWindow::set_hint(const QString& text) { status_bar_->set_hint(text); }
void MainWindow::clear_hint() { status_bar_->clear_hint(); }
void MainWindow::flash_hint(const QString& text, int duration_ms) {
    status_bar_->flash_hint(text, duration_ms);
}

void MainWindow::update_status() {
    if (!status_bar_ || !app_) {
        return;
    }
    const QString name = app_->current_client ? app_->current_client->name : QString();
    status_bar_->set_status(status_text(app_->role, app_->therapy_approach,
                                        toolbar_->gender_combo->currentText(),
                                        app_->current_client ? &name : nullptr));
}

void MainWindow::clear_placeholder() { input_entry_->binding()->clear_placeholder(); }

QString MainWindow::input_text() const {
    return input_entry_->binding()->placeholder_shown() ? QString() : input_entry_->toPlainText();
}

void MainWindow::clear_input() { input_entry_->clear(); }

void MainWindow::set_input_locked(bool locked) {
    if (locked) {
        refocus_input_on_unlock_ = input_entry_->hasFocus();
    }
    send_btn_->setEnabled(!locked);
    input_entry_->setEnabled(!locked);
    // Disabling the box took the keyboard focus from it; a trainee who was typing gets it back
    // with the reply.
    if (!locked && refocus_input_on_unlock_) {
        refocus_input_on_unlock_ = false;
        input_entry_->setFocus(Qt::OtherFocusReason);
    }
}

bool MainWindow::ask_yes_no(const QString& title, const QString& text) {
    return boxes_->ask_yes_no(this, title, text);
}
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

void MainWindow::update_role_visibility() {
    update_gender_visibility();
    update_client_visibility();
}

void MainWindow::update_therapy_selector() { sync_therapy_menu(); }

void MainWindow::append_suggestion(const QString& speaker, const QString& text) {
    supervisor_suggestion_->append_suggestion(speaker, text);
}

void MainWindow::reveal_analysis(int index) { chat_display_->scroll_to_icon_and_below(index, 6); }

void MainWindow::show_analysis_pending(int index) {
    const QString tag = QStringLiteral("analysis_%1").arg(index);
    chat_display_->set_icon_color(tag, app_->analysis_icon_color(tag));
    chat_display_->insert_loading_marker(tag);
}

QString MainWindow::quote_source_text() const {
    const QTextEdit* views[] = {chat_display_, supervisor_suggestion_, supervisor_entry_,
                                input_entry_};
    for (const QTextEdit* view : views) {
        const QTextCursor cursor = view->textCursor();
        if (!cursor.hasSelection()) {
            continue;
        }
        // Line ends inside a selection come back as paragraph separators.
        QString text = cursor.selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
            .replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (!text.trimmed().isEmpty()) {
            return text.trimmed();
        }
    }
    if (const QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard && clipboard->supportsSelection()) {
        return clipboard->text(QClipboard::Selection).trimmed();
    }
    return {};
}

void MainWindow::clear_supervisor_placeholder() {
    supervisor_entry_->binding()->clear_placeholder();
}

QString MainWindow::supervisor_entry_text() const { return supervisor_entry_->entry_text(); }

std::vector<std::pair<int, int>> MainWindow::supervisor_quote_ranges() const {
    return supervisor_entry_->quote_ranges();
}

void MainWindow::append_quote(const QString& lead, const QString& token) {
    supervisor_entry_->append_quote(lead, token);
}

void MainWindow::clear_supervisor_entry() { supervisor_entry_->clear_entry(); }

void MainWindow::hide_quote_delete_button() { supervisor_entry_->hide_quote_delete_button(); }

void MainWindow::show_talk_button(bool recording) {
    voice_btn_->setText(recording ? talk_button::RECORDING_TEXT : talk_button::IDLE_TEXT);
    voice_btn_->setStyleSheet(recording ? QStringLiteral("QPushButton { background: %1; color: #FFFFFF; }")
                                              .arg(talk_button::RECORDING_COLOR)
                                        : QString());  // back to the theme face it was built with
}

void MainWindow::focus_transcript() {
    chat_display_->setFocus(Qt::OtherFocusReason);
    if (!chat_display_->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace tessomir::ui
