// SPDX-License-Identifier: GPL-3.0-or-later
// The about dialog with our logo or its fallback, and where resources are found.
#include "core/constants.h"
#include "core/resources.h"
#include "ui/dialogs/about_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <vector>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

const QString kLogo = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../images/logo.png");

TEST(About, ShowsTheLogoImageWhenTheFileExists) {
    ASSERT_TRUE(QFile::exists(kLogo));
    ui::AboutDialog d(nullptr, kLogo);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("关于Tessomir"));
    const QPixmap shown = d.logo_label()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(60, 60));
    EXPECT_TRUE(d.logo_label()->text().isEmpty());
    EXPECT_EQ(d.text_view()->toPlainText(),
              QStringLiteral("欢迎使用Tessomir V1.0.0！\n\n软件支持咨询师与来访者的模拟对话训练，\n并提供督导师实时分析与指导建议功能。\n"));
    EXPECT_TRUE(d.text_view()->isReadOnly());
    EXPECT_EQ(d.close_button()->text(), QStringLiteral("关闭"));
}

TEST(About, FallsBackToTheEmojiMarkWhenTheFileIsMissingOrUnreadable) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("logo.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a png");
    f.close();
    for (const QString& path : {dir.filePath(QStringLiteral("missing.png")), broken}) {
        ui::AboutDialog d(nullptr, path);
        EXPECT_TRUE(d.logo_label()->pixmap().isNull());
        EXPECT_EQ(d.logo_label()->text(), QStringLiteral("🧠"));
    }
}

TEST(About, ShowsVersionsDataDirectoryAndLicence) {
    QTemporaryDir data;
    ui::AboutDialog d(nullptr, kLogo, data.path());
    EXPECT_EQ(d.version_label()->text(), APP_VERSION);
    EXPECT_EQ(d.qt_version_label()->text(), QString::fromLatin1(qVersion()));
    EXPECT_EQ(d.licence_label()->text(),
              QStringLiteral("本程序是自由软件，依据 GNU 通用公共许可证第 3 版或更高版本发布"));
    EXPECT_TRUE(d.data_dir_label()->text().contains(QDir::toNativeSeparators(data.path()).toHtmlEscaped()));

    // The directory is a link; following it hands the folder to the file manager.
    std::vector<QUrl> opened;
    d.set_folder_opener([&](const QUrl& url) { opened.push_back(url); });
    const QString html = d.data_dir_label()->text();
    const qsizetype from = html.indexOf(QStringLiteral("href=\"")) + 6;
    const QString href = html.mid(from, html.indexOf(QLatin1Char('"'), from) - from);
    emit d.data_dir_label()->linkActivated(href);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(data.path()));
}

TEST(About, TheDialogIsAsLargeAsItsContentNeeds) {
    QTemporaryDir data;
    ui::AboutDialog d(nullptr, kLogo, data.path());
    d.show();
    // Everything fits: the window is no smaller than its layout asks for ...
    EXPECT_GE(d.width(), d.minimumSizeHint().width());
    EXPECT_GE(d.height(), d.minimumSizeHint().height());
    // ... and no longer a 900×720 window around a few lines: the text view shows its four
    // lines without a scroll bar and without a screenful of blank space under them.
    EXPECT_LT(d.height(), 720);
    EXPECT_LT(d.width(), 900);
    EXPECT_FALSE(d.text_view()->verticalScrollBar()->isVisible());
    EXPECT_LT(d.text_view()->height(), 200);
}

TEST(Resources, TheLogoIsCompiledIntoTheProgramAndShownByDefault) {
    EXPECT_EQ(resource_path(LOGO_RELATIVE_PATH), QStringLiteral(":/tessomir/images/logo.png"));
    // The default dialog reads the logo from the resource, whatever directory the binary runs from.
    ui::AboutDialog d(nullptr);
    const QPixmap shown = d.logo_label()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(60, 60));
    EXPECT_TRUE(d.logo_label()->text().isEmpty());
    QFile compiled(resource_path(LOGO_RELATIVE_PATH));
    QFile source(kLogo);
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(compiled.readAll(), source.readAll());
}

}  // namespace
}  // namespace tessomir
