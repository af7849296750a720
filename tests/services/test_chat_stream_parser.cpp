// SPDX-License-Identifier: GPL-3.0-or-later
// The event reader of streamed chat replies, fed in every way a network can cut the bytes.
#include "services/chat_stream_parser.h"

#include "core/error.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Cuts hand-written event-stream bytes into pieces, feeds them to a ChatStreamParser and compares
// the deltas, or the failure text, with what the body should give. event() builds one complete
// data event, putting its argument into the JSON as it is, so quotes and line breaks must arrive
// already escaped. read() plays a body through a fresh parser, calls finish() last and turns a
// thrown Error into an Outcome. The table reads each body in one piece, and the cut test moves the
// boundaries through a single body. The last two tests cover when a delta comes out and how
// is_event_stream decides.
QByteArray event(const char* content) {
    return QByteArray("data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"") + content +
           "\"},\"finish_reason\":null}]}\n\n";
}
const QByteArray kDone = "data: [DONE]\n\n";

struct Outcome {
    QStringList deltas;   // as handed out, finish() included
    QString error;        // empty when the stream completed
};

// Feeds the body cut at the given offsets.
Outcome read(const QByteArray& body, const std::vector<qsizetype>& cuts = {}) {
    ChatStreamParser parser;
    Outcome out;
    try {
        qsizetype at = 0;
        std::vector<qsizetype> ends = cuts;
        // The body's size closes the list, so the last slice reaches the end. The offsets must
        // ascend and stay within the body, since sliced() takes no negative length: a 10-byte body
        // with cuts {3, 7} is fed as bytes 0-3, 3-7 and 7-10.
        ends.push_back(body.size());
        for (qsizetype end : ends) {
            out.deltas << parser.feed(QByteArrayView(body).sliced(at, end - at));
            at = end;
        }
        out.deltas << parser.finish();
        EXPECT_EQ(parser.text(), out.deltas.join(QString()));
    } catch (const Error& e) {
        // Deltas of the feeds before the throw stay in the outcome, so a failed read can carry
        // both text and an error.
        out.error = e.text();
    }
    return out;
}

TEST(ChatStreamParser, ReadsTheEventsOfATable) {
    const QByteArray two = event("你好") + event("，世界") + kDone;
    const struct {
        const char* name;
        QByteArray body;
        QStringList deltas;
        const char* error;   // a piece of the failure's text, or null
    } cases[] = {
        {"two deltas and done", two, {QStringLiteral("你好"), QStringLiteral("，世界")}, nullptr},
        {"CRLF line ends", QByteArray(two).replace("\n", "\r\n"),
         {QStringLiteral("你好"), QStringLiteral("，世界")}, nullptr},
        {"keep-alive comments between events", ": keep-alive\n\n" + event("a") + ": ping\n" + kDone,
         {QStringLiteral("a")}, nullptr},
        {"no space after the colon", "data:{\"choices\":[{\"delta\":{\"content\":\"x\"}}]}\n\n" + kDone,
         {QStringLiteral("x")}, nullptr},
        {"role-only and empty deltas give nothing",
         "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n" + event("") + event("b") + kDone,
         {QStringLiteral("b")}, nullptr},
        {"event and id fields are ignored", "event: message\nid: 7\n" + event("c") + kDone,
         {QStringLiteral("c")}, nullptr},
        {"finish_reason ends the stream without DONE",
         event("d") + "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n",
         {QStringLiteral("d")}, nullptr},
        {"last event without its blank line", event("e") + "data: [DONE]", {QStringLiteral("e")}, nullptr},
        {"bytes after DONE are ignored", event("f") + kDone + "garbage\n\n", {QStringLiteral("f")}, nullptr},
        {"escaped text", event("\\u4f60\\n\\\"q\\\""), {QString::fromUtf8("你\n\"q\"")}, "中断"},
        {"an error event", event("g") + "data: {\"error\":{\"message\":\"quota exceeded\"}}\n\n",
         {}, "quota exceeded"},
        {"data that is not JSON", QByteArray("data: {not json\n\n"), {}, "JSON"},
        {"cut before DONE", event("h"), {}, "中断"},
        {"empty body", QByteArray(), {}, "中断"},
    };
    for (const auto& c : cases) {
        const Outcome out = read(c.body);
        if (c.error) {
            EXPECT_TRUE(out.error.contains(QString::fromUtf8(c.error))) << c.name << ": " << out.error.toStdString();
        } else {
            EXPECT_EQ(out.error, QString()) << c.name;
            EXPECT_EQ(out.deltas, c.deltas) << c.name;
        }
    }
}

TEST(ChatStreamParser, EveryCutOfTheBytesGivesTheSameText) {
    // Cuts inside "data:", inside the JSON, inside a three-byte character and inside the CRLF.
    const QByteArray body = (": hi\r\n\r\n" + event("你好") + event("世界😀") + kDone);
    const QString whole = QString::fromUtf8("你好世界😀");
    // Both ends are included: at 0 the first piece is empty and at the body's size the last one
    // is, so an empty feed must change nothing.
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
        const Outcome out = read(body, {cut});
        EXPECT_EQ(out.error, QString()) << cut;
        EXPECT_EQ(out.deltas.join(QString()), whole) << cut;
    }
    for (qsizetype a = 0; a <= body.size(); a += 3) {
        // Starting at a keeps the offsets ascending, as read() needs; where b equals a the middle
        // piece is empty.
        for (qsizetype b = a; b <= body.size(); b += 5) {
            EXPECT_EQ(read(body, {a, b}).deltas.join(QString()), whole) << a << "," << b;
        }
    }
}

TEST(ChatStreamParser, ADeltaLeavesAsSoonAsItsEventIsComplete) {
    ChatStreamParser parser;
    const QByteArray first = event("一");
    // All but the final newline: the data line is complete, but the blank line that closes the
    // event is not, so nothing may come out yet. The single newline fed next releases the delta.
    EXPECT_TRUE(parser.feed(QByteArrayView(first).first(first.size() - 1)).isEmpty());
    EXPECT_EQ(parser.feed("\n"), QStringList{QStringLiteral("一")});
}

TEST(EventStreamDetection, ContentTypeFirstThenTheFirstBytes) {
    EXPECT_TRUE(is_event_stream("text/event-stream; charset=utf-8", "{"));
    // A content type that is given outweighs the bytes, even when they look like an event.
    EXPECT_FALSE(is_event_stream("application/json", "data: {}"));
    EXPECT_TRUE(is_event_stream("", "data: {}"));
    // Without a type, a leading line break is passed over and a comment line counts as a stream.
    EXPECT_TRUE(is_event_stream("", "\n: keep-alive"));
    EXPECT_FALSE(is_event_stream("", "{\"choices\":[]}"));
}

}  // namespace
}  // namespace tessomir
