// SPDX-License-Identifier: GPL-3.0-or-later
// The store reader at the edges of strict JSON and of the member rules, and its depth limits.
// What it reads from files that another program writes is compared with Python's json in
// test_store_outside_reader.cpp.
#include "core/store_reader.h"
#include "core/stores.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/record_values.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

using namespace tessomir;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

using tessomir::test::values_of;

// The outcome of one read: records when it succeeded, otherwise the text of the Error. Comparing
// both fields of two readings shows that they succeeded alike or failed for the same stated
// reason.
template <typename Record>
struct Reading {
    std::optional<std::vector<Record>> records;
    QString error;
};

// Runs read and turns its result or its Error into a Reading. The record type comes from the
// shared pointers in the returned vector, and values_of swaps the pointers for the records, since
// comparing pointers would compare addresses. Only Error is caught; an exception of another type
// leaves the function and fails the test.
template <typename Read>
auto reading(Read read) {
    Reading<typename decltype(read())::value_type::element_type> out;
    try {
        // When read() throws, this assignment never happens and records stays empty, which is how
        // the tests recognise a refusal.
        out.records = values_of(read());
    } catch (const Error& e) {
        out.error = e.text();
    }
    return out;
}

// Names for the two bool columns of the table below, so that a row says what is expected of it.
constexpr bool reads = true;
constexpr bool refused = false;

// One document and what each of the two parsers should do with it. A QByteArray made from a plain
// literal ends at the first NUL, so the rows with a NUL inside give their length:
// QByteArray("[]\0", 3) has three bytes, the last of them the NUL.
struct Edge {
    const char* name;
    QByteArray bytes;
    bool as_profiles;   // whether the document reads as client profiles
    bool as_sessions;   // and as client-mode rounds
};

// Documents at the edges of strict JSON and of the member rules. Every session and message
// carries its timestamp, so records read twice compare equal. As rounds, a document's profile
// members are unknown session members, read through and ignored.
const Edge kProfileEdges[] = {
    {"empty_array", "[]", reads, reads},
    {"spaced_array", " \t\r\n[ ]\n ", reads, reads},
    {"empty_input", "", refused, refused},
    {"only_space", "   ", refused, refused},
    {"open_bracket", "[", refused, refused},
    {"lone_comma", "[,]", refused, refused},
    {"trailing_comma_array", "[{},]", refused, refused},
    {"missing_comma", "[{} {}]", refused, refused},
    {"unclosed_object", "[{}", refused, refused},
    {"two_profiles", "[{},{}]", reads, reads},
    {"trailing_garbage", "[] x", refused, refused},
    {"trailing_bracket", "[]]", refused, refused},
    {"second_document", "[] []", refused, refused},
    {"trailing_nul", QByteArray("[]\0", 3), reads, reads},
    {"nul_inside", QByteArray("[\0]", 3), refused, refused},
    {"byte_order_mark", "\xef\xbb\xbf[]", reads, reads},
    {"top_object", "{}", refused, refused},
    {"top_string", "\"x\"", refused, refused},
    {"top_number", "5", refused, refused},
    {"top_null", "null", refused, refused},
    {"trailing_comma_object", R"([{"name": "甲",}])", refused, refused},
    {"missing_colon", R"([{"name" "甲"}])", refused, refused},
    {"key_not_string", R"([{name: "甲"}])", refused, refused},
    {"single_quotes", R"([{'name': '甲'}])", refused, refused},
    {"comment", "[/* c */]", refused, refused},
    {"vertical_tab_space", "[\x0b]", refused, refused},
    {"control_char_in_string", "[{\"name\": \"a\x01" "b\"}]", refused, refused},
    {"raw_tab_in_string", "[{\"name\": \"a\tb\"}]", refused, refused},
    {"raw_newline_in_string", "[{\"name\": \"a\nb\"}]", refused, refused},
    {"delete_char_in_string", "[{\"name\": \"a\x7f" "b\"}]", reads, reads},
    {"invalid_utf8_in_string", "[{\"name\": \"\xe6\x9e\xff\"}]", refused, refused},
    {"invalid_utf8_outside", "[\xff]", refused, refused},
    {"overlong_utf8", "[{\"name\": \"\xc0\xaf\"}]", refused, refused},
    {"utf8_surrogate", "[{\"name\": \"\xed\xa0\x80\"}]", refused, refused},
    {"utf8_beyond_unicode", "[{\"name\": \"\xf4\x90\x80\x80\"}]", refused, refused},
    {"four_byte_utf8", "[{\"name\": \"\xf0\x9f\x98\x80\"}]", reads, reads},
    {"escapes", R"([{"name": "\"\\\/\b\f\n\r\t\u0041\u4e2d"}])", reads, reads},
    {"escaped_pair", R"([{"name": "\ud83d\ude00"}])", reads, reads},
    {"lone_high_surrogate", R"([{"name": "\ud800"}])", refused, refused},
    {"lone_low_surrogate", R"([{"name": "\udc00"}])", refused, refused},
    {"high_then_text", R"([{"name": "\ud800abc"}])", refused, refused},
    {"escaped_nul", R"([{"name": "a\u0000b"}])", reads, reads},
    {"bad_escape", R"([{"name": "\x41"}])", refused, refused},
    {"short_unicode_escape", R"([{"name": "\u12"}])", refused, refused},
    {"uppercase_hex_escape", R"([{"name": "\u00E9"}])", reads, reads},
    {"escaped_key", R"([{"na\u006de": "甲"}])", reads, reads},
    {"age_int", R"([{"age": 45}])", reads, reads},
    {"age_fraction", R"([{"age": 45.7}])", reads, reads},
    {"age_exponent", R"([{"age": 1E+1}])", reads, reads},
    {"age_minus_zero", R"([{"age": -0}])", reads, reads},
    {"age_leading_zero", R"([{"age": 01}])", refused, refused},
    {"age_plus", R"([{"age": +1}])", refused, refused},
    {"age_dot_first", R"([{"age": .5}])", refused, refused},
    {"age_dot_last", R"([{"age": 5.}])", refused, refused},
    {"age_minus_only", R"([{"age": -}])", refused, refused},
    {"age_hex", R"([{"age": 0x10}])", refused, refused},
    {"age_nan", R"([{"age": NaN}])", refused, refused},
    {"age_infinity", R"([{"age": Infinity}])", refused, refused},
    {"age_huge_float", R"([{"age": 1e400}])", refused, refused},
    {"age_tiny_float", R"([{"age": 1e-400}])", reads, reads},
    {"age_big_integer", R"([{"age": 99999999999999999999}])", reads, reads},
    {"age_big_negative", R"([{"age": -99999999999999999999}])", reads, reads},
    {"age_uint64_max", R"([{"age": 18446744073709551615}])", reads, reads},
    {"age_exponent_without_digits", R"([{"age": 1e}])", refused, refused},
    {"age_two_numbers", R"([{"age": 1 2}])", refused, refused},
    {"age_text", R"([{"age": "30"}])", refused, reads},
    {"age_null", R"([{"age": null}])", refused, reads},
    {"age_bool", R"([{"age": true}])", refused, reads},
    {"level_float", R"([{"belief_intensity": 3.9, "defense_level": -2.5, "insight_count": 7}])", reads, reads},
    {"unknown_member", R"([{"nickname": "乙"}])", refused, reads},
    {"name_null", R"([{"name": null}])", refused, reads},
    {"scores_ordered", R"([{"scale_scores": {"PHQ-9": 14, "GAD-7": 1.5, "x": [true, false, null, "s", {}]}}])", reads, reads},
    {"scores_duplicate_key", R"([{"scale_scores": {"a": 1, "b": 2, "a": 3}}])", reads, reads},
    {"scores_bad_literal", R"([{"scale_scores": {"a": tru}}])", refused, refused},
    {"scores_bad_number", R"([{"scale_scores": {"a": 01}}])", refused, refused},
    {"scores_null", R"([{"scale_scores": null}])", refused, reads},
    {"scores_list", R"([{"scale_scores": [1]}])", refused, reads},
    {"sessions_null", R"([{"sessions": null}])", refused, reads},
    {"sessions_object", R"([{"sessions": {}}])", refused, reads},
    {"session_not_object", R"([{"sessions": [3]}])", refused, reads},
    {"session_members_null",
     R"([{"sessions": [{"round": null, "timestamp": "t", "messages": null, "summary": null, "state_after": null}]}])", reads, reads},
    {"session_round_text", R"([{"sessions": [{"round": "1", "timestamp": "t"}]}])", refused, reads},
    {"session_state_list", R"([{"sessions": [{"timestamp": "t", "state_after": []}]}])", refused, reads},
    {"session_unknown_member", R"([{"sessions": [{"timestamp": "t", "mood": {"a": [1, {"b": null}]}}]}])", reads, reads},
    {"session_unknown_bad_literal", R"([{"sessions": [{"timestamp": "t", "mood": nul}]}])", refused, refused},
    {"session_unknown_bad_escape", R"([{"sessions": [{"timestamp": "t", "mood": "\q"}]}])", refused, refused},
    {"session_unknown_bad_number", R"([{"sessions": [{"timestamp": "t", "mood": [1, 02]}]}])", refused, refused},
    {"session_unknown_trailing_comma", R"([{"sessions": [{"timestamp": "t", "mood": [1,]}]}])", refused, refused},
    {"session_unknown_missing_colon", R"([{"sessions": [{"timestamp": "t", "mood": {"a" 1}}]}])", refused, refused},
    {"message_full",
     R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "来访者", "content": "嗯", "analysis": {"technique": "共情", "n": [1.25, -3]}, "timestamp": "u"}]}]}])", reads, reads},
    {"message_analysis_text", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "analysis": "", "timestamp": "u"}]}]}])", reads, reads},
    {"message_without_speaker", R"([{"sessions": [{"timestamp": "t", "messages": [{"content": "b", "timestamp": "u"}]}]}])", refused, reads},
    {"message_without_content", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "timestamp": "u"}]}]}])", refused, reads},
    {"message_speaker_null", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": null, "content": "b", "timestamp": "u"}]}]}])", refused, reads},
    {"message_unknown_member", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "timestamp": "u", "x": 1}]}]}])", refused, reads},
    {"message_timestamp_number", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "timestamp": 5}]}]}])", refused, reads},
    {"message_not_object", R"([{"sessions": [{"timestamp": "t", "messages": ["a"]}]}])", refused, reads},
    // A repeated member: the last value counts, so a wrong-typed first one passes.
    {"duplicate_name", R"([{"name": "甲", "name": "乙"}])", reads, reads},
    {"duplicate_age_first_wrong", R"([{"age": "x", "age": 33}])", reads, reads},
    {"duplicate_age_last_wrong", R"([{"age": 33, "age": "x"}])", refused, reads},
    {"duplicate_sessions",
     R"([{"sessions": [{"timestamp": "a"}], "name": "甲", "sessions": [{"timestamp": "b"}, {"timestamp": "c"}]}])", reads, reads},
    {"duplicate_round_first_wrong", R"([{"sessions": [{"round": "x", "timestamp": "t", "round": 4}]}])", reads, reads},
    {"duplicate_speaker", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": 1, "content": "b", "speaker": "a", "timestamp": "u"}]}]}])", reads, reads},
    {"duplicate_then_broken", R"([{"name": "甲", "name": "乙"}, {"age": tru}])", refused, refused},
};

// Runs each row of the table through both parsers; the name of the row becomes the suffix of the
// test's name.
class StoreReaderEdges : public ::testing::TestWithParam<Edge> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Edge.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Edge& c, std::ostream* os) { *os << c.name; }

// From bytes and from a file (which the reader maps instead of copying) alike.
TEST_P(StoreReaderEdges, Profiles) {
    const auto parsed = reading([&] { return parse_client_profiles(GetParam().bytes); });
    // The reader's own message is shown when the outcome is not the expected one, which tells a
    // wrong refusal from a wrong acceptance: the text is empty if the document was read.
    EXPECT_EQ(parsed.records.has_value(), GetParam().as_profiles) << parsed.error.toStdString();
    TempHome home;
    // The empty_input row makes this a file of no bytes, which has to be refused with the same
    // text as empty bytes in memory.
    const QString path = home.write(QStringLiteral("clients.json"), GetParam().bytes);
    const auto read = reading([&] { return read_client_profiles_file(path); });
    // The table is checked against the parsed bytes only; the file is then held to the same
    // result, records and message both.
    EXPECT_EQ(read.records, parsed.records);
    EXPECT_EQ(read.error, parsed.error);
}

TEST_P(StoreReaderEdges, Sessions) {
    // A syntax error refuses a document here too, as in [{"age": 01}], but the profile rules do
    // not apply: [{"age": "30"}] is refused as a profile and read as a round. No row of the table
    // goes the other way round.
    const auto parsed = reading([&] { return parse_sessions(GetParam().bytes); });
    EXPECT_EQ(parsed.records.has_value(), GetParam().as_sessions) << parsed.error.toStdString();
}

// Each row name must be unique and made of letters, digits and underscores, or GoogleTest will not
// accept it as a test name.
INSTANTIATE_TEST_SUITE_P(EdgeInputs, StoreReaderEdges, ::testing::ValuesIn(kProfileEdges),
                         [](const auto& info) { return std::string(info.param.name); });

// A repeated member: its last value counts, at the place of the first.
TEST(StoreReader, TheLastValueOfARepeatedMemberCounts) {
    // Several repeated members start with a value of the wrong type: age with "x", round with "x",
    // speaker with 1. A reader that judged each value as it came would refuse the document, so the
    // type rule may only be applied to the value that counts.
    const auto profiles = values_of(parse_client_profiles(
        R"([{"age": "x", "sessions": [{"timestamp": "a"}], "name": "甲", "age": 33,
             "sessions": [{"round": "x", "timestamp": "b", "round": 4, "messages": [
               {"speaker": 1, "content": "c", "speaker": "来访者", "timestamp": "u"}]}],
             "scale_scores": {"a": 1, "b": 2, "a": 3}}])"));
    ASSERT_EQ(profiles.size(), 1u);
    const ClientProfile& p = profiles[0];
    EXPECT_EQ(p.age, 33);
    EXPECT_EQ(p.name, QStringLiteral("甲"));
    // The second sessions list replaces the first. Joining the two would give two sessions, with
    // timestamps "a" and "b".
    ASSERT_EQ(p.sessions.size(), 1u);
    EXPECT_EQ(p.sessions[0].timestamp, QStringLiteral("b"));
    EXPECT_EQ(p.sessions[0].round, 4);
    ASSERT_EQ(p.sessions[0].messages.size(), 1u);
    EXPECT_EQ(p.sessions[0].messages[0].speaker, QStringLiteral("来访者"));
    // The repeated key "a" takes its last value, 3, and still stands before "b".
    EXPECT_EQ(p.scale_scores.dump(), R"({"a":3,"b":2})");
}

// The fault named is the first in the document's order (a repeated member by its first
// place); a syntax error anywhere is named before any member rule.
TEST(StoreReader, TheFirstFaultInTheDocumentIsNamedAndSyntaxComesFirst) {
    // Each document breaks more than one rule or has its fault in a telling place. In the second,
    // age is 3 and later "x", so its counting value is wrong; since age first stands before the
    // faulty name, age is the one named. In the fourth, the missing speaker of the first message
    // comes before the unknown member of the second.
    const struct {
        const char* bytes;
        const char* error;
    } cases[] = {
        {R"([{"name": "甲"}, {"first": 1, "age": "x"}, {"second": 1}])", "来访者档案含未知成员 \"first\""},
        {R"([{"age": 3, "name": 1, "age": "x"}])", "成员 \"age\" 应为数字"},
        {R"([{"sessions": [{"summary": 1, "round": "x"}]}])", "成员 \"summary\" 应为文本"},
        {R"([{"sessions": [{"messages": [{"content": "b"}, {"x": 1}]}]}])", "消息缺少成员 \"speaker\""},
        {R"([{"sessions": [{"messages": [{"x": 1}]}], "gender": 2}])", "消息含未知成员 \"x\""},
        {R"([{"scale_scores": [1]}, 3])", "成员 \"scale_scores\" 应为 JSON 对象"},
        {R"([3, {"age": "x"}])", "来访者档案应为 JSON 对象"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto out = reading([&] { return parse_client_profiles(c.bytes); });
        EXPECT_FALSE(out.records.has_value());
        // The whole message is compared, so a change to its wording in the reader has to be made
        // in the table as well.
        EXPECT_EQ(out.error, QString::fromUtf8(c.error));
        // The same document with a broken literal at its end fails on that instead.
        QByteArray broken(c.bytes);
        // Puts the text before the closing bracket: [3, {"age": "x"}] becomes [3, {"age": "x"},
        // nul]. The member faults now come first in the document and still must not be the ones
        // reported.
        broken.insert(broken.size() - 1, ", nul");
        const auto syntax = reading([&] { return parse_client_profiles(broken); });
        EXPECT_FALSE(syntax.records.has_value());
        EXPECT_NE(syntax.error, out.error);
        // The expected text is taken from a minimal document with the same broken literal, so the
        // wording is not fixed here. It does require that the message carries no position, as the
        // literal stands at a different offset in each case.
        EXPECT_EQ(syntax.error, reading([] { return parse_client_profiles("[nul]"); }).error);
    }
}

TEST(StoreReader, FileOfWholePagesLoads) {
    // A mapped file that ends exactly on a page boundary has no zero bytes behind it, so a reader
    // that looks past the end or relies on a terminator there would fail. With pages of 4096
    // bytes, 4096 and 65536 are such sizes, and 8191 leaves a single spare byte.
    for (const qsizetype size : {qsizetype(4096), qsizetype(8192) - 1, qsizetype(65536)}) {
        QByteArray bytes = "[{\"name\": \"";
        // The opening text has 11 bytes, and 4 are kept for the closing three and the final space,
        // so the name gets size - 15 letters: 4081 for a file of 4096 bytes.
        bytes += QByteArray(size - bytes.size() - 4, 'a');
        bytes += "\"}]";
        ASSERT_EQ(bytes.size(), size - 1);
        // The last byte of the file is whitespace after the document, so the reader has to go on
        // to the very end of the page to finish.
        bytes += ' ';
        TempHome home;
        const auto profiles = read_client_profiles_file(home.write(QStringLiteral("clients.json"), bytes));
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0]->name.size(), size - 15);
    }
}

// A file larger than the steps in which the pages read so far leave memory reads as its bytes
// do: whole, read again from its start when it holds a NUL, refused for an error near its end.
TEST(StoreReader, LargeFileReadsAsItsBytes) {
    QByteArray whole = "[";
    for (int p = 0; p < 400; ++p) {   // about 12 MB
        // The separator goes before each profile but the first, so there is no trailing comma,
        // which strict JSON refuses.
        whole += p ? ", " : "";
        whole += "{\"name\": \"来访者" + QByteArray::number(p) + "\", \"common_actions\": \"" + QByteArray(30000, 'x') + "\"}";
    }
    whole += "]";
    QByteArray with_nul = whole;
    // The length is explicit because the text starts with a NUL, where a plain literal would end.
    // It counts the NUL, the space, the eight letters and the literal's own terminator. The word
    // after the NUL is not JSON, yet the document is expected to read: what follows a NUL behind
    // the finished array is ignored.
    with_nul += QByteArray("\0 trailing", 11);
    QByteArray broken = whole;
    // The broken literal stands just before the last bracket, so the fault appears only after all
    // 400 profiles, and none of them may be returned.
    broken.insert(broken.size() - 1, ", nul");
    const struct {
        QByteArray bytes;
        bool reads;
    } cases[] = {{whole, true}, {with_nul, true}, {broken, false}};
    // In this loop, reads is the bool of the row and hides the constant of the same name.
    for (const auto& [bytes, reads] : cases) {
        const auto parsed = reading([&] { return parse_client_profiles(bytes); });
        TempHome home;
        const QString path = home.write(QStringLiteral("clients.json"), bytes);
        const auto read = reading([&] { return read_client_profiles_file(path); });
        EXPECT_EQ(read.records, parsed.records);
        EXPECT_EQ(read.error, parsed.error);
        // Needed besides the comparison with the parsed bytes, which would also hold if both ways
        // refused a good document or both accepted the broken one.
        EXPECT_EQ(read.records.has_value(), reads) << read.error.toStdString();
        if (read.records) {
            EXPECT_EQ(read.records->size(), 400u);
        }
    }
}

// Puts depth arrays, one inside the other, between the two texts: depth 2 with empty texts gives
// [[]]. The containers that inside_open leaves open count towards the reader's limit as well, and
// inside_close has to close them.
QByteArray nested(int depth, const char* inside_open, const char* inside_close) {
    QByteArray bytes = inside_open;
    bytes += QByteArray(depth, '[');
    bytes += QByteArray(depth, ']');
    bytes += inside_close;
    return bytes;
}

TEST(StoreReader, NestingBeyondTheLimitIsUnreadable) {
    // The top-level array, the profile, sessions, a session and its ignored member hold five
    // levels, so the member may nest kStoreMaxDepth - 5 arrays and not one more.
    const char* open = R"([{"sessions": [{"timestamp": "t", "mood": )";
    const char* close = "}]}]";
    // Four containers are open where the value of mood starts: the outer array, the profile, its
    // sessions array and the session. With kStoreMaxDepth - 4 arrays inside, the document is
    // exactly kStoreMaxDepth deep and still reads; the next line goes one deeper and is refused.
    // That mood is an unknown member, whose value is dropped, does not exempt it from the limit.
    EXPECT_NO_THROW(parse_client_profiles(nested(kStoreMaxDepth - 4, open, close)));
    EXPECT_THROW(parse_client_profiles(nested(kStoreMaxDepth - 3, open, close)), Error);
    // As rounds, only the outer array and the session are around the value, so two levels are
    // taken and kStoreMaxDepth - 2 arrays still fit.
    EXPECT_NO_THROW(parse_sessions(nested(kStoreMaxDepth - 2, R"([{"mood": )", "}]")));
    EXPECT_THROW(parse_sessions(nested(kStoreMaxDepth - 1, R"([{"mood": )", "}]")), Error);
    // With nothing around them the arrays alone make up the depth, and one more than the limit is
    // refused.
    EXPECT_THROW(parse_sessions(nested(kStoreMaxDepth + 1, "", "")), Error);
}

TEST(StoreReader, FiftyThousandLevelsLoadAsUnreadableWithoutACrash) {
    // The three shapes nest from the top of the document, inside a member that is ignored, and
    // inside scale_scores, whose value is kept. The limit has to stop each of them early, since a
    // reader that recursed through 50000 levels could run out of stack.
    const struct {
        const char* open;
        const char* close;
    } shapes[] = {{"", ""}, {R"([{"sessions": [{"timestamp": "t", "mood": )", "}]}]"},
                  {R"([{"scale_scores": {"a": )", "}}]"}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.open);
        TempHome home;
        const QString path = home.write(QStringLiteral("clients.json"), nested(50000, shape.open, shape.close));
        // Made anew for each shape and before the store, so that it holds the lines of this one
        // load.
        LogCapture log;
        // The constructor must not throw on an unreadable file: the store starts empty and reports
        // the failure in the log.
        ClientRepository store(path);
        EXPECT_EQ(store.count(), 0);
        // Taken before the round store below is built, so a line logged by that one is not counted
        // here.
        const QStringList errors = log.lines(QtCriticalMsg);
        ASSERT_EQ(errors.size(), 1);
        // Only the start is compared, as the reason for the failure follows it.
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("加载来访者数据失败: ")));

        ClientModeSessionStore rounds(home.write(QStringLiteral("client_mode_sessions.json"),
                                                 nested(50000, "[{\"mood\": ", "}]")));
        // The round store is held to the same rule with the nesting inside an ignored member: it
        // comes up empty and neither throws nor crashes.
        EXPECT_EQ(rounds.count(), 0);
    }
}

}  // namespace
