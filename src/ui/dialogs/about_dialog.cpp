#include "ui/dialogs/about_dialog.h"

#include "core/constants.h"
#include "core/resources.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/theme.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tessomir::ui {

QString AboutDialog::about_text() {
    return QStringLiteral("欢迎使用%1 V%2！\n\n软件支持咨询师与来访者的模拟对话训练，\n并提供督导师实时分析与指导建议功能。\n")
        .arg(PRODUCT_NAME, APP_VERSION);
}

AboutDialog::AboutDialog(QWidget* owner, QString logo_path) : QDialog(owner) {
    if (logo_path.isEmpty()) {
        logo_path = resource_path(LOGO_RELATIVE_PATH);
    }
    setModal(true);
    setWindowTitle(QStringLiteral("关于") + PRODUCT_NAME);
    resize(900, 720);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    auto* frame = new QFrame(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(frame);

    auto* title_row = new QHBoxLayout;
    title_row->addStretch(1);
    logo_ = new QLabel(frame);
    logo_->setContentsMargins(10, 0, 10, 0);
    QPixmap image;
    if (QFileInfo(logo_path).isFile() && image.load(logo_path)) {
        logo_->setPixmap(image.scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // A missing (or undecodable) image shows the emoji mark instead.
        logo_->setText(QStringLiteral("🧠"));
        logo_->setFont(theme_font(32));
    }
    auto* title = new QLabel(PRODUCT_NAME, frame);
    title->setContentsMargins(10, 0, 10, 0);
    style_label(title, 20, Theme::COLOR_TEXT, true);
    title_row->addWidget(logo_);
    title_row->addWidget(title);
    title_row->addStretch(1);
    column->addLayout(title_row);
    column->addSpacing(15);

    column->addSpacing(5);
    auto* separator = new QFrame(frame);
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::COLOR_BORDER));
    column->addWidget(separator);
    column->addSpacing(5);

    column->addSpacing(15);
    text_ = new QTextEdit(frame);
    text_->setFixedHeight(400);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setFont(theme_font(Theme::FONT_SIZE_LARGE));
    text_->setPlainText(about_text());
    text_->setReadOnly(true);
    column->addWidget(text_);
    column->addSpacing(10);

    column->addSpacing(20);
    close_ = new QPushButton(QStringLiteral("关闭"), frame);
    close_->setFixedSize(120, 36);
    close_->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    style_button(close_, Theme::COLOR_PRIMARY, QStringLiteral("#FFFFFF"), Theme::COLOR_PRIMARY_HOVER);
    column->addWidget(close_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addStretch(1);
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tessomir::ui
