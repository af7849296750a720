// SPDX-License-Identifier: GPL-3.0-or-later
// Chinese on Windows: the theme face or its Windows stand-ins in the window, the Kai face of
// the Windows fonts folder in the PDF, and the program's UTF-8 on its standard output.
#include "export/pdf_font_search.h"
#include "ui/font_fallbacks.h"
#include "ui/theme.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <gtest/gtest.h>

namespace tessomir {
namespace {

TEST(WindowsFonts, TheThemeFaceOrItsStandInsWriteChinese) {
    if (QFontDatabase::families().isEmpty()) GTEST_SKIP() << "the font database of this platform lists no families";
    const QStringList stand_ins = ui::theme_font_fallbacks();
    EXPECT_EQ(stand_ins.last(), QStringLiteral("Segoe UI Emoji"));
    QFont::insertSubstitutions(ui::Theme::FONT_FAMILY, stand_ins);
    const QFontMetrics metrics(QFont(ui::Theme::FONT_FAMILY, 12));
    for (const char32_t c : {U'咨', U'询', U'师', U'来', U'访', U'者'}) {
        EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
    }
}

TEST(WindowsFonts, ThePdfTakesTheKaiFaceOfTheWindowsFontsFolder) {
    const QString kai = QStringLiteral("C:/Windows/Fonts/simkai.ttf");
    if (!QFileInfo::exists(kai)) GTEST_SKIP() << "this system has no " << kai.toStdString();
    const PdfFont font = find_pdf_font();
    EXPECT_EQ(font.file.toLower(), kai.toLower());
    EXPECT_FALSE(font.is_fallback());
    EXPECT_TRUE(QFontDatabase::families().contains(font.family)) << font.family.toStdString();
}

QByteArray program_output(const QString& option) {
    QProcess program;
    program.start(QStringLiteral(TESSOMIR_BINARY_PATH), {option});
    EXPECT_TRUE(program.waitForFinished(60000)) << option.toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    return program.readAllStandardOutput();
}

// The bytes as the program wrote them: UTF-8, and no "\r" slipped before the line ends.
TEST(WindowsConsole, HelpAndVersionAreUtf8WithPlainLineEnds) {
    EXPECT_EQ(program_output(QStringLiteral("--version")), QByteArray("Tessomir 1.0.0\n"));
    const QByteArray help = program_output(QStringLiteral("--help"));
    EXPECT_TRUE(help.contains("显示本帮助并退出")) << help.toStdString();
    EXPECT_FALSE(help.contains('\r'));
    EXPECT_EQ(QString::fromUtf8(help).toUtf8(), help);   // valid UTF-8 throughout
}

}  // namespace
}  // namespace tessomir
