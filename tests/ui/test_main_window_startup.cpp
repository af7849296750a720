// The process-wide set-up main() does before the window: Chinese standard buttons, the
// substitutes of the theme font family, the application style sheet.
#include "core/resources.h"
#include "ui/application.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QFileInfo>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tessomir::ui;

TEST(Startup, StandardButtonsReadChineseAndTheThemeFontHasSubstitutes) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString old_sheet = app->styleSheet();
    const QPalette old_palette = app->palette();

    QTranslator* translator = prepare_application(*app);
    ASSERT_NE(translator, nullptr) << "qtbase_zh_CN is installed by bootstrap";
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").contains(QStringLiteral("是")));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "Cancel").contains(QStringLiteral("取消")));
    const QStringList substitutes = QFont::substitutes(Theme::FONT_FAMILY);
    EXPECT_TRUE(substitutes.contains(QStringLiteral("Noto Sans CJK SC"), Qt::CaseInsensitive));
    EXPECT_TRUE(substitutes.contains(QStringLiteral("WenQuanYi Micro Hei"), Qt::CaseInsensitive));
    EXPECT_TRUE(substitutes.contains(QStringLiteral("PingFang SC"), Qt::CaseInsensitive));
    EXPECT_TRUE(app->styleSheet().contains(Theme::COLOR_PRIMARY));

    // Leave the shared test application as it was.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    app->setStyleSheet(old_sheet);
    app->setPalette(old_palette);
}

TEST(Startup, EveryWindowCarriesTheLogoAsItsIcon) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The logo where the program looks for its files (beside the binary in a build tree).
    const QString logo = tessomir::resource_path(tessomir::LOGO_RELATIVE_PATH);
    const bool placed = !QFile::exists(logo);
    if (placed) {
        QDir().mkpath(QFileInfo(logo).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../images/logo.png"), logo));
    }
    const QString old_sheet = app->styleSheet();
    const QPalette old_palette = app->palette();
    const QIcon old_icon = QApplication::windowIcon();

    QTranslator* translator = prepare_application(*app);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
    QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull()) << "a window without an icon of its own takes the program's";

    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    app->setStyleSheet(old_sheet);
    app->setPalette(old_palette);
    QApplication::setWindowIcon(old_icon);
    if (placed) QFile::remove(logo);
}
