// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include "core/paths.h"
#include "core/resources.h"
#include "core/secret_box.h"
#include "ui/font_fallbacks.h"
#include "ui/qt_chinese.h"
#include "ui/style_sheet.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStandardPaths>
#include <QTranslator>

namespace tessomir::ui {

namespace {

// The sizes the install puts under icons/hicolor (set by the build from the same list).
#ifndef TESSOMIR_ICON_SIZES
#define TESSOMIR_ICON_SIZES 16, 24, 32, 48, 64, 128, 256
#endif
constexpr int kInstalledIconSizes[] = {TESSOMIR_ICON_SIZES};

void add_picture(QIcon& icon, const QString& path) {
    if (const QImage image = QImageReader(path).read(); !image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
}

}  // namespace

QIcon application_icon() {
    // The installed hicolor icons by their own paths in the data directories, the user's first:
    // a theme lookup would read the icon themes' indexes and probe dozens of directories
    // (and load the SVG icon engine) before the window can open.
    QIcon icon;
    for (int size : kInstalledIconSizes) {
        const QString file = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation, QStringLiteral("icons/hicolor/%1x%1/apps/tessomir.png").arg(size));
        if (!file.isEmpty()) add_picture(icon, file);
    }
    if (icon.isNull()) add_picture(icon, resource_path(LOGO_RELATIVE_PATH));
    return icon;
}

QTranslator* prepare_application(QApplication& app) {
    // Families that render Chinese in place of the theme family where it is missing, then the
    // colour emoji face for the toolbar's and the cards' emoji. The analysis icon names its own
    // monochrome symbol face, so its colour still tells an analysed message from a waiting one.
    QFont::insertSubstitutions(Theme::FONT_FAMILY, theme_font_fallbacks());
    // Widgets without a font of their own (dialog labels, standard buttons) use the theme
    // family too, so Chinese never falls back to whatever face the system picks first.
    QFont base = app.font();
    base.setFamily(Theme::FONT_FAMILY);
    app.setFont(base);
    QPalette palette = app.palette();
    palette.setColor(QPalette::WindowText, QColor(Theme::COLOR_TEXT));
    palette.setColor(QPalette::Text, QColor(Theme::COLOR_TEXT));
    palette.setColor(QPalette::ButtonText, QColor(Theme::COLOR_TEXT));
    palette.setColor(QPalette::Window, QColor(Theme::COLOR_SURFACE));
    palette.setColor(QPalette::Base, QColor(Theme::COLOR_SURFACE));
    palette.setColor(QPalette::Highlight, QColor(Theme::COLOR_PRIMARY));
    palette.setColor(QPalette::HighlightedText, QColor(QStringLiteral("#FFFFFF")));
    app.setPalette(palette);
    app.setStyleSheet(application_style_sheet());
    // Every window, the main one first, carries our logo in the title bar and the task bar.
    app.setWindowIcon(application_icon());

    return install_chinese_qt(app);
}

AppContext default_app_context() {
    AppContext context;
    context.data_dir = data_directory();
    context.home_dir = QDir::homePath();
    context.key_file = SecretBox::default_key_file();
    context.http = make_curl_http_client();
    return context;
}

AssembledApplication::AssembledApplication(AppContext context,
                                           std::unique_ptr<Scheduler> scheduler,
                                           std::unique_ptr<WorkerPool> pool, MessageBoxes* boxes)
    : scheduler_(std::move(scheduler)), pool_(std::move(pool)) {
    window_ = std::make_unique<MainWindow>(*scheduler_, boxes);
    app_ = std::make_unique<CounselingApp>(*window_, *scheduler_, *pool_, std::move(context));
}

AssembledApplication::~AssembledApplication() {
    // Running jobs are cancelled and finish first (their results are dropped once the engine
    // is gone), then the engine, then the window it drew on; the Scheduler goes last.
    app_->cancel_jobs();
    pool_.reset();
    app_.reset();
    window_.reset();
    scheduler_.reset();
}

int run_application(QApplication& app) {
    prepare_application(app);
    AssembledApplication assembled(default_app_context(), make_qt_scheduler(), make_thread_pool(3));
    assembled.window().show();
    return app.exec();
}

}  // namespace tessomir::ui
