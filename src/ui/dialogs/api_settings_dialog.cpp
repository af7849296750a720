// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/api_settings_dialog.h"

#include "services/http_client.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessomir::ui {
namespace {

// The field is a pointer to member, so one row can address the same setting in the configuration,
// in the defaults and in the values being entered.
struct EndpointRow {
    QString label;
    QString Endpoints::*field;
    bool is_url;
};

// endpoint_entries_ uses these indexes too. Rows before kAdvancedFrom go on the main form and the
// rest into the folded section, so a new row must be put on the right side of that limit.
const std::array<EndpointRow, 5> kEndpointRows = {{
    {QStringLiteral("对话服务地址:"), &Endpoints::deepseek, true},
    {QStringLiteral("对话模型:"), &Endpoints::chat_model, false},
    {QStringLiteral("百度鉴权地址:"), &Endpoints::baidu_oauth, true},
    {QStringLiteral("百度语音合成地址:"), &Endpoints::baidu_tts, true},
    {QStringLiteral("百度语音识别地址:"), &Endpoints::baidu_asr, true},
}};
constexpr int kAdvancedFrom = 2;   // the speech hosts sit under "高级"

QLabel* right_aligned_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Returns nothing when the address is allowed. The label's closing colon is cut so that it reads
// as part of the sentence: "对话服务地址:" becomes "对话服务地址无效：…".
std::optional<QString> endpoint_problem(const QString& label, const QString& url) {
    if (url_is_allowed(url)) return std::nullopt;
    QString name = label;
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return QStringLiteral("%1无效：须为 https:// 地址（http:// 仅限本机 127.0.0.1 / localhost）").arg(name);
}

ApiSettingsDialog::ApiSettingsDialog(QWidget* owner, AppConfig& config, std::function<void()> reinit_services,
                                     MessageBoxes& boxes, ConnectionTester tester)
    : QDialog(owner),
      config_(config),
      reinit_services_(std::move(reinit_services)),
      boxes_(boxes),
      tester_(std::move(tester)) {
    setModal(true);
    setWindowTitle(QStringLiteral("API 设置"));

    struct Row {
        QString label;
        QString* value;
        bool masked;
    };
    const std::array<Row, 4> rows = {{{QStringLiteral("DeepSeek API Key:"), &config_.deepseek_key, true},
                                      {QStringLiteral("百度 App ID:"), &config_.baidu_app_id, false},
                                      {QStringLiteral("百度 API Key:"), &config_.baidu_api_key, true},
                                      {QStringLiteral("百度 Secret Key:"), &config_.baidu_secret_key, true}}};

    // The form scrolls when the screen is too small for it (a laptop at 150 %); the status line
    // and "保存" below it stay in view.
    auto* outer = new QVBoxLayout(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_ = new QWidget(scroll_);
    auto* grid = new QGridLayout(form_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(12);
    int at = 0;
    if (config_.deepseek_key.isEmpty()) {
        // The first start: say what the key is for and that the rest may stay empty.
        first_run_ = new QLabel(ApiSettingsTexts::FIRST_RUN, form_);
        first_run_->setWordWrap(true);
        style_label(first_run_, Theme::FONT_SIZE_SMALL, Theme::COLOR_TEXT_SECONDARY);
        grid->addWidget(first_run_, at++, 0, 1, 2);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows.at(i);
        auto* edit = new QLineEdit(*row.value, form_);
        edit->setFixedWidth(300);
        if (row.masked) {
            // The sheet first: the echo mode takes its mask character from the style then.
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
            edit->setEchoMode(QLineEdit::Password);
        }
        entries_.at(i) = edit;
        grid->addWidget(right_aligned_label(row.label, form_), at, 0);
        grid->addWidget(edit, at++, 1);
    }

    const Endpoints defaults;
    advanced_ = new QWidget(form_);
    auto* advanced_grid = new QGridLayout(advanced_);
    advanced_grid->setContentsMargins(0, 0, 0, 0);
    advanced_grid->setHorizontalSpacing(10);
    advanced_grid->setVerticalSpacing(12);
    for (size_t i = 0; i < kEndpointRows.size(); ++i) {
        const EndpointRow& row = kEndpointRows.at(i);
        auto* edit = new QLineEdit(config_.endpoints.*row.field, form_);
        edit->setFixedWidth(300);
        edit->setPlaceholderText(defaults.*row.field);   // an empty entry keeps the default
        endpoint_entries_.at(i) = edit;
        if (static_cast<int>(i) < kAdvancedFrom) {
            grid->addWidget(right_aligned_label(row.label, form_), at, 0);
            grid->addWidget(edit, at++, 1);
        } else {
            const int r = static_cast<int>(i) - kAdvancedFrom;
            advanced_grid->addWidget(right_aligned_label(row.label, advanced_), r, 0);
            advanced_grid->addWidget(edit, r, 1);
        }
    }

    test_ = new QPushButton(QStringLiteral("测试连接"), form_);
    test_->setMinimumWidth(110);
    test_->setAutoDefault(false);
    test_->setFixedHeight(Theme::DIALOG_BUTTON_HEIGHT);
    style_button(test_, Theme::COLOR_SURFACE, Theme::COLOR_TEXT, Theme::COLOR_BG, Theme::COLOR_BORDER);
    test_->setEnabled(static_cast<bool>(tester_));
    grid->addWidget(test_, at++, 1, Qt::AlignLeft);

    advanced_toggle_ = new QToolButton(form_);
    advanced_toggle_->setText(QStringLiteral("高级"));
    advanced_toggle_->setCheckable(true);
    advanced_toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advanced_toggle_->setArrowType(Qt::RightArrow);
    advanced_toggle_->setAutoRaise(true);
    grid->addWidget(advanced_toggle_, at++, 0, Qt::AlignLeft);
    grid->addWidget(advanced_, at++, 0, 1, 2);
    advanced_->setVisible(false);
    connect(advanced_toggle_, &QToolButton::toggled, this, [this](bool open) {
        advanced_toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        advanced_->setVisible(open);
        fit_to_content();
        if (open) {
            scroll_into_view(advanced_);
        }
    });
    grid->setRowStretch(at, 1);
    scroll_->setWidget(form_);
    outer->addWidget(scroll_, 1);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    status_->setVisible(false);
    outer->addWidget(status_);

    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setDefault(true);   // Enter in any entry saves; Escape closes without saving
    style_button(save_, Theme::COLOR_PRIMARY, QStringLiteral("#FFFFFF"), Theme::COLOR_PRIMARY_HOVER);
    save_->setFixedSize(300, Theme::DIALOG_BUTTON_HEIGHT);   // under the entries' column
    outer->addSpacing(12);
    outer->addWidget(save_, 0, Qt::AlignRight);
    connect(save_, &QPushButton::clicked, this, &ApiSettingsDialog::save);
    connect(test_, &QPushButton::clicked, this, &ApiSettingsDialog::test_connection);
    fit_to_content();
}

void ApiSettingsDialog::fit_to_content() {
    // 450×350 at the least; as large as the form, the status line and 保存 need, where the
    // screen has room (the form scrolls where it has not), and on the screen.
    layout()->activate();
    const QSize chrome = sizeHint() - scroll_->sizeHint();   // margins, status line, 保存
    // Room for the form's scroll bar too, so that a form that scrolls is not also cut at the right.
    const QSize scroll_bar(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_), 0);
    const QSize wanted = (form_->sizeHint() + chrome + scroll_bar).expandedTo(QSize(450, 350));
    refit_on_screen(this, QSize(qMax(isVisible() ? width() : 0, wanted.width()), wanted.height()));
}

void ApiSettingsDialog::show_status(const QString& text, bool ok) {
    status_->setText(text);
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(ok ? Theme::COLOR_SUCCESS : Theme::COLOR_ERROR));
    if (status_->isHidden()) {
        status_->setVisible(true);
        fit_to_content();   // the line takes height: the window grows rather than the form scroll
    }
}

void ApiSettingsDialog::scroll_into_view(QWidget* field) {
    // Once the form has its new layout (an area just opened, a line just shown).
    QMetaObject::invokeMethod(
        this, [this, target = QPointer<QWidget>(field)] {
            if (target) scroll_->ensureWidgetVisible(target, 0, 0);
        },
        Qt::QueuedConnection);
}

void ApiSettingsDialog::clear_status() {
    if (!status_->isHidden()) {
        status_->clear();
        status_->setVisible(false);
        fit_to_content();
    }
}

std::optional<Endpoints> ApiSettingsDialog::entered_endpoints() {
    Endpoints entered;   // defaults for the entries left empty
    for (size_t i = 0; i < kEndpointRows.size(); ++i) {
        const EndpointRow& row = kEndpointRows.at(i);
        const QString text = endpoint_entries_.at(i)->text().trimmed();
        if (text.isEmpty()) continue;
        if (row.is_url) {
            if (const auto problem = endpoint_problem(row.label, text)) {
                if (static_cast<int>(i) >= kAdvancedFrom) advanced_toggle_->setChecked(true);
                endpoint_entries_.at(i)->setFocus();
                show_status(*problem, false);
                scroll_into_view(endpoint_entries_.at(i));   // the entry it names
                return std::nullopt;
            }
        }
        entered.*row.field = text;
    }
    return entered;
}

void ApiSettingsDialog::save() {
    const std::optional<Endpoints> endpoints = entered_endpoints();
    if (!endpoints) return;
    config_.deepseek_key = entries_[0]->text().trimmed();
    config_.baidu_app_id = entries_[1]->text().trimmed();
    config_.baidu_api_key = entries_[2]->text().trimmed();
    config_.baidu_secret_key = entries_[3]->text().trimmed();
    config_.endpoints = *endpoints;
    try {
        config_.save_or_throw();
    } catch (const std::exception& e) {
        // Never reported as saved: the entries stay for another try.
        show_status(ApiSettingsTexts::SAVE_FAILED.arg(QString::fromUtf8(e.what())), false);
        return;
    }
    clear_status();   // an earlier failure is over: the settings are saved
    if (reinit_services_) {
        reinit_services_();
    }
    boxes_.info(this, QStringLiteral("成功"), QStringLiteral("API 配置已保存"));
    accept();
}

// Uses the typed key and addresses rather than the stored ones, so they can be tried before
// saving; nothing is written to the configuration.
void ApiSettingsDialog::test_connection() {
    if (!tester_) return;
    const QString key = entries_[0]->text().trimmed();
    if (key.isEmpty()) {
        show_status(ApiSettingsTexts::NEED_KEY, false);
        return;
    }
    const std::optional<Endpoints> endpoints = entered_endpoints();
    if (!endpoints) return;
    // Disabled after the checks, so their early returns leave the button usable. It is enabled
    // again in the callback, which the tester must therefore call on failure too.
    test_->setEnabled(false);
    show_status(ApiSettingsTexts::TESTING, true);
    // show_status() has just set the success colour; a test still running gets a neutral one, so
    // this must come second.
    status_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_TEXT_SECONDARY));
    // The pointer turns null when the dialog is destroyed, which a plain captured this would not
    // show.
    QPointer<ApiSettingsDialog> alive(this);
    tester_(key, *endpoints, [alive](bool ok, const QString& result) {
        if (!alive) return;   // closed while the request ran
        alive->test_->setEnabled(true);
        alive->show_status(result, ok);
    });
}

}  // namespace tessomir::ui
