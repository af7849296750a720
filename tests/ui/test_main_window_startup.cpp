// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide set-up main() does before the window: Chinese standard buttons, the
// substitutes of the theme font family, the application style sheet.
#include "core/resources.h"
#include "support/platform_traits.h"
#include "support/temp_home.h"
#include "ui/application.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    for (const QString& face : tessomir::test::theme_cjk_substitutes()) {
        EXPECT_TRUE(substitutes.contains(face, Qt::CaseInsensitive)) << face.toStdString();
    }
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

// The installed hicolor icons are found in the data directories, the user's before the
// system's, size by size; where none is installed the program's own logo serves.
TEST(Startup, TheIconIsTheInstalledHicolorOneElseTheLogo) {
    if (!tessomir::test::folders_follow_home()) GTEST_SKIP() << tessomir::test::kFoldersNotUnderHome;
    const tessomir::test::TempHome home;   // the user's data directory lies in it
    QTemporaryDir system_data;
    struct Restore {
        const char* name;
        bool was_set = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~Restore() { was_set ? qputenv(name, value) : qunsetenv(name); }
    } restore_dirs{"XDG_DATA_DIRS"};
    qputenv("XDG_DATA_DIRS", system_data.path().toUtf8());
    const QDir user_data(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));

    const QIcon logo = application_icon();
    EXPECT_EQ(logo.availableSizes(), QList<QSize>{QSize(256, 256)});

    auto place = [](const auto& root, int size, Qt::GlobalColor colour) {
        const QString dir = root.filePath(QStringLiteral("icons/hicolor/%1x%1/apps").arg(size));
        QDir().mkpath(dir);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(dir + QStringLiteral("/tessomir.png")));
    };
    place(system_data, 48, Qt::blue);
    place(system_data, 16, Qt::green);
    place(user_data, 48, Qt::red);   // the user's own copy wins
    const QIcon installed = application_icon();
    EXPECT_EQ(installed.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(48, 48)}));
    EXPECT_EQ(installed.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::red));
    EXPECT_EQ(installed.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
}
