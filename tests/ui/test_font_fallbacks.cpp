#include "ui/font_fallbacks.h"

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names) out.append(QString::fromUtf8(name));
    return out;
}

// What a Windows install offers in place of "Microsoft YaHei UI".
TEST(WindowsFontFallbacks, NamedFacesInOrderThenOneOtherChineseFaceThenEmoji) {
    const struct {
        const char* what;
        QStringList installed;
        QStringList chinese;
        QStringList expected;
    } cases[] = {
        {"a full install",
         list({"Arial", "SimSun", "Microsoft YaHei", "SimHei", "KaiTi"}),
         list({"@SimSun", "SimSun", "Microsoft YaHei", "SimHei", "KaiTi"}),
         list({"Microsoft YaHei", "SimHei", "SimSun", "KaiTi", "Segoe UI Emoji"})},
        {"YaHei missing",
         list({"SimSun", "SimHei"}),
         list({"SimHei", "SimSun"}),
         list({"SimHei", "SimSun", "Segoe UI Emoji"})},
        {"only a face the user added",
         list({"Arial", "Noto Sans CJK SC", "@Noto Sans CJK SC"}),
         list({"@Noto Sans CJK SC", "Noto Sans CJK SC"}),
         list({"Noto Sans CJK SC", "Segoe UI Emoji"})},
        {"the database spells a name in its own case",
         list({"simsun"}),
         list({"simsun", "AR PL UKai CN"}),
         list({"SimSun", "AR PL UKai CN", "Segoe UI Emoji"})},
        {"a sans face before a Kai face the database lists first",
         list({"AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}),
         list({"@AR PL UKai CN", "AR PL UKai CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}),
         list({"Noto Sans CJK SC", "Segoe UI Emoji"})},
        {"no Chinese face at all",
         list({"Arial", "Segoe UI"}),
         list({}),
         list({"Segoe UI Emoji"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_font_fallbacks(c.installed, c.chinese), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace tessomir::ui
