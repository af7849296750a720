// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech_text.h"
#include "core/text.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Prepares text for speech in two steps: clean_text strips bracketed stage directions, and
// split_text cuts the rest at full-width punctuation and merges the clauses into pieces below a
// maximum length. Both are checked with tables of input and expected output. Lengths are counted
// in code points, with the joining commas included.
QString repeat(const QString& unit, int n) { return unit.repeated(n); }

struct CleanCase {
    const char* name;
    QString input;
    QString expected;
};

// An opening bracket of either width pairs with the next closing bracket of either width, with no
// count of nesting. In the nested case the cut runs from the first （ to the first ）, so 外层余下） is
// left behind. Brackets without a partner stay. Trimming has to follow the removal, as the space
// after （沉默） becomes a leading one, and it covers the ideographic space U+3000 as well.
TEST(CleanText, RemovesBracketedDirections) {
    const CleanCase cases[] = {
        {"leading full-width direction", QStringLiteral("（微笑着点头）我明白你的感受。"),
         QStringLiteral("我明白你的感受。")},
        {"ascii opening, full-width closing", QStringLiteral("好的(停顿）我们继续"), QStringLiteral("好的我们继续")},
        {"full-width opening, ascii closing", QStringLiteral("嗯（叹气)是的"), QStringLiteral("嗯是的")},
        {"several directions", QStringLiteral("(a)一(b)二（c）三"), QStringLiteral("一二三")},
        {"nested: first opening meets first closing",
         QStringLiteral("开始（外层（内层）外层余下）结束"), QStringLiteral("开始外层余下）结束")},
        {"opening without closing stays", QStringLiteral("他说（还没说完"), QStringLiteral("他说（还没说完")},
        {"unclosed after a closed one", QStringLiteral("（笑）好（未完"), QStringLiteral("好（未完")},
        {"closing alone stays", QStringLiteral("没有开头）的括号"), QStringLiteral("没有开头）的括号")},
        {"surrounding white space trimmed", QStringLiteral("  （沉默） 你好\u3000\n"), QStringLiteral("你好")},
        {"only a direction", QStringLiteral("（轻轻点头）"), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.name;
}

struct SplitCase {
    const char* name;
    QString input;
    QStringList expected;
};

// A clause joins the current piece while the total, comma included, stays below 80: 39 + 1 + 39 =
// 79 merges, 39 + 1 + 40 = 80 does not. The limit governs merging alone, so a clause of 100
// characters is passed on whole.
TEST(SplitText, CutsAtFullWidthMarksAndMerges) {
    const QString a30 = repeat(QStringLiteral("甲"), 30);
    const QString b30 = repeat(QStringLiteral("乙"), 30);
    const QString c30 = repeat(QStringLiteral("丙"), 30);
    const QString a39 = repeat(QStringLiteral("甲"), 39);
    const QString b39 = repeat(QStringLiteral("乙"), 39);
    const QString b40 = repeat(QStringLiteral("乙"), 40);
    const QString long100 = repeat(QStringLiteral("长"), 100);
    // Each emoji takes two UTF-16 units. Joined with b39 that makes 118 units but 79 code points,
    // so the merge shows which of the two is counted.
    const QString emoji39 = repeat(QStringLiteral("😀"), 39);
    const QString sep = QStringLiteral("，");

    const SplitCase cases[] = {
        {"one sentence loses its final mark", QStringLiteral("我明白你的感受。"),
         {QStringLiteral("我明白你的感受")}},
        {"every mark splits and is spoken as a comma",
         QStringLiteral("一。二！三？四；五，六、七：八"),
         {QStringLiteral("一，二，三，四，五，六，七，八")}},
        {"ascii punctuation does not split", QStringLiteral("a,b.c!d?e;f:g"),
         {QStringLiteral("a,b.c!d?e;f:g")}},
        {"empty and blank parts dropped", QStringLiteral("。。 你好 ，，\t世界。"),
         {QStringLiteral("你好，世界")}},
        {"two 30-character clauses merge into 61", a30 + QStringLiteral("。") + b30 + QStringLiteral("。"),
         {a30 + sep + b30}},
        {"a third clause starts a new piece",
         a30 + QStringLiteral("，") + b30 + QStringLiteral("，") + c30,
         {a30 + sep + b30, c30}},
        {"a sum of 79 still merges", a39 + QStringLiteral("；") + b39, {a39 + sep + b39}},
        {"a sum of exactly 80 starts a new piece", a39 + QStringLiteral("；") + b40, {a39, b40}},
        {"100 characters without marks stay whole", long100, {long100}},
        {"a long part after a short one is its own piece", QStringLiteral("好，") + long100,
         {QStringLiteral("好"), long100}},
        {"lengths count code points, not UTF-16 units", emoji39 + QStringLiteral("，") + b39,
         {emoji39 + sep + b39}},
        {"only marks", QStringLiteral("。！？；，、："), {}},
        {"empty text", QString(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_text(c.input), c.expected) << c.name;
}

// 30 + 1 + 30 gives 61. The final mark adds nothing, because the empty part after it is dropped.
TEST(SplitText, MergedPieceLengthCountsTheJoiningCommas) {
    const QString a30 = repeat(QStringLiteral("甲"), 30);
    const QStringList pieces = split_text(a30 + QStringLiteral("。") + a30 + QStringLiteral("。"));
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(text::code_point_count(pieces[0]), 61);
}

// With a maximum of 6, 一二 and 三四 make 2 + 1 + 2 = 5 and merge. Adding 五六 would make 8, so it
// starts a new piece.
TEST(SplitText, HonoursAGivenMaximum) {
    EXPECT_EQ(split_text(QStringLiteral("一二，三四，五六"), 6),
              (QStringList{QStringLiteral("一二，三四"), QStringLiteral("五六")}));
}

}  // namespace
}  // namespace tessomir
