// SPDX-License-Identifier: GPL-3.0-or-later
// QString from validated UTF-8: the text of to_qstring at its exact length.
#include "core/valid_utf8.h"

#include "core/qt_strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessomir;

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
};

// Every sequence length, at and across the eight-byte steps of the ASCII fast path.
const Utf8Case kValid[] = {
    {"empty", ""},
    {"ascii_7", "abcdefg"},
    {"ascii_8", "abcdefgh"},
    {"ascii_17", "2026-03-01T10:00:"},
    {"two_byte", "\xC3\xA9\xC3\x9F"},                                        // éß
    {"three_byte", "\xE4\xB8\xAD\xE6\x96\x87"},                              // 中文
    {"four_byte", "\xF0\x9F\x98\x80"},                                       // 😀
    {"highest_code_point", "\xF4\x8F\xBF\xBF"},
    {"edges_of_each_length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80"},
    {"byte_order_mark_at_the_start", "\xEF\xBB\xBF" "a"},
    {"byte_order_mark_further_on", "a\xEF\xBB\xBF" "b\xEF\xBB\xBF"},
    {"two_byte_order_marks", "\xEF\xBB\xBF\xEF\xBB\xBF"},
    {"ascii_then_chinese", "abcdefghi\xE6\x9D\xA5\xE8\xAE\xBF\xE8\x80\x85"},
    {"chinese_then_ascii", "\xE6\x9D\xA5\xE8\xAE\xBF\xE8\x80\x85" "abcdefghijklmnopq"},
    {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80" "bcdefghij\xF0\x9F\x98\x80\xE4\xB8\xAD"},
};

// Malformed bytes are no input of this function, but what it notices is Qt's to decode.
const Utf8Case kMalformed[] = {
    {"stray_continuation", "ab\x80" "cd"},
    {"cut_off_at_end", "ab\xE4\xB8"},
    {"lead_beyond_unicode", "\xF5\x80\x80\x80"},
    {"overlong_two_byte_lead", "\xC0\xAF"},
    {"lead_without_continuations", "\xE4" "abcdefgh"},
    {"broken_inside_a_long_chinese_run", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4" "a"
                                         "\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD"},
};

TEST(ValidUtf8, SameTextAsQtAtItsExactLength) {
    for (const auto& c : kValid) {
        SCOPED_TRACE(c.name);
        const QString text = qstring_from_valid_utf8(c.bytes);
        EXPECT_EQ(text, to_qstring(c.bytes));
        EXPECT_EQ(text.capacity(), text.size());
    }
    // A message text: about a third of fromUtf8's one unit per byte.
    std::string line;
    for (int i = 0; i < 40; ++i) {
        line += "\xE6\x9D\xA5\xE8\xAE\xBF\xE8\x80\x85";   // 来访者
    }
    const QString text = qstring_from_valid_utf8(line);
    EXPECT_EQ(text.size(), 120);
    EXPECT_EQ(text.capacity(), 120);
}

TEST(ValidUtf8, WhatItNoticesIsDecodedByQt) {
    for (const auto& c : kMalformed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qstring_from_valid_utf8(c.bytes), QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
    }
}

TEST(ValidUtf8, ByteOrderMarksAreCharactersOfTheText) {
    const struct { const char* bytes; std::u16string text; } cases[] = {
        {"\xEF\xBB\xBF" "a", u"\uFEFFa"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", u"\uFEFF\uFEFF"},
        {"a\xEF\xBB\xBF", u"a\uFEFF"},
        {"\xEF\xBB\xBF" "ab\x80", u"\uFEFFab\uFFFD"},   // malformed: decoded by Qt, the mark kept
    };
    for (const auto& c : cases) {
        // Not fromStdU16String: fromUtf16 drops a leading U+FEFF as well.
        const QString expected(reinterpret_cast<const QChar*>(c.text.data()), static_cast<qsizetype>(c.text.size()));
        EXPECT_EQ(to_qstring(std::string(c.bytes)), expected) << c.bytes;
        EXPECT_EQ(qstring_from_valid_utf8(c.bytes), expected) << c.bytes;
        EXPECT_EQ(to_qstring(to_std(expected)), expected) << "round trip";
    }
}

// Texts long enough for the counting in blocks of sixteen bytes, and for its sums after 255
// blocks, with every sequence length at every offset of a block.
TEST(ValidUtf8, LongTextsCountedInBlocks) {
    const std::string pieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    for (const size_t length : {size_t(15), size_t(16), size_t(33), size_t(4080), size_t(4097), size_t(20000)}) {
        for (size_t start = 0; start < 4; ++start) {
            std::string bytes;
            for (size_t i = start; bytes.size() < length; i = (i + 1 + bytes.size() % 3) % 4) {
                bytes += pieces[i];
            }
            SCOPED_TRACE(bytes.size());
            const QString text = qstring_from_valid_utf8(bytes);
            EXPECT_EQ(text, QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
            EXPECT_EQ(text.capacity(), text.size());
        }
    }
}

// Runs of Chinese and of ASCII of every length around the blocks of eight characters and of
// sixteen bytes, after a lead of every kind, and a run broken by another kind of character.
TEST(ValidUtf8, RunsOfOneKindAtEveryLength) {
    const std::string leads[] = {"", "a", "\xC3\xA9", "\xF0\x9F\x98\x80"};
    const std::string chars[] = {"\xE4\xB8\xAD", "x", "\xEF\xBF\xBF"};
    for (const auto& lead : leads) {
        for (const auto& c : chars) {
            for (size_t count = 0; count <= 40; ++count) {
                std::string bytes = lead;
                for (size_t k = 0; k < count; ++k) {
                    bytes += c;
                }
                for (const std::string& tail : {std::string(), std::string("\xC3\xA9" "tail")}) {
                    const std::string text_bytes = bytes + tail;
                    SCOPED_TRACE(testing::Message() << lead.size() << " " << c.size() << " " << count << " " << tail.size());
                    const QString text = qstring_from_valid_utf8(text_bytes);
                    EXPECT_EQ(text, QString::fromUtf8(text_bytes.data(), static_cast<qsizetype>(text_bytes.size())));
                    EXPECT_EQ(text.capacity(), text.size());
                }
            }
        }
    }
}

// The bytes of a JSON string as they stand: decoded alike where they hold no backslash, refused
// (for the parser to unescape) wherever one stands, in the stack's texts and in longer ones.
TEST(ValidUtf8, UnescapedJsonBytesAreDecodedAndABackslashIsRefused) {
    for (const size_t length : {size_t(0), size_t(5), size_t(40), size_t(1023), size_t(1024), size_t(1025), size_t(5000)}) {
        std::string bytes;
        for (size_t i = 0; bytes.size() < length; ++i) {
            bytes += i % 5 == 4 ? std::string("ab") : std::string("\xE4\xB8\xAD");
        }
        SCOPED_TRACE(bytes.size());
        QString out = QStringLiteral("untouched");
        ASSERT_TRUE(qstring_from_unescaped_utf8(bytes, out));
        EXPECT_EQ(out, qstring_from_valid_utf8(bytes));
        EXPECT_EQ(out.capacity(), out.size());
        for (const size_t at : {size_t(0), bytes.size() / 2, bytes.size()}) {
            for (const char* escape : {"\\n", "\\u4e2d"}) {
                std::string escaped = bytes;
                escaped.insert(at, escape);
                QString refused = QStringLiteral("untouched");
                EXPECT_FALSE(qstring_from_unescaped_utf8(escaped, refused)) << at;
                EXPECT_EQ(refused, QStringLiteral("untouched"));
            }
        }
    }
    // A malformed sequence before a backslash is no reason to decode the escape as it stands.
    QString out;
    EXPECT_FALSE(qstring_from_unescaped_utf8("a\x80" "b\\n", out));
    ASSERT_TRUE(qstring_from_unescaped_utf8("a\x80" "b", out));
    EXPECT_EQ(out, QString::fromUtf8("a\x80" "b"));
}

}  // namespace
