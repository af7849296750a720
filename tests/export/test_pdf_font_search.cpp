// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF font search: first candidate that exists and loads, else Helvetica.
#include "export/pdf_font_search.h"

#include <QFile>
#include <QFont>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tessomir::find_pdf_font;

namespace {

// Runs find_pdf_font over real CJK font files and deliberately bad candidates, and checks which
// file wins and which family it reports. An empty file in the result means that nothing loaded and
// Helvetica stands in. A successful search also sets a font substitution that is shared by the
// whole process, so the alias test depends on the order of its calls. The last test looks only at
// the order of the default list and needs no font installed.
const QString UKAI = QStringLiteral("/usr/share/fonts/truetype/arphic/ukai.ttc");
const QString NOTO = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

TEST(PdfFontSearch, TakesTheFirstFileThatLoads) {
    ASSERT_TRUE(QFileInfo::exists(UKAI) && QFileInfo::exists(NOTO)) << "scripts/bootstrap installs the CJK fonts";
    QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("simkai.ttf"));
    {
        // The inner block closes the file, so its bytes are on disk before the search tries to
        // load it.
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a font file at all");
    }
    // Only a name: the file is never created.
    const QString missing = dir.filePath(QStringLiteral("STKAITI.TTF"));

    struct Case {
        const char* name;
        QStringList candidates;
        QString expected_file;   // empty: the fallback
    };
    // In the first case two candidates fail and the third wins, although the fourth would load
    // too. The directory case shows that a path which merely exists is not enough.
    const std::vector<Case> cases = {
        {"missing and corrupt files are skipped", {missing, corrupt, UKAI, NOTO}, UKAI},
        {"order decides", {NOTO, UKAI}, NOTO},
        {"nothing loads", {missing, corrupt}, {}},
        {"no candidates", {}, {}},
        {"a directory is not a font", {dir.path(), UKAI}, UKAI},
    };
    for (const auto& c : cases) {
        const auto font = find_pdf_font(c.candidates);
        EXPECT_EQ(font.file, c.expected_file) << c.name;
        if (c.expected_file.isEmpty()) {
            EXPECT_TRUE(font.is_fallback()) << c.name;
            EXPECT_EQ(font.family, QStringLiteral("Helvetica")) << c.name;
        } else {
            EXPECT_FALSE(font.family.isEmpty()) << c.name;
        }
    }
}

TEST(PdfFontSearch, RegistersTheKaiFaceUnderItsAlias) {
    find_pdf_font({NOTO});   // an earlier export in another face must not keep the alias
    const auto first = find_pdf_font({UKAI});
    EXPECT_TRUE(first.family.contains(QStringLiteral("UKai"))) << first.family.toStdString();
    // The simplified-Chinese member of the collection is preferred.
    EXPECT_TRUE(first.family.endsWith(QStringLiteral(" CN"))) << first.family.toStdString();
    // QFont::substitute returns the first substitute on record, so a leftover from the NOTO search
    // above would show up here. Qt stores substitute names in lower case, hence the lowering on
    // both sides.
    EXPECT_EQ(QFont::substitute(tessomir::PDF_FONT_ALIAS).toLower(), first.family.toLower());
    // Asking again reuses the registration.
    EXPECT_EQ(find_pdf_font({UKAI}).family, first.family);
}

TEST(PdfFontSearch, DefaultSearchTriesTheKaiFilesInOrderBeforeTheLinuxFaces) {
    const QStringList candidates = tessomir::default_pdf_font_candidates();
    ASSERT_GE(candidates.size(), 3);
    // Only the first three places are fixed; the candidates after them may change without breaking
    // this test.
    EXPECT_EQ(candidates.mid(0, 3), (QStringList{QStringLiteral("C:/Windows/Fonts/simkai.ttf"),
                                                 QStringLiteral("C:/Windows/Fonts/STKAITI.TTF"),
                                                 QStringLiteral("/System/Library/Fonts/STKaiti.ttf")}));
}

}  // namespace
