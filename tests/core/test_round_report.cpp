// SPDX-License-Identifier: GPL-3.0-or-later
// The round report: which utterances count, technique names grouped after normalising, the
// items with their utterance, the state against the round before, and the report's words.
#include "core/round_report.h"

#include <gtest/gtest.h>

namespace tessomir {
namespace {

// Feeds small hand-made rounds to build_round_report and checks the counts, grouped techniques,
// quoted items and state readings that come out. The helpers below build messages, analyses,
// sessions and states with fixed timestamps, so results do not depend on the clock. The later
// tests pass the finished report on to report_sections, which turns it into headed lines for an
// observer or a trainee. The round before is handed over as a pointer, and null means there is
// none.
const QString C = QStringLiteral("咨询师");
const QString K = QStringLiteral("来访者");

// The analysis defaults to null, which the report treats as an utterance not yet analysed.
SessionMessage msg(const QString& speaker, const QString& content, Json analysis = nullptr) {
    return SessionMessage(speaker, content, std::move(analysis), QStringLiteral("2025-03-01T09:00:00.000000"));
}

// All four members are present even when empty, so the tests can show that an empty text yields no
// item.
Json trainee_analysis(const char* technique, const char* highlight, const char* weakness, const char* suggestion) {
    return Json{{"technique", technique}, {"highlight", highlight}, {"weakness", weakness}, {"suggestion", suggestion}};
}

// The default state is an empty object, which the report reads as no assessment at all rather than
// as zero levels.
Session round_of(std::vector<SessionMessage> messages, Json state = Json::object(), QString summary = {}) {
    return Session(1, QStringLiteral("2025-03-01T09:00:00.000000"), std::move(messages), std::move(summary),
                   std::move(state));
}

// Takes raw JSON values rather than ints and a bool, so a case can store a fraction, a text or a
// number where another type is usual.
Json state(Json belief, Json defense, Json insight) {
    return Json{{"belief_intensity", belief}, {"defense_level", defense}, {"insight_gained", insight}};
}

// The analysis under test sits on the first of two counsellor utterances. The client's message
// also carries a technique and a third speaker takes part, yet neither may change the counts, so
// each case expects two utterances.
TEST(RoundReport, CountsCounsellorUtterancesAndTheAnalysedOnesByTheMappingRule) {
    struct Case {
        const char* name;
        Json analysis;
        int analysed;
        int failed;
    };
    // An utterance counts as analysed when its analysis is an object with at least one non-empty
    // value. The two fallback rows meet that rule through their error text, so they count as
    // analysed and as failed at once: analysed 1, failed 1.
    const Case cases[] = {
        {"null", nullptr, 0, 0},
        {"empty text (not yet analysed)", "", 0, 0},
        {"empty mapping", Json::object(), 0, 0},
        {"all values empty", Json{{"technique", ""}, {"suggestion", ""}}, 0, 0},
        {"one non-empty value", Json{{"technique", ""}, {"goal", "澄清"}}, 1, 0},
        {"a bare string reply is not a mapping", "共情", 0, 0},
        {"an array reply is not a mapping", Json::array({"共情"}), 0, 0},
        {"unparseable-reply fallback", Json{{"raw", "x"}, {"technique", ""}, {"suggestion", "AI返回格式异常，请手动分析"}}, 1, 1},
        {"request-failure fallback", Json{{"technique", ""}, {"suggestion", "分析请求失败: 超时"}, {"raw", ""}}, 1, 1},
    };
    for (const Case& c : cases) {
        const RoundReport r = build_round_report(
            round_of({msg(K, QStringLiteral("嗯"), Json{{"technique", "共情"}}), msg(C, QStringLiteral("你好"), c.analysis),
                      msg(C, QStringLiteral("还有呢")), msg(QStringLiteral("旁白"), QStringLiteral("沉默"))}),
            nullptr);
        EXPECT_EQ(r.counselor_utterances, 2) << c.name;
        EXPECT_EQ(r.analysed, c.analysed) << c.name;
        EXPECT_EQ(r.failed, c.failed) << c.name;
        // This bites on the two fallback rows, whose suggestion member holds an error message that
        // must not reach the reader as advice.
        EXPECT_TRUE(r.suggestions.empty() || c.failed == 0) << c.name << ": a failure is not a suggestion";
    }
}

// Normalising trims the ends, drops trailing marks, turns ASCII brackets and commas into
// full-width ones, removes spaces next to them and squeezes other runs of spaces to one. A name
// made of a mark alone becomes empty.
TEST(RoundReport, TechniqueNamesAreNormalisedBeforeExactRepeatsAreGrouped) {
    struct Case {
        const char* raw;
        const char* normalised;
    };
    const Case cases[] = {
        {"  共情  ", "共情"},
        {"共情。", "共情"},
        {"共情，", "共情"},
        {"共情.", "共情"},
        {"共情；。", "共情"},
        {"情感反映(共情)", "情感反映（共情）"},
        {"情感反映 （共情）", "情感反映（共情）"},
        {"情感反映（ 共情 ）。", "情感反映（共情）"},
        {"澄清,总结", "澄清，总结"},
        {"澄清 ， 总结", "澄清，总结"},
        {"Socratic   questioning", "Socratic questioning"},
        {"。", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise_technique(QString::fromUtf8(c.raw)), QString::fromUtf8(c.normalised)) << c.raw;
    }

    // Three spellings of the same bracketed name fall together after normalising, which gives it a
    // count of 3. The bare 共情 stays on its own with 1, because names are grouped on equality and
    // not on one containing the other.
    auto with = [](const char* technique) { return msg(C, QStringLiteral("话"), Json{{"technique", technique}}); };
    const RoundReport r = build_round_report(
        round_of({with("开放式提问"), with("情感反映(共情)"), with("情感反映（共情）。"), with("开放式提问"),
                  with("情感反映 （共情）"), with("总结"), with("共情")}),
        nullptr);
    // 开放式提问 was used first but has a count of 2, so it comes second. 总结 and 共情 both have 1 and
    // keep their order in the round.
    const std::vector<TechniqueCount> expected = {
        {QStringLiteral("情感反映（共情）"), 3}, {QStringLiteral("开放式提问"), 2}, {QStringLiteral("总结"), 1},
        {QStringLiteral("共情"), 1}};
    EXPECT_EQ(r.techniques, expected);   // most used first; ties keep the order of first use
}

// An item carries its text, the number of its utterance and an excerpt of what was said. Empty
// members of an analysis produce no item, which is why each list here has exactly one entry.
TEST(RoundReport, ItemsNameTheUtteranceTheyBelongTo) {
    const QString long_line = QStringLiteral("这是一句很长的咨询师发言，用来检查摘录只取前二十个字符，后面的部分不会出现在报告里😀尾巴");
    const RoundReport r = build_round_report(
        round_of({msg(C, QStringLiteral("你好，\n今天想聊什么？"), trainee_analysis("开放式提问", "邀请充分", "", "")),
                  msg(K, QStringLiteral("我睡不着")),
                  msg(C, QStringLiteral("嗯。")),
                  msg(C, long_line, trainee_analysis("", "", "  问题太多  ", "一次只问一个问题"))}),
        nullptr);
    ASSERT_EQ(r.highlights.size(), 1u);
    // The line break in the utterance becomes a space, so an excerpt stays on one line. At 11
    // characters it is under the limit of twenty and gets no ellipsis.
    EXPECT_EQ(r.highlights[0], (ReportItem{QStringLiteral("邀请充分"), 1, QStringLiteral("你好， 今天想聊什么？")}));
    ASSERT_EQ(r.weaknesses.size(), 1u);
    // The surrounding spaces of the stored weakness are trimmed.
    EXPECT_EQ(r.weaknesses[0].text, QStringLiteral("问题太多"));
    EXPECT_EQ(r.weaknesses[0].utterance, 3);   // counted among counsellor utterances only
    // Here left(20) may count UTF-16 units, because the first twenty characters of this line take
    // one unit each and the emoji comes later.
    EXPECT_EQ(r.weaknesses[0].excerpt, long_line.left(20) + QStringLiteral("…"));
    ASSERT_EQ(r.suggestions.size(), 1u);
    EXPECT_EQ(r.suggestions[0].utterance, 3);
    // Counts the utterances that have a weakness, which is one of the three here.
    EXPECT_EQ(r.with_weakness, 1);
    EXPECT_TRUE(r.goals.empty());

    // A surrogate pair at the cut is kept whole: twenty characters, not twenty UTF-16 units.
    const QString emoji_line = QString(19, QChar(0x4E00)) + QStringLiteral("😀后面");
    const RoundReport e = build_round_report(round_of({msg(C, emoji_line, Json{{"weakness", "x"}})}), nullptr);
    // Nineteen single units and the emoji make 20 characters but 21 units. Cutting after 20 units
    // would leave half a surrogate pair at the end.
    EXPECT_EQ(e.weaknesses[0].excerpt, QString(19, QChar(0x4E00)) + QStringLiteral("😀…"));
}

// Each level is read on its own, so a text such as 高 leaves just that level absent while the rest
// of the reading stands. The insight goes by whether the value is empty or zero: the text "false"
// reads as true, the number 0 as false. Levels of 12 and 0 are reported as stored, unlike in a
// client profile, where loading clamps them.
TEST(RoundReport, StateAgainstTheRoundBefore) {
    struct Case {
        const char* name;
        Json now;
        Json before;   // null: no round before
        std::optional<StateReading> state;
        std::optional<StateReading> previous;
    };
    const Case cases[] = {
        {"both rounds assessed", state(6, 7, true), state(8, 7, false), StateReading{6, 7, true}, StateReading{8, 7, false}},
        {"first round", state(8, 7, false), nullptr, StateReading{8, 7, false}, std::nullopt},
        {"no state now", Json::object(), state(8, 7, false), std::nullopt, StateReading{8, 7, false}},
        {"round before without state", state(5, 4, false), Json::object(), StateReading{5, 4, false}, std::nullopt},
        {"a fraction truncates, a text level is absent", state(6.9, "高", "false"), nullptr,
         StateReading{6, std::nullopt, true}, std::nullopt},
        {"values outside the range stay as stored", state(12, 0, 0), nullptr, StateReading{12, 0, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The session is built even when there is no round before, so that the pointer taken below
        // refers to a living object. A null pointer and a session with an empty state both lead to
        // no previous reading.
        const Session before = round_of({}, c.before.is_null() ? Json::object() : c.before);
        const RoundReport r = build_round_report(round_of({}, c.now), c.before.is_null() ? nullptr : &before);
        EXPECT_EQ(r.state, c.state) << c.name;
        EXPECT_EQ(r.previous, c.previous) << c.name;
    }
    // The current value comes first and the earlier one second: 6 after 8 points down. Without an
    // earlier value the arrow is an empty string.
    EXPECT_EQ(trend_arrow(6, 8), QStringLiteral("↓"));
    EXPECT_EQ(trend_arrow(8, 6), QStringLiteral("↑"));
    EXPECT_EQ(trend_arrow(7, 7), QStringLiteral("="));
    EXPECT_EQ(trend_arrow(7, std::nullopt), QString());
}

// A round in progress is given as raw JSON records and not as a Session, so it has no summary and
// no state of its own. The previous state still comes from the last saved session.
TEST(RoundReport, TheRoundInProgressFromItsRoundRecords) {
    const std::vector<Json> records = {
        Json{{"speaker", "咨询师"}, {"content", "你好"}, {"analysis", trainee_analysis("共情", "", "太快", "放慢")},
             {"timestamp", "2025-03-01T09:00:00.000000"}},
        Json{{"speaker", "来访者"}, {"content", "嗯"}, {"analysis", nullptr}, {"timestamp", "2025-03-01T09:00:01.000000"}},
        Json{{"speaker", "咨询师"}, {"content", "然后呢"}},   // no analysis member at all
    };
    const Session last = round_of({}, state(8, 7, false), QStringLiteral("上一轮"));
    const RoundReport r = build_round_report(records, &last);
    // Both counsellor records count, but the one without an analysis member is handled like a null
    // analysis and leaves analysed at 1.
    EXPECT_EQ(r.counselor_utterances, 2);
    EXPECT_EQ(r.analysed, 1);
    EXPECT_EQ(r.techniques, (std::vector<TechniqueCount>{{QStringLiteral("共情"), 1}}));
    EXPECT_EQ(r.weaknesses.size(), 1u);
    EXPECT_FALSE(r.state);
    EXPECT_EQ(r.previous, (StateReading{8, 7, false}));
    EXPECT_TRUE(r.summary.isEmpty());
}

// The second utterance holds a failed analysis, so both count as analysed while its suggestion
// stays out of the sections. The perspective changes the words and some of the lines, not the
// numbers.
TEST(RoundReport, SectionsCarryThePerspectivesWords) {
    const Session before = round_of({}, state(8, 7, false));
    const Session round = round_of(
        {msg(C, QStringLiteral("你好"), Json{{"technique", "共情。"}, {"goal", "建立关系"}, {"suggestion", "继续倾听"}}),
         msg(C, QStringLiteral("嗯"), Json{{"raw", "坏"}, {"suggestion", "AI返回格式异常，请手动分析"}})},
        state(6, 7, true), QStringLiteral("来访者谈到失眠。"));

    const auto observer = report_sections(build_round_report(round, &before), ReportPerspective::Observer);
    // The stored technique 共情。 shows up here without its final mark, and belief going from 8 to 6
    // gives the downward arrow. Each quoted item ends with its utterance number and excerpt.
    const std::vector<ReportSection> expected = {
        {QStringLiteral("本轮摘要"), {QStringLiteral("来访者谈到失眠。")}},
        {QStringLiteral("概况"),
         {QStringLiteral("AI 咨询师发言 2 条，已分析 2 条"),
          QStringLiteral("其中 1 条分析未成功（请求失败或返回格式异常），不计入下面的内容")}},
        {QStringLiteral("观察到的技术"), {QStringLiteral("共情 × 1")}},
        {QStringLiteral("谈话目的"), {QStringLiteral("建立关系（第 1 条发言「你好」）")}},
        {QStringLiteral("下一步建议"), {QStringLiteral("继续倾听（第 1 条发言「你好」）")}},
        {QStringLiteral("来访者状态"),
         {QStringLiteral("核心信念强度：6（上一轮 8，↓）"), QStringLiteral("防御水平：7（上一轮 7，=）"),
          QStringLiteral("重大领悟：有（上一轮 无）")}},
    };
    EXPECT_EQ(observer, expected);

    const auto trainee = report_sections(build_round_report(round, nullptr), ReportPerspective::Trainee);
    ASSERT_GE(trainee.size(), 3u);
    // value() returns an empty string for an index past the end, so a missing line shows up as a
    // failed comparison instead of an out-of-range access.
    EXPECT_EQ(trainee[1].lines.value(0), QStringLiteral("咨询师发言 2 条，已分析 2 条"));
    // The denominator leaves out the failed analysis: two analysed less one failed gives 1.
    EXPECT_EQ(trainee[1].lines.value(2), QStringLiteral("有不足的发言 0 / 1 条"));
    EXPECT_EQ(trainee[2].heading, QStringLiteral("使用的技术"));
    EXPECT_EQ(trainee[4].heading, QStringLiteral("改进建议"));
    // With no round before, the two levels say so in brackets, but the insight line carries no
    // such note.
    EXPECT_EQ(trainee.back().lines,
              (QStringList{QStringLiteral("核心信念强度：6（无上一轮评估）"), QStringLiteral("防御水平：7（无上一轮评估）"),
                           QStringLiteral("重大领悟：有")}));

    // Nothing is analysed, so the technique and suggestion headings vanish instead of standing
    // empty. The overview and client state sections remain, each with a line saying what is
    // absent.
    const auto bare = report_sections(build_round_report(round_of({msg(C, QStringLiteral("你好"))}), nullptr),
                                      ReportPerspective::Trainee);
    EXPECT_EQ(bare, (std::vector<ReportSection>{
                        {QStringLiteral("概况"), {QStringLiteral("咨询师发言 1 条，已分析 0 条"), QStringLiteral("本轮没有已分析的发言。")}},
                        {QStringLiteral("来访者状态"), {QStringLiteral("本轮没有状态评估。")}}}));
}

}  // namespace
}  // namespace tessomir
