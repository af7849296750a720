// SPDX-License-Identifier: GPL-3.0-or-later
// The salvage cascade that reads the supervisor's reply: fences, direct parse, span,
// repairs, and the fallback mapping with its warning.
#include "core/json.h"
#include "services/json_salvage.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tessomir {
namespace {

// Feeds reply texts to the salvage functions and compares the JSON that comes back, along with the
// log. Most behaviour sits in a table: a row either names the JSON to expect, with a silent log,
// or names the raw text that the fallback mapping must carry, with one warning. The separate tests
// cover what a row can't express, such as key order, the cut of the quoted text and the silence of
// salvage_json when called alone.
struct SalvageCase {
    // Also becomes the test name, so two rows must still differ after their punctuation and spaces
    // have turned into underscores.
    const char* name;
    const char* reply;
    const char* expected;  // JSON text of the result; nullptr: the fallback mapping
    // Must be set whenever expected is null, because the test builds a JSON string from it.
    const char* raw;       // for the fallback: the expected raw text
};

// Valid JSON that is not an object, such as 42 or a bare array, counts as a success and comes back
// unchanged. Two objects in one reply give the fallback, not the first object. Fallback rows hold
// the text after stripping: "  这不是JSON  " loses its outer spaces, and a fenced reply loses its
// fence lines.
const SalvageCase kCases[] = {
    {"fence with json", "```json\n{\"technique\": \"共情\", \"suggestion\": \"继续\"}\n```",
     R"({"technique": "共情", "suggestion": "继续"})", nullptr},
    {"bare fence", "```\n{\"technique\": \"共情\"}\n```", R"({"technique": "共情"})", nullptr},
    {"fence with blank lines", "  ```json   \n\n{\"a\": 1}\n\n  ```  ", R"({"a": 1})", nullptr},
    {"fence only at the end", "{\"a\": 1}\n```", R"({"a": 1})", nullptr},
    {"upper-case JSON tag is not stripped, span still reads",
     "```JSON\n{\"a\": 1}\n```", R"({"a": 1})", nullptr},
    {"fence in the middle is not stripped, span reads",
     "分析如下：\n```json\n{\"goal\": \"澄清\"}\n```", R"({"goal": "澄清"})", nullptr},
    {"prose around one object", "好的，分析如下：\n{\"technique\": \"提问\",\n \"goal\": \"澄清\"}\n希望有帮助。",
     R"({"technique": "提问", "goal": "澄清"})", nullptr},
    {"bare keys, single quotes, trailing comma",
     "{technique: '苏格拉底式提问', goal: '挑战想法', suggestion: '继续追问',}",
     R"({"technique": "苏格拉底式提问", "goal": "挑战想法", "suggestion": "继续追问"})", nullptr},
    {"CJK bare keys", "{技术: '共情', 建议_1: '倾听'}", R"({"技术": "共情", "建议_1": "倾听"})", nullptr},
    {"trailing comma in array", "{'items': ['a', 'b',\n],\n}", R"({"items": ["a", "b"]})", nullptr},
    {"apostrophes in a clean object stay", "{\"suggestion\": \"It's the client's turn\"}",
     R"({"suggestion": "It's the client's turn"})", nullptr},
    {"bare array returned as is", "[1, \"二\", 3]", R"([1, "二", 3])", nullptr},
    {"bare string returned as is", "\"只是一句话\"", R"("只是一句话")", nullptr},
    {"number returned as is", "42", "42", nullptr},
    {"two objects end in the fallback", "{\"a\": 1}\n{\"b\": 2}", nullptr, "{\"a\": 1}\n{\"b\": 2}"},
    {"no brace ends in the fallback", "  这不是JSON  ", nullptr, "这不是JSON"},
    {"fenced text without object", "```json\n没有对象\n```", nullptr, "没有对象"},
    {"raw line break inside a string is not repaired", "{\"a\": \"第一行\n第二行\"}", nullptr,
     "{\"a\": \"第一行\n第二行\"}"},
    {"closing brace before the opening one", "} 然后 {", nullptr, "} 然后 {"},
    {"empty reply", "   ", nullptr, ""},
};

// Readable names in test listings instead of the bytes of the struct.
void PrintTo(const SalvageCase& c, std::ostream* os) { *os << c.name; }

class SalvageTable : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(SalvageTable, ReadsTheReply) {
    const SalvageCase& c = GetParam();
    test::LogCapture log;
    const Json result = extract_json_from_text(QString::fromUtf8(c.reply));
    // A null expected text selects the fallback checks below; the other rows end at the return.
    if (c.expected) {
        EXPECT_EQ(result, Json::parse(c.expected)) << result.dump();
        EXPECT_TRUE(log.empty());
        return;
    }
    const QString raw = QString::fromUtf8(c.raw);
    // Exact keys in this order.
    EXPECT_EQ(result.dump(), Json({{"raw", c.raw}, {"technique", ""}, {"goal", ""}, {"highlight", ""},
                                   {"weakness", ""}, {"suggestion", "AI返回格式异常，请手动分析"}})
                                 .dump());
    // The whole raw text is expected here because the fallback rows are all far shorter than the
    // 200 characters at which the warning is cut.
    EXPECT_EQ(log.lines(QtWarningMsg), QStringList{QStringLiteral("无法解析JSON，返回原始文本: ") + raw});
    EXPECT_EQ(log.count(QtCriticalMsg), 0);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "bare fence" is
// listed as "bare_fence". The cast is needed because isalnum is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Replies, SalvageTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// The keys are deliberately not in alphabetical order, so an object type that sorts its keys would
// fail. Comparing the dumped text makes the order visible.
TEST(Salvage, ObjectKeyOrderIsKept) {
    const Json result = extract_json_from_text(QStringLiteral("{\"suggestion\": \"s\", \"technique\": \"t\", \"goal\": \"g\"}"));
    EXPECT_EQ(result.dump(), std::string(R"({"suggestion":"s","technique":"t","goal":"g"})"));
}

// The limit counts whole characters, not UTF-16 units. The body has 120 emoji and 150 letters, and
// an emoji takes two units in a QString, so 200 characters are all 120 emoji plus 80 letters. A
// cut at 200 units would keep only 100 emoji.
TEST(Salvage, FallbackWarningQuotesTheFirst200CharactersOfTheStrippedText) {
    QString body;
    for (int i = 0; i < 120; ++i) body += QStringLiteral("😀");
    body += QString(150, QLatin1Char('x'));
    test::LogCapture log;
    const Json result = extract_json_from_text(QStringLiteral("```json\n") + body + QStringLiteral("\n```"));
    EXPECT_EQ(json_text(result["raw"]), body);  // whole text kept, only the log line is cut
    QString head;
    for (int i = 0; i < 120; ++i) head += QStringLiteral("😀");
    head += QString(80, QLatin1Char('x'));
    EXPECT_EQ(log.lines(QtWarningMsg), QStringList{QStringLiteral("无法解析JSON，返回原始文本: ") + head});
}

// Both objects need repairs and together they still don't parse. The bare keys and single quotes
// must come back as they were sent, which fails if the fallback is built from the repaired text.
TEST(Salvage, RawIsTheStrippedTextNotTheRepairedCopy) {
    const QString reply = QStringLiteral("{key: 'a'} 和 {key: 'b'}");
    test::LogCapture log;
    EXPECT_EQ(json_text(extract_json_from_text(reply)["raw"]), reply);
}

// The warning belongs to extract_json_from_text. A caller of salvage_json gets an empty result
// instead and decides for itself what to report.
TEST(Salvage, SalvageJsonAloneLogsNothing) {
    test::LogCapture log;
    EXPECT_FALSE(salvage_json(QStringLiteral("没有 JSON")).has_value());
    EXPECT_EQ(salvage_json(QStringLiteral("前言 {'a': 1,}")).value(), Json::parse(R"({"a": 1})"));
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tessomir
