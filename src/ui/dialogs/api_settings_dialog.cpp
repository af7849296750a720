#include "ui/dialogs/api_settings_dialog.h"

#include "ui/dialogs/dialog_style.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessomir::ui {

ApiSettingsDialog::ApiSettingsDialog(QWidget* owner, AppConfig& config, std::function<void()> reinit_services,
                                     MessageBoxes& boxes)
    : QDialog(owner), config_(config), reinit_services_(std::move(reinit_services)), boxes_(boxes) {
    setModal(true);
    setWindowTitle(QStringLiteral("API 设置"));
    resize(450, 350);

    struct Row {
        QString label;
        QString* value;
        bool masked;
    };
    const std::array<Row, 4> rows = {{{QStringLiteral("DeepSeek API Key:"), &config_.deepseek_key, true},
                                      {QStringLiteral("百度 App ID:"), &config_.baidu_app_id, false},
                                      {QStringLiteral("百度 API Key:"), &config_.baidu_api_key, true},
                                      {QStringLiteral("百度 Secret Key:"), &config_.baidu_secret_key, true}}};

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(16);
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows.at(static_cast<size_t>(i));
        auto* label = new QLabel(row.label, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(*row.value, this);
        edit->setFixedWidth(300);
        if (row.masked) {
            edit->setEchoMode(QLineEdit::Password);
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // "*"
        }
        entries_.at(static_cast<size_t>(i)) = edit;
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
    }
    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setDefault(true);   // Enter in any entry saves; Escape closes without saving
    style_button(save_, Theme::COLOR_PRIMARY, QStringLiteral("#FFFFFF"), Theme::COLOR_PRIMARY_HOVER);
    save_->setFixedHeight(32);
    grid->addItem(new QSpacerItem(0, 12), 4, 1);
    grid->addWidget(save_, 5, 1);
    grid->setRowStretch(6, 1);
    connect(save_, &QPushButton::clicked, this, &ApiSettingsDialog::save);
}

void ApiSettingsDialog::save() {
    config_.deepseek_key = entries_[0]->text().trimmed();
    config_.baidu_app_id = entries_[1]->text().trimmed();
    config_.baidu_api_key = entries_[2]->text().trimmed();
    config_.baidu_secret_key = entries_[3]->text().trimmed();
    config_.save();
    if (reinit_services_) {
        reinit_services_();
    }
    boxes_.info(this, QStringLiteral("成功"), QStringLiteral("API 配置已保存"));
    accept();
}

}  // namespace tessomir::ui
