// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/about_dialog.h"

#include "core/constants.h"
#include "core/paths.h"
#include "core/resources.h"
#include "ui/dialogs/dialog_style.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

// The images compiled into the ui library (tessomir_images.qrc); registered here because a
// static library's own resource initialiser is dropped by the linker. Q_INIT_RESOURCE must
// be used outside any namespace.
static void register_image_resources() {
    // Called only when the constructor gets no logo path; a caller with its own image file does
    // not need it.
    Q_INIT_RESOURCE(tessomir_images);
}

namespace tessomir::ui {
namespace {

// The width the welcome text is laid out in; the dialog grows around it.
constexpr int kTextWidth = 520;

// Gives the names and the values of the facts grid the same font. The label belongs to `parent`,
// so callers need not delete it.
QLabel* fact_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    return label;
}

}  // namespace

QString AboutDialog::licence_text() {
    return QStringLiteral("本程序是自由软件，依据 GNU 通用公共许可证第 3 版或更高版本发布");
}

QString AboutDialog::about_text() {
    // The constructor uses this text twice, once to show it and once to measure it, so a longer
    // text makes the view taller by itself. Both values go into one arg() call, which keeps a "%2"
    // inside the first from being taken as a place marker.
    return QStringLiteral("欢迎使用%1 V%2！\n\n软件支持咨询师与来访者的模拟对话训练，\n并提供督导师实时分析与指导建议功能。\n")
        .arg(PRODUCT_NAME, APP_VERSION);
}

// Both paths are taken by value so that an empty one can be replaced by the program's default in
// place. The widgets are built from top to bottom under one frame, and the window is sized last,
// when the layout is complete.
AboutDialog::AboutDialog(QWidget* owner, QString logo_path, QString data_dir)
    : QDialog(owner), open_folder_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    if (logo_path.isEmpty()) {
        // Has to come before the image is looked up below: until the resources are registered, Qt
        // finds no file under a compiled-in path.
        register_image_resources();
        logo_path = resource_path(LOGO_RELATIVE_PATH);
    }
    if (data_dir.isEmpty()) {
        data_dir = data_directory();
    }
    setModal(true);
    setWindowTitle(QStringLiteral("关于") + PRODUCT_NAME);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 30, 30, 30);
    auto* frame = new QFrame(this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(frame);

    auto* title_row = new QHBoxLayout;
    // The equal stretches at both ends of the row keep the logo and the name together in the
    // middle at any width.
    title_row->addStretch(1);
    logo_ = new QLabel(frame);
    logo_->setContentsMargins(10, 0, 10, 0);
    QPixmap image;
    // The file check comes first, so load() is tried only on an existing file; it returns false
    // for data it cannot decode.
    if (QFileInfo(logo_path).isFile() && image.load(logo_path)) {
        // Fits the image into a 60 px square without distorting it: one of 200×100 becomes 60×30.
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
    // A frame of fixed height filled with the border colour serves as the line; its own border is
    // switched off so that only the fill shows.
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Theme::COLOR_BORDER));
    column->addWidget(separator);
    column->addSpacing(5);

    column->addSpacing(15);
    text_ = new QTextEdit(frame);
    text_->setLineWrapMode(QTextEdit::WidgetWidth);
    text_->setFont(theme_font(Theme::FONT_SIZE_LARGE));
    text_->setPlainText(about_text());
    text_->setReadOnly(true);
    // As tall as its four lines at the width it is given, so the dialog is no larger than what
    // it shows. Measured on a copy: the view lays its own document out at its current width.
    QTextDocument measure;
    // The copy needs the view's font and document margin, or its lines would break and add up
    // differently from those on screen. That is why the font is set on text_ before this.
    measure.setDefaultFont(text_->font());
    measure.setDocumentMargin(text_->document()->documentMargin());
    measure.setPlainText(about_text());
    measure.setTextWidth(kTextWidth);
    // The frame lies outside the text area, so it is added on both sides: with a frame of 1 px the
    // minimum width is 520 + 2 = 522.
    text_->setMinimumWidth(kTextWidth + 2 * text_->frameWidth());
    // Rounded up, as a fraction cut off would leave the text slightly too tall for its view. A
    // measured 90.4 with a frame of 1 px gives 91 + 2 + 2 = 95.
    text_->setFixedHeight(qCeil(measure.size().height()) + 2 * text_->frameWidth() + 2);
    column->addWidget(text_);
    column->addSpacing(10);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(10);
    facts->setVerticalSpacing(6);
    // For display only, with the platform's separators: C:/data reads C:\data on Windows. The link
    // below is built from the unchanged path.
    const QString native_dir = QDir::toNativeSeparators(data_dir);
    version_ = fact_label(APP_VERSION, frame);
    qt_version_ = fact_label(QString::fromLatin1(qVersion()), frame);
    // Both parts are escaped because the label reads them as HTML: a folder named A&B would
    // otherwise be misread as the start of an entity. The single arg() call also keeps a percent
    // sign in the path from being taken as a place marker.
    data_dir_ = fact_label(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(QUrl::fromLocalFile(data_dir).toString().toHtmlEscaped(),
                                    native_dir.toHtmlEscaped()),
                           frame);
    data_dir_->setTextFormat(Qt::RichText);
    // Makes the link reachable with the Tab key as well as the mouse.
    data_dir_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    data_dir_->setToolTip(QStringLiteral("在文件管理器中打开"));
    data_dir_->setWordWrap(true);
    // The label does not open links by itself, so a click arrives here. open_folder_ is read at
    // the click, not now, so set_folder_opener() works after construction; an empty opener makes
    // the click do nothing.
    connect(data_dir_, &QLabel::linkActivated, this, [this](const QString& link) {
        if (open_folder_) open_folder_(QUrl(link));
    });
    licence_ = fact_label(licence_text(), frame);
    licence_->setWordWrap(true);
    // The order here is the order on screen. A further fact needs only its label and an entry in
    // this list.
    const std::pair<QString, QLabel*> rows[] = {
        {QStringLiteral("版本:"), version_},
        {QStringLiteral("Qt 版本:"), qt_version_},
        {QStringLiteral("数据目录:"), data_dir_},
        {QStringLiteral("许可:"), licence_},
    };
    int row = 0;
    for (const auto& [name, value] : rows) {
        auto* key = fact_label(name, frame);
        key->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_TEXT_SECONDARY));
        // Aligned to the top so that a name stays beside the first line when its value wraps, as
        // the data directory and the licence may.
        key->setAlignment(Qt::AlignRight | Qt::AlignTop);
        facts->addWidget(key, row, 0);
        // The row number goes up only after the value is placed, so name and value share a row.
        facts->addWidget(value, row++, 1);
    }
    // Extra width goes to the values, which leaves wrapping text more room.
    facts->setColumnStretch(1, 1);
    column->addLayout(facts);

    column->addSpacing(20);
    close_ = new QPushButton(QStringLiteral("关闭"), frame);
    close_->setFixedSize(120, Theme::DIALOG_BUTTON_HEIGHT);
    close_->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
    style_button(close_, Theme::COLOR_PRIMARY, QStringLiteral("#FFFFFF"), Theme::COLOR_PRIMARY_HOVER);
    column->addWidget(close_, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addStretch(1);
    // Enter closes the dialog through this button.
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Brings the window to the size its finished layout asks for; size() on the next line then
    // passes on that size and not the one from before the layout.
    adjustSize();
    fit_to_screen(this, size());
}

}  // namespace tessomir::ui
