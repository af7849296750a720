// SPDX-License-Identifier: GPL-3.0-or-later
// Text laid out without shaping: which text qualifies, and that it really lays out the same in
// the window's CJK face.
#include "ui/unshaped_text.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

TEST(LaysOutSameUnshaped, TakesChineseProseAndRefusesWhatShapingChanges) {
    const struct {
        const char* text;
        bool same;
    } cases[] = {
        {"最近工作压力很大，晚上总是睡不着。", true},
        {"“你说的‘累’是指什么？”……我想了想：（大概）2026年5月1日，10:05!", true},
        {"第一行\n第二行\r\n第三行", true},
        {"", true},
        {"我们聊聊 stress 吧", false},          // Latin letters kern
        {"０ａ", false},                        // full-width letters
        {"沉默——然后", false},                  // two dashes become one glyph
        {"カウンセリング", false},              // kana kern against punctuation
        {"他说\"好\"", false},                  // ASCII quotes kern
        {"重点*", false},
        {"谢谢👍🏻", false},                     // emoji sequences need shaping
        {"é", false},                           // a combining accent
        {"مرحبا", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lays_out_same_unshaped(QString::fromUtf8(c.text)), c.same) << c.text;
    }
}

const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

QList<QGlyphRun> glyphs(const QString& text, int pixels, bool bold, bool shaped) {
    QFont font(kCjkFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    if (!shaped) font.setStyleStrategy(QFont::PreferNoShaping);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e7);
    layout.endLayout();
    return layout.glyphRuns();
}

// The first glyph (in the order of the runs) that the two layouts place differently, or -1.
int first_difference(const QString& text, int pixels, bool bold) {
    const QList<QGlyphRun> shaped = glyphs(text, pixels, bold, true);
    const QList<QGlyphRun> unshaped = glyphs(text, pixels, bold, false);
    if (shaped.size() != unshaped.size()) return 0;
    int offset = 0;
    for (qsizetype r = 0; r < shaped.size(); ++r) {
        const auto a = shaped[r].glyphIndexes(), b = unshaped[r].glyphIndexes();
        const auto pa = shaped[r].positions(), pb = unshaped[r].positions();
        if (a.size() != b.size()) return offset;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] != b[i] || pa[i] != pb[i]) return offset + int(i);
        }
        offset += int(a.size());
    }
    return -1;
}

TEST(LaysOutSameUnshaped, EveryPairOfItsCharactersLaysOutTheSameInTheCjkFace) {
    if (!QFontDatabase::families().contains(kCjkFamily)) {
        GTEST_SKIP() << "the CJK face is not installed";
    }
    // Every character the rule takes, Han sampled (ideographs do not interact), each followed
    // by every other: one line, so any pair that moves a glyph moves all after it.
    QString chars;
    for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
        const QChar ch{char16_t(c)};
        const bool han = (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
        if (ch.isSurrogate() || c == 0x2029 || !lays_out_same_unshaped(QStringView(&ch, 1))) continue;
        if (han && c % 331 != 0) continue;
        chars += ch;
    }
    ASSERT_GT(chars.size(), 150);
    QString pairs;
    for (QChar a : chars) {
        for (QChar b : chars) {
            pairs += a;
            pairs += b;
        }
        pairs += QLatin1Char(' ');
    }
    for (int pixels : {12, 13, 14, 16, 18, 20}) {
        for (bool bold : {false, true}) {
            const int at = first_difference(pairs, pixels, bold);
            EXPECT_EQ(at, -1) << pixels << " px" << (bold ? " bold" : "") << ", near \""
                              << pairs.mid(std::max(0, at - 2), 4).toStdString() << "\"";
        }
    }
    // The comparison sees what shaping does where the rule refuses.
    EXPECT_NE(first_difference(QStringLiteral("沉默——然后"), 14, false), -1);
}

}  // namespace
}  // namespace tessomir::ui
