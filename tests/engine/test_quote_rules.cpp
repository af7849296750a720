// SPDX-License-Identifier: GPL-3.0-or-later
// Quote tokens in the supervisor question box: the token, the key guard, deletion, expansion.
#include "engine/quote_rules.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Surrounding whitespace is dropped before counting. Up to twelve code points the passage is
// quoted whole; beyond that the token keeps the first six and the last six around an ellipsis.
// With thirteen characters just the seventh disappears, 七 in the second row and 😅 in the last.
// Counting UTF-16 units would shorten the fourth row, which has 18 units, and could cut a
// surrogate pair in half.
TEST(QuoteToken, WholeUpToTwelveCodePointsElseEnds) {
    const struct {
        QString passage;
        QString token;
    } cases[] = {
        {QStringLiteral("一二三四五六七八九十壹贰"), QStringLiteral("“一二三四五六七八九十壹贰”")},
        {QStringLiteral("一二三四五六七八九十壹贰叁"), QStringLiteral("“一二三四五六……八九十壹贰叁”")},
        {QStringLiteral("  \n短句\t\n"), QStringLiteral("“短句”")},
        // Twelve code points, six of them outside the BMP (two UTF-16 units each).
        {QStringLiteral("😀😁😂🤣😃😄abcdef"), QStringLiteral("“😀😁😂🤣😃😄abcdef”")},
        {QStringLiteral("😀😁😂🤣😃😄😅xyz😆😉😊"), QStringLiteral("“😀😁😂🤣😃😄……xyz😆😉😊”")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_token(c.passage), c.token) << c.passage.toStdString();
    }
}

// The lead is what goes in front of a new token: nothing in an empty box or after a line feed, and
// one line feed when the text before it ends mid-line.
TEST(QuoteLead, TokenStandsOnALineOfItsOwn) {
    EXPECT_EQ(quote_lead(QString()), QString());
    EXPECT_EQ(quote_lead(QStringLiteral("问题\n")), QString());
    EXPECT_EQ(quote_lead(QStringLiteral("问题")), QStringLiteral("\n"));
}

// Each input holds the cursor, the selection if there is one, the key, whether the key inserts
// text, and the quote ranges. Ranges are half open, so position 7 is already outside the token:
// Delete there is allowed, while BackSpace there would remove character 6 and is refused. At
// position 2 BackSpace is refused too, although the character before it is outside. A selection
// counts only if it shares a character with the token: {0, 2} does not, {1, 3} shares character 2.
TEST(QuoteKeyGuard, Table) {
    // Box: "ab“tok”\n\ncd" -> the quote is [2, 7).
    const std::vector<QuoteRange> q = {{2, 7}};
    using K = QuoteKey;
    using A = QuoteKeyAction;
    const struct {
        const char* name;
        QuoteKeyInput input;
        QuoteKeyDecision expected;
    } cases[] = {
        {"no quote: anything goes", {3, std::nullopt, K::BackSpace, false, {}}, {A::Allow}},
        {"BackSpace right after the token", {7, std::nullopt, K::BackSpace, false, q}, {A::Refuse}},
        {"BackSpace inside the token", {4, std::nullopt, K::BackSpace, false, q}, {A::Refuse}},
        {"BackSpace at the token's first character", {2, std::nullopt, K::BackSpace, false, q}, {A::Refuse}},
        {"BackSpace before the token", {1, std::nullopt, K::BackSpace, false, q}, {A::Allow}},
        {"BackSpace one further on", {8, std::nullopt, K::BackSpace, false, q}, {A::Allow}},
        {"Delete right before the token", {2, std::nullopt, K::Delete, false, q}, {A::Refuse}},
        {"Delete right after the token", {7, std::nullopt, K::Delete, false, q}, {A::Allow}},
        {"Delete with a selection touching the token", {0, QuoteRange{0, 3}, K::Delete, false, q}, {A::Refuse}},
        {"BackSpace with a selection ending at the token", {0, QuoteRange{0, 2}, K::BackSpace, false, q}, {A::Allow}},
        {"typing inside moves after", {4, std::nullopt, K::Other, true, q}, {A::MoveThenAllow, 7}},
        {"space inside moves after", {3, std::nullopt, K::Space, true, q}, {A::MoveThenAllow, 7}},
        {"typing at the token's start moves after", {2, std::nullopt, K::Other, true, q}, {A::MoveThenAllow, 7}},
        {"typing over an overlapping selection", {5, QuoteRange{5, 9}, K::Other, true, q}, {A::Refuse}},
        {"Return over an overlapping selection", {5, QuoteRange{1, 3}, K::Return, false, q}, {A::Refuse}},
        {"arrow with an overlapping selection", {5, QuoteRange{1, 3}, K::Other, false, q}, {A::Allow}},
        {"arrow inside the token", {4, std::nullopt, K::Other, false, q}, {A::Allow}},
        {"typing outside", {9, std::nullopt, K::Other, true, q}, {A::Allow}},
    };
    for (const auto& c : cases) {
        // The row's name goes into the failure message, since the loop reports every row from this
        // same line.
        EXPECT_EQ(quote_key_guard(c.input), c.expected) << c.name;
    }
}

// The two numbers before the quote ranges are a replacement's start, relative to the cursor, and
// its length. With the cursor at 7, a start of -1 and length 1 cover [6, 7), inside the token, so
// the input is refused; at 9, -2 and 2 cover [7, 9), which only borders it. Replacing token text
// is refused even when nothing is inserted, as with cursor 1 and start 1. In the last row the
// replaced character 9 is harmless, but the selection {6, 9} still overlaps at 6.
TEST(QuoteInputMethodGuard, CommitsAndCompositionsFollowTheKeyboardTable) {
    // Box: "ab“tok”\n\ncd" -> the quote is [2, 7).
    const std::vector<QuoteRange> q = {{2, 7}};
    using A = QuoteKeyAction;
    const auto none = std::nullopt;
    const struct {
        const char* name;
        QuoteInputMethodInput input;
        QuoteKeyDecision expected;
    } cases[] = {
        {"no quote: anything goes", {4, QuoteRange{3, 5}, true, -1, 2, {}}, {A::Allow}},
        {"text inside the token goes after it", {4, none, true, 0, 0, q}, {A::MoveThenAllow, 7}},
        {"text at the token's start goes after it", {2, none, true, 0, 0, q}, {A::MoveThenAllow, 7}},
        {"text right after the token", {7, none, true, 0, 0, q}, {A::Allow}},
        {"text before the token", {1, none, true, 0, 0, q}, {A::Allow}},
        {"text over a selection covering part of the token", {5, QuoteRange{5, 9}, true, 0, 0, q}, {A::Refuse}},
        {"text over a selection ending at the token", {0, QuoteRange{0, 2}, true, 0, 0, q}, {A::Allow}},
        {"no text (a composition closing) inside the token", {4, none, false, 0, 0, q}, {A::Allow}},
        {"no text with an overlapping selection", {5, QuoteRange{1, 3}, false, 0, 0, q}, {A::Allow}},
        {"replacing the character before the cursor, in the token", {7, none, true, -1, 1, q}, {A::Refuse}},
        {"replacing the character after the cursor, in the token", {1, none, false, 1, 1, q}, {A::Refuse}},
        {"replacing text beside the token", {9, none, true, -2, 2, q}, {A::Allow}},
        {"replacing beside the token with an overlapping selection", {9, QuoteRange{6, 9}, true, 0, 1, q},
         {A::Refuse}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_input_method_guard(c.input), c.expected) << c.name;
    }
}

// A token on a line of its own takes both following line feeds with it, so no blank line stays
// behind. After other text on the same line it takes only one: removing [1, 6) from "x“ab”\n\n问"
// leaves "x\n问", which keeps the two parts on separate lines. The span never reaches past the line
// feeds that exist, so a token at the end of the text is removed alone.
TEST(QuoteDeletionSpan, TidiesTheLineFeedsAfterTheToken) {
    const struct {
        const char* name;
        QString text;
        QuoteRange quote;
        QuoteRange span;
    } cases[] = {
        {"at the start: both line feeds", QStringLiteral("“ab”\n\n问"), {0, 4}, {0, 6}},
        {"after a line feed: both", QStringLiteral("x\n“ab”\n\n问"), {2, 6}, {2, 8}},
        {"mid-line: one line feed", QStringLiteral("x“ab”\n\n问"), {1, 5}, {1, 6}},
        {"single line feed follows", QStringLiteral("“ab”\n问"), {0, 4}, {0, 5}},
        {"nothing follows", QStringLiteral("问“ab”"), {1, 5}, {1, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_deletion_span(c.text, c.quote), c.span) << c.name;
    }
}

// With the 14 wide button the unclamped place is 12 to the right of x and 2 above y, so (100, 40)
// gives (112, 38). For x = 390 that would be 402, and the right edge limits it to 400 - 14 = 384;
// y = 1 would give -1 and becomes 0. In the area of width 10 the right limit is 10 - 14 = -4, so
// the lower bound of 0 has to win over it.
TEST(QuoteDeleteButton, SitsOverTheTokensEndInsideTheArea) {
    const struct {
        int x, y, w, width;
        QPoint at;
    } cases[] = {
        {100, 40, 14, 400, {112, 38}},
        {390, 1, 14, 400, {384, 0}},   // clamped to the right edge and the top
        {5, 10, 14, 10, {0, 8}},       // an area narrower than the button
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_delete_button_position(c.x, c.y, c.w, c.width), c.at) << c.x << "," << c.width;
    }
}

TEST(ExpandQuotes, LastToFirstAndTheSharedTokenGoesToTheLastOne) {
    QHash<QString, QString> map;
    // Twenty characters, so the token is a shortened form and the full passage can be recovered
    // only through the map.
    const QString passage = QStringLiteral("我总觉得自己做什么都不够好，别人都比我强");
    const QString token = quote_token(passage);
    map.insert(token, passage);
    const QString other = QStringLiteral("“短”");
    map.insert(other, QStringLiteral("短"));

    // "问：" token "\n\n" other "\n\n" token "\n\n还有吗"
    QString text = QStringLiteral("问：") + token + QStringLiteral("\n\n") + other + QStringLiteral("\n\n");
    // Offsets count UTF-16 units, as QString does. The token has 16 (two quote marks, six
    // characters, two ellipsis characters, six characters) and the other has 3, which gives starts
    // of 2, 20 and 25.
    const int t1 = 2, o = t1 + static_cast<int>(token.size()) + 2, t2 = o + static_cast<int>(other.size()) + 2;
    text += token + QStringLiteral("\n\n还有吗");
    const std::vector<QuoteRange> ranges = {{t1, t1 + static_cast<int>(token.size())},
                                            {o, o + static_cast<int>(other.size())},
                                            {t2, t2 + static_cast<int>(token.size())}};

    // Working from the last range to the first keeps the earlier offsets valid while replacements
    // change the length. A map entry is used up by its first replacement, so the token at 25
    // becomes the passage and the same token at 2 finds no entry and stays as written. That is
    // also why the map must end up empty.
    const QString expanded = expand_quotes(text, ranges, map);
    EXPECT_EQ(expanded, QStringLiteral("问：") + token + QStringLiteral("\n\n短\n\n") + passage + QStringLiteral("\n\n还有吗"));
    EXPECT_TRUE(map.isEmpty());
}

}  // namespace
}  // namespace tessomir
