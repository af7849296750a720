// The about dialog with our logo or its fallback, and where resources are found.
#include "core/resources.h"
#include "ui/dialogs/about_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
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
