// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces handed out while a reply is still arriving are exactly the whole reply's pieces.
#include "core/speech_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tessomir {
namespace {

// Checks that splitting a reply as it arrives gives the same pieces as cleaning and splitting it
// whole. `whole` supplies the expected list, and `fed` passes stretches to an `IncrementalSplit`
// and adds what `finish` still holds. The replies cover brackets that are nested, unclosed or of
// mixed width, runs of punctuation, long clauses and empty text.
const char* const kReplies[] = {
    "（轻轻点头）我明白你的感受。工作压力确实很大，你能说说最近一次让你特别难受的时刻吗？",
    "嗯，是的。",
    "",
    "。。！？",
    "（叹气）",
    "我（停顿）其实（看向窗外)还好吧，就是有点累。",
    "开头没有标点的一段很长的话开头没有标点的一段很长的话开头没有标点的一段很长的话开头没有标点的一段很长的话开头没有标点的一段很长的话，然后短句。",
    "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十，一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十，一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十，尾。",
    "（未闭合的括号，里面有逗号。还有句号",
    "嵌套（外（内）外剩下）的文字，继续说：好的；再见、谢谢！",
    "  前面有空格 ，  中间也有 。\n换行之后；继续。  ",
    "emoji 😀 也算一个字，对吧？(ASCII 括号）混用（全角)也行。",
    "只有一句没有结尾标点",
};

QStringList whole(const QString& reply) { return split_text(clean_text(reply)); }

QStringList fed(const QList<QString>& stretches) {
    IncrementalSplit split;
    QStringList out;
    for (const QString& s : stretches) out << split.append(s);
    out << split.finish();
    return out;
}

TEST(IncrementalSplit, EveryCutOfEveryReplyGivesTheWholeTextsPieces) {
    for (const char* raw : kReplies) {
        const QString reply = QString::fromUtf8(raw);
        const QStringList expected = whole(reply);
        // The range includes 0 and the full size, so an empty first or last stretch is tried too.
        // Cuts count UTF-16 units, so one of them falls between the two halves of the emoji.
        for (qsizetype cut = 0; cut <= reply.size(); ++cut) {
            EXPECT_EQ(fed({reply.left(cut), reply.mid(cut)}), expected) << raw << " cut at " << cut;
        }
    }
}

TEST(IncrementalSplit, OneCharacterAtATimeAndRandomStretchesGiveTheSamePieces) {
    // The fixed seed gives the same stretches on each run, so a failure can be repeated.
    QRandomGenerator random(20270102);
    for (const char* raw : kReplies) {
        const QString reply = QString::fromUtf8(raw);
        const QStringList expected = whole(reply);
        QList<QString> singles;
        for (QChar c : reply) singles << QString(c);
        EXPECT_EQ(fed(singles), expected) << raw;
        for (int round = 0; round < 50; ++round) {
            QList<QString> stretches;
            for (qsizetype at = 0; at < reply.size();) {
                // `bounded(8)` gives 0 to 7, so stretches are 1 to 8 units long; `mid` shortens
                // the last one.
                const qsizetype length = 1 + random.bounded(8);
                stretches << reply.mid(at, length);
                at += length;
            }
            EXPECT_EQ(fed(stretches), expected) << raw;
        }
    }
}

TEST(IncrementalSplit, APieceLeavesAsSoonAsTheNextPartShowsItCannotGrow) {
    IncrementalSplit split;
    // The first clause is a piece of its own only once the next part would push it to 80.
    EXPECT_TRUE(split.append(QStringLiteral("你好。")).isEmpty());
    const QString long_part(79, QChar(0x4E00));
    EXPECT_TRUE(split.append(long_part).isEmpty());
    EXPECT_EQ(split.append(QStringLiteral("，")), QStringList{QStringLiteral("你好")});
    // An open bracket holds everything after it back until it closes.
    EXPECT_TRUE(split.append(QStringLiteral("（旁白，很长")).isEmpty());
    EXPECT_EQ(split.append(QStringLiteral("）好。再。")), QStringList{long_part});
    // Short clauses are joined by "，" and the closing mark is dropped, so "好。再。" ends as one
    // piece.
    EXPECT_EQ(split.finish(), QStringList{QStringLiteral("好，再")});
}

}  // namespace
}  // namespace tessomir
