// SPDX-License-Identifier: GPL-3.0-or-later
// The round-summary reply parser: anchoring on the last "{", colon stripping, level
// conversion and clamping, truth of insight_gained, and the fallbacks with their log lines.
#include "core/json.h"
#include "services/summary_parser.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tessomir {
namespace {

// Checks how a round-summary reply is split into a summary text and a three-key state, and which
// log line goes with the result. The table rows give a reply, the expected summary and state, and
// one of three log outcomes: nothing, one warning for a broken JSON candidate, or one error for a
// level that can't be converted. The table test compares all of these for a row, and separate
// tests pin the cut of the quoted reply and the default state.
enum class Logged { Nothing, Warning, Error };

struct SummaryCase {
    const char* name;
    const char* reply;
    const char* summary;  // nullptr: the whole reply trimmed
    // The level after conversion and clamping to 1..10; 8 when the key is missing or a fallback
    // applies.
    int belief;
    // Clamped to the same range as the belief level, but with 7 as its default.
    int defense;
    bool insight;
    // Nothing means an entirely empty log, not merely one without warnings and errors.
    Logged logged;
};

// The colon rows fix an order of stripping: the full-width run goes first, then the ASCII run.
// "摘要::：：" thus loses both, while "摘要：:" ends in an ASCII colon and keeps its full-width one.
// Levels are truncated before clamping, so 7.9 gives 7 and -0.5 gives 0, then 1. A level that
// can't be converted discards everything, including a good summary and a true insight. Insight
// goes by emptiness for strings and arrays, so "false", "0" and [0] are all true. In the nested
// row the last "{" opens the inner object, leaving one closing brace too many.
const SummaryCase kCases[] = {
    {"summary line then state, clamped", "来访者谈到工作压力。\n{\"belief_intensity\": 12, \"defense_level\": 0, \"insight_gained\": true}",
     "来访者谈到工作压力。", 10, 1, true, Logged::Nothing},
    {"in range kept", "摘要\n{\"belief_intensity\": 5, \"defense_level\": 6, \"insight_gained\": false}", "摘要", 5, 6, false, Logged::Nothing},
    {"full-width colon before json", "摘要：{\"belief_intensity\": 4}", "摘要", 4, 7, false, Logged::Nothing},
    {"ascii colon before json", "摘要:\n{\"belief_intensity\": 4}", "摘要", 4, 7, false, Logged::Nothing},
    {"full-width then ascii keeps full-width", "摘要：: {\"belief_intensity\": 4}", "摘要：", 4, 7, false, Logged::Nothing},
    {"ascii then full-width runs all go", "摘要::：： {\"belief_intensity\": 4}", "摘要", 4, 7, false, Logged::Nothing},
    {"whitespace between colons", "摘要 ： {\"defense_level\": 2}", "摘要", 8, 2, false, Logged::Nothing},
    {"no brace at all", "  只有一段摘要，没有状态。 \n", nullptr, 8, 7, false, Logged::Nothing},
    {"empty reply", "", "", 8, 7, false, Logged::Nothing},
    {"nested object breaks the candidate", "摘要\n{\"belief_intensity\": 5, \"detail\": {\"a\": 1}}", nullptr, 8, 7, false, Logged::Warning},
    {"no closing brace", "摘要\n{\"belief_intensity\": 5", nullptr, 8, 7, false, Logged::Warning},
    {"closing brace before the last opening", "a } b { c", nullptr, 8, 7, false, Logged::Warning},
    {"code fence stays in the summary", "摘要\n```json\n{\"belief_intensity\": 3, \"defense_level\": 4, \"insight_gained\": false}\n```",
     "摘要\n```json", 3, 4, false, Logged::Nothing},
    {"missing keys take their defaults", "s {\"defense_level\": 3}", "s", 8, 3, false, Logged::Nothing},
    {"empty object", "s {}", "s", 8, 7, false, Logged::Nothing},
    {"string levels", "s {\"belief_intensity\": \"6\", \"defense_level\": \" -3 \"}", "s", 6, 1, false, Logged::Nothing},
    {"signed string level", "s {\"belief_intensity\": \"+12\"}", "s", 10, 7, false, Logged::Nothing},
    {"huge string level", "s {\"belief_intensity\": \"99999999999999999999999\"}", "s", 10, 7, false, Logged::Nothing},
    {"fractions truncate", "s {\"belief_intensity\": 7.9, \"defense_level\": 10.99}", "s", 7, 10, false, Logged::Nothing},
    {"negative fraction clamps", "s {\"belief_intensity\": -0.5, \"defense_level\": 1.5}", "s", 1, 1, false, Logged::Nothing},
    {"huge integer clamps", "s {\"belief_intensity\": 123456789012345678901, \"defense_level\": -99999999999}", "s", 10, 1, false, Logged::Nothing},
    {"booleans as levels", "s {\"belief_intensity\": true, \"defense_level\": false}", "s", 1, 1, false, Logged::Nothing},
    {"word level fails all", "摘要\n{\"belief_intensity\": \"高\", \"insight_gained\": true}", "摘要生成失败。", 8, 7, false, Logged::Error},
    {"decimal string level fails", "摘要 {\"defense_level\": \"8.5\"}", "摘要生成失败。", 8, 7, false, Logged::Error},
    {"null level fails", "摘要 {\"belief_intensity\": null}", "摘要生成失败。", 8, 7, false, Logged::Error},
    {"array level fails", "摘要 {\"defense_level\": [5]}", "摘要生成失败。", 8, 7, false, Logged::Error},
    {"empty string level fails", "摘要 {\"defense_level\": \"\"}", "摘要生成失败。", 8, 7, false, Logged::Error},
    {"insight string false is true", "s {\"insight_gained\": \"false\"}", "s", 8, 7, true, Logged::Nothing},
    {"insight string 0 is true", "s {\"insight_gained\": \"0\"}", "s", 8, 7, true, Logged::Nothing},
    {"insight 0 is false", "s {\"insight_gained\": 0}", "s", 8, 7, false, Logged::Nothing},
    {"insight 0.0 is false", "s {\"insight_gained\": 0.0}", "s", 8, 7, false, Logged::Nothing},
    {"insight empty string is false", "s {\"insight_gained\": \"\"}", "s", 8, 7, false, Logged::Nothing},
    {"insight empty array is false", "s {\"insight_gained\": []}", "s", 8, 7, false, Logged::Nothing},
    {"insight null is false", "s {\"insight_gained\": null}", "s", 8, 7, false, Logged::Nothing},
    {"insight non-empty array is true", "s {\"insight_gained\": [0]}", "s", 8, 7, true, Logged::Nothing},
    {"insight 2 is true", "s {\"insight_gained\": 2}", "s", 8, 7, true, Logged::Nothing},
};

// Readable names in test listings instead of the bytes of the struct.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class SummaryParserTable : public ::testing::TestWithParam<SummaryCase> {};

// Runs one row. The summary, the state and the log are checked together because the fallbacks
// differ in more than one: a warning keeps the trimmed reply as the summary, while an error
// replaces it with a fixed sentence.
TEST_P(SummaryParserTable, ParsesAsTheRulesSay) {
    const SummaryCase& c = GetParam();
    test::LogCapture log;
    const QString reply = QString::fromUtf8(c.reply);
    const auto [summary, state] = parse_summary_response(reply);

    EXPECT_EQ(summary, c.summary ? QString::fromUtf8(c.summary) : reply.trimmed());
    // Exactly these three keys, in this order.
    EXPECT_EQ(state.dump(), Json::parse("{\"belief_intensity\": " + std::to_string(c.belief) +
                                        ", \"defense_level\": " + std::to_string(c.defense) +
                                        ", \"insight_gained\": " + (c.insight ? "true" : "false") + "}")
                                .dump());
    switch (c.logged) {
    case Logged::Nothing:
        EXPECT_TRUE(log.empty()) << log.problems().join(QLatin1Char('\n')).toStdString();
        break;
    case Logged::Warning:
        // The count is asserted, not just expected, because the lines below index the first entry
        // and must not run on an empty list.
        ASSERT_EQ(log.count(QtWarningMsg), 1);
        EXPECT_EQ(log.count(QtCriticalMsg), 0);
        // Only the start and the end are pinned; the parser's own message stands between them and
        // may change. The end is the whole reply, as the rows that warn are shorter than the
        // 200-character cut.
        EXPECT_TRUE(log.lines(QtWarningMsg)[0].startsWith(QStringLiteral("JSON解析失败: ")));
        EXPECT_TRUE(log.lines(QtWarningMsg)[0].endsWith(QStringLiteral(", 原始响应: ") + reply));
        break;
    case Logged::Error:
        ASSERT_EQ(log.count(QtCriticalMsg), 1);
        EXPECT_EQ(log.count(QtWarningMsg), 0);
        // What follows the prefix is left open, since it describes the particular conversion that
        // failed.
        EXPECT_TRUE(log.lines(QtCriticalMsg)[0].startsWith(QStringLiteral("解析摘要响应失败: ")));
        break;
    }
    for (const auto& line : log.all()) EXPECT_EQ(line.category, QStringLiteral("tessomir.services.ai"));
}

// Builds test names from the row names, with an underscore for whatever GoogleTest doesn't allow.
// Rows whose names differ only in such characters would collide, and GoogleTest requires unique
// names.
INSTANTIATE_TEST_SUITE_P(Replies, SummaryParserTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(SummaryParser, WarningQuotesTheFirst200CharactersOfTheReply) {
    // 150 emoji (two UTF-16 units each) then 100 letters, then a broken object.
    QString reply;
    for (int i = 0; i < 150; ++i) reply += QStringLiteral("😀");
    // The key without a value makes the parse fail. The braces matter too: a reply with no "{" is
    // taken as a plain summary and logs nothing, so there would be no warning to look at.
    reply += QString(100, QLatin1Char('a')) + QStringLiteral("{\"belief_intensity\": }");
    test::LogCapture log;
    parse_summary_response(reply);
    QString head;
    for (int i = 0; i < 150; ++i) head += QStringLiteral("😀");
    // The limit counts an emoji as one character: 150 emoji and 50 letters make 200. Counting
    // UTF-16 units would stop after 100 emoji and keep no letters.
    head += QString(50, QLatin1Char('a'));
    ASSERT_EQ(log.count(QtWarningMsg), 1);
    EXPECT_TRUE(log.lines(QtWarningMsg)[0].endsWith(QStringLiteral(", 原始响应: ") + head));
}

// Compares the dumped text, so the key order is fixed along with the values. The fallback rows of
// the table above rely on the same 8, 7 and false.
TEST(SummaryParser, DefaultStateIsEightSevenFalse) {
    EXPECT_EQ(default_state_assessment().dump(),
              std::string("{\"belief_intensity\":8,\"defense_level\":7,\"insight_gained\":false}"));
}

}  // namespace
}  // namespace tessomir
