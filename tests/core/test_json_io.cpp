// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/file_io.h"
#include "core/json.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/temp_home.h"

using tessomir::dump_line;
using tessomir::dump_pretty;
using tessomir::Error;
using tessomir::Json;
using tessomir::parse_json;

namespace {

// Pins down the exact text of the two JSON writers and the failures of the parser, the file
// functions and json_text, which are all expected to surface as Error. sample() gives the writer
// tests one value that mixes nested and empty containers, null, non-ASCII text and characters
// needing escapes. Its output is compared with literal text first and then parsed back, so both
// the layout and the content are covered.
Json sample() {
    // Members deliberately out of alphabetical order: the writers must keep insertion order.
    return Json::parse(R"({"名字": "林晓", "b": [1, {"z": null, "a": true}], "empty_list": [],
                          "empty_map": {}, "text": "引号\"与\n换行", "x": 1.5})");
}

TEST(JsonIo, PrettyFormIsTwoSpaceIndentWithNonAsciiAsItself) {
    // Empty containers stay on one line as [] and {}, while filled ones put each element on its
    // own line. The text ends at the closing brace, without a newline.
    const std::string expected =
        "{\n"
        "  \"名字\": \"林晓\",\n"
        "  \"b\": [\n"
        "    1,\n"
        "    {\n"
        "      \"z\": null,\n"
        "      \"a\": true\n"
        "    }\n"
        "  ],\n"
        "  \"empty_list\": [],\n"
        "  \"empty_map\": {},\n"
        "  \"text\": \"引号\\\"与\\n换行\",\n"
        "  \"x\": 1.5\n"
        "}";
    EXPECT_EQ(dump_pretty(sample()), expected);
}

TEST(JsonIo, SingleLineFormSeparatesAtEveryLevel) {
    // A space follows each comma and colon, also inside nested containers. The library's plain
    // dump() writes neither, so it could not replace dump_line here.
    const std::string expected =
        "{\"名字\": \"林晓\", \"b\": [1, {\"z\": null, \"a\": true}], \"empty_list\": [], "
        "\"empty_map\": {}, \"text\": \"引号\\\"与\\n换行\", \"x\": 1.5}";
    EXPECT_EQ(dump_line(sample()), expected);
}

TEST(JsonIo, SingleLineFormOfScalarsAndEmptyContainers) {
    EXPECT_EQ(dump_line(Json::object()), "{}");
    EXPECT_EQ(dump_line(Json::array()), "[]");
    EXPECT_EQ(dump_line(Json("\x01tab\t")), "\"\\u0001tab\\t\"");
    EXPECT_EQ(dump_line(Json::parse("[[], [[]], {\"k\": []}]")), "[[], [[]], {\"k\": []}]");
}

TEST(JsonIo, WrittenFormsParseBackToTheSameValue) {
    EXPECT_EQ(parse_json(QByteArray::fromStdString(dump_pretty(sample()))), sample());
    EXPECT_EQ(parse_json(QByteArray::fromStdString(dump_line(sample()))), sample());
}

struct BadJson {
    const char* name;
    QByteArray bytes;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// BadJson. Without it a failure would print the struct as raw bytes.
void PrintTo(const BadJson& c, std::ostream* os) { *os << c.name; }

class ParseJsonRejects : public ::testing::TestWithParam<BadJson> {};

TEST_P(ParseJsonRejects, WithAReadableReason) {
    try {
        parse_json(GetParam().bytes);
        FAIL() << "parsed " << GetParam().name;
    } catch (const Error& e) {
        const QString text = e.text();
        EXPECT_FALSE(text.isEmpty());
        // Messages of the JSON library begin with "[json.exception", so this requires that its
        // prefix does not reach the reader of the error.
        EXPECT_FALSE(text.startsWith(QStringLiteral("[json.exception"))) << text.toStdString();
    }
}

// The lambda turns each name into part of a test name, so names must be unique and use only ASCII
// letters, digits and underscores. In truncated_utf8_sequence, 0xE6 announces three bytes but the
// quote follows after two.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ParseJsonRejects,
    ::testing::Values(BadJson{"invalid_utf8_in_string", QByteArray("[\"ab\xff\xfe\"]")},
                      BadJson{"truncated_utf8_sequence", QByteArray("[\"\xe6\x9e\"]")},
                      BadJson{"raw_newline_in_string", QByteArray("[\"a\nb\"]")},
                      BadJson{"raw_nul_in_string", QByteArray("[\"a\0b\"]", 6)},
                      BadJson{"trailing_garbage", QByteArray("[] x")},
                      BadJson{"empty_input", QByteArray()},
                      BadJson{"trailing_comma", QByteArray("[1,]")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonIo, AtomicWriteReplacesAndFailsWithoutTouchingTheOldFile) {
    tessomir::test::TempHome home;
    const QString path = home.write(QStringLiteral("f.json"), "old");
    tessomir::write_file_atomic(path, "new content");
    EXPECT_EQ(tessomir::read_file(path), QByteArray("new content"));

    // The parent directories do not exist, and the write has to throw instead of creating them.
    EXPECT_THROW(tessomir::write_file_atomic(home.file(QStringLiteral("missing/dir/f.json")), "x"),
                 Error);
    EXPECT_THROW(tessomir::read_file(home.file(QStringLiteral("nope.json"))), Error);
}

TEST(JsonIo, JsonTextRequiresAString) {
    EXPECT_EQ(tessomir::json_text(Json("来访者")), QStringLiteral("来访者"));
    // A number or null is refused, not converted to text.
    EXPECT_THROW(tessomir::json_text(Json(3)), Error);
    EXPECT_THROW(tessomir::json_text(Json(nullptr)), Error);
}

}  // namespace
