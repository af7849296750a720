// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_fallbacks.h"

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

// Decodes each name as UTF-8. An empty initializer list gives an empty QStringList, which the last
// row of the table relies on.
QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names) out.append(QString::fromUtf8(name));
    return out;
}

// What a Windows install offers in place of "Microsoft YaHei UI": its own faces by name, then
// one face of those installed that write Chinese.
TEST(WindowsFontFallbacks, NamedFacesThenOneOtherChineseFaceThenEmoji) {
    // `chinese` is the input in database order. In the first row SimSun, Microsoft YaHei and
    // SimHei are already named, so KaiTi is the one extra face, and "@SimSun" does not reach the
    // result. In the row with "simsun" and "microsoft yahei" both match named faces despite their
    // case, so no extra face is added.
    const struct {
        const char* what;
        QStringList chinese;
        QStringList expected;
    } cases[] = {
        {"a full install",
         list({"@SimSun", "SimSun", "Microsoft YaHei", "SimHei", "KaiTi"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "KaiTi", "Segoe UI Emoji"})},
        {"only a face the user added",
         list({"@Noto Sans CJK SC", "Noto Sans CJK SC"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "Noto Sans CJK SC", "Segoe UI Emoji"})},
        {"a sans face before a Kai face the database lists first",
         list({"@AR PL UKai CN", "AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "Noto Sans CJK SC", "Segoe UI Emoji"})},
        {"a Kai face when there is no other",
         list({"AR PL UKai CN", "@AR PL UKai CN"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "AR PL UKai CN", "Segoe UI Emoji"})},
        {"the database spells a named face in its own case",
         list({"simsun", "microsoft yahei"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "Segoe UI Emoji"})},
        {"no Chinese face at all",
         list({}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "Segoe UI Emoji"})},
    };
    // Compares whole lists, so a wrong order or a repeated face fails as well; `c.what` says which
    // row it was.
    for (const auto& c : cases) {
        EXPECT_EQ(windows_font_fallbacks(c.chinese), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tessomir::ui
