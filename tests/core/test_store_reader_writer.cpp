// The typed store reader and writer against the generic tree (parse_json + from_dict,
// to_dict + dump_pretty), which stays the reference for what the store files mean.
#include "core/store_reader.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "support/record_values.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

using namespace tessomir;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

using tessomir::test::values_of;

// The generic tree's verdict: the records, or nothing when it throws.
template <typename Record>
std::optional<std::vector<Record>> tree_read(const QByteArray& bytes) {
    // An Error from parse_json or from_dict becomes an empty optional, so a rejected document can
    // be compared through has_value alone. An exception of another type is not caught here and
    // fails the calling test instead of passing for a rejection.
    try {
        const Json document = parse_json(bytes);
        // Valid JSON such as {} or 5 is no store, so the rule that the top level is an array has
        // to be applied here. The typed parsers are expected to refuse the same documents by
        // themselves.
        if (!document.is_array()) {
            return std::nullopt;
        }
        std::vector<Record> out;
        for (const auto& element : document) {
            // One record that from_dict refuses discards the whole document: the throw abandons
            // the records collected so far and the catch returns nothing. This holds the typed
            // reader to all or nothing, with no partial list.
            out.push_back(Record::from_dict(element));
        }
        return out;
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The typed counterpart of tree_read, with the same encoding of failure. The parser hands its
// records back through pointers, so values_of turns them into plain values; comparing the pointers
// would compare addresses, not contents.
std::optional<std::vector<ClientProfile>> typed_profiles(const QByteArray& bytes) {
    try {
        return values_of(parse_client_profiles(bytes));
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<std::vector<Session>> typed_sessions(const QByteArray& bytes) {
    try {
        return values_of(parse_sessions(bytes));
    } catch (const Error&) {
        return std::nullopt;
    }
}

struct Edge {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // A plain literal converts only up to its first NUL, so documents that contain one are built
    // with an explicit length, as in QByteArray("[]\0", 3).
    QByteArray bytes;
};

// Documents at the edges of strict JSON and of the member rules. Every session and message
// carries its timestamp, so records read twice compare equal.
const Edge kProfileEdges[] = {
    {"empty_array", "[]"},
    {"spaced_array", " \t\r\n[ ]\n "},
    {"empty_input", ""},
    {"only_space", "   "},
    {"open_bracket", "["},
    {"lone_comma", "[,]"},
    {"trailing_comma_array", "[{},]"},
    {"missing_comma", "[{} {}]"},
    {"unclosed_object", "[{}"},
    {"two_profiles", "[{},{}]"},
    {"trailing_garbage", "[] x"},
    {"trailing_bracket", "[]]"},
    {"second_document", "[] []"},
    {"trailing_nul", QByteArray("[]\0", 3)},
    {"nul_inside", QByteArray("[\0]", 3)},
    {"byte_order_mark", "\xef\xbb\xbf[]"},
    {"top_object", "{}"},
    {"top_string", "\"x\""},
    {"top_number", "5"},
    {"top_null", "null"},
    {"trailing_comma_object", R"([{"name": "甲",}])"},
    {"missing_colon", R"([{"name" "甲"}])"},
    {"key_not_string", R"([{name: "甲"}])"},
    {"single_quotes", R"([{'name': '甲'}])"},
    {"comment", "[/* c */]"},
    {"vertical_tab_space", "[\x0b]"},
    {"control_char_in_string", "[{\"name\": \"a\x01" "b\"}]"},
    {"raw_tab_in_string", "[{\"name\": \"a\tb\"}]"},
    {"raw_newline_in_string", "[{\"name\": \"a\nb\"}]"},
    {"delete_char_in_string", "[{\"name\": \"a\x7f" "b\"}]"},
    {"invalid_utf8_in_string", "[{\"name\": \"\xe6\x9e\xff\"}]"},
    {"invalid_utf8_outside", "[\xff]"},
    {"overlong_utf8", "[{\"name\": \"\xc0\xaf\"}]"},
    {"utf8_surrogate", "[{\"name\": \"\xed\xa0\x80\"}]"},
    {"utf8_beyond_unicode", "[{\"name\": \"\xf4\x90\x80\x80\"}]"},
    {"four_byte_utf8", "[{\"name\": \"\xf0\x9f\x98\x80\"}]"},
    {"escapes", R"([{"name": "\"\\\/\b\f\n\r\t\u0041\u4e2d"}])"},
    {"escaped_pair", R"([{"name": "\ud83d\ude00"}])"},
    {"lone_high_surrogate", R"([{"name": "\ud800"}])"},
    {"lone_low_surrogate", R"([{"name": "\udc00"}])"},
    {"high_then_text", R"([{"name": "\ud800abc"}])"},
    {"escaped_nul", R"([{"name": "a\u0000b"}])"},
    {"bad_escape", R"([{"name": "\x41"}])"},
    {"short_unicode_escape", R"([{"name": "\u12"}])"},
    {"uppercase_hex_escape", R"([{"name": "\u00E9"}])"},
    {"escaped_key", R"([{"na\u006de": "甲"}])"},
    {"age_int", R"([{"age": 45}])"},
    {"age_fraction", R"([{"age": 45.7}])"},
    {"age_exponent", R"([{"age": 1E+1}])"},
    {"age_minus_zero", R"([{"age": -0}])"},
    {"age_leading_zero", R"([{"age": 01}])"},
    {"age_plus", R"([{"age": +1}])"},
    {"age_dot_first", R"([{"age": .5}])"},
    {"age_dot_last", R"([{"age": 5.}])"},
    {"age_minus_only", R"([{"age": -}])"},
    {"age_hex", R"([{"age": 0x10}])"},
    {"age_nan", R"([{"age": NaN}])"},
    {"age_infinity", R"([{"age": Infinity}])"},
    {"age_huge_float", R"([{"age": 1e400}])"},
    {"age_tiny_float", R"([{"age": 1e-400}])"},
    {"age_big_integer", R"([{"age": 99999999999999999999}])"},
    {"age_big_negative", R"([{"age": -99999999999999999999}])"},
    {"age_uint64_max", R"([{"age": 18446744073709551615}])"},
    {"age_exponent_without_digits", R"([{"age": 1e}])"},
    {"age_two_numbers", R"([{"age": 1 2}])"},
    {"age_text", R"([{"age": "30"}])"},
    {"age_null", R"([{"age": null}])"},
    {"age_bool", R"([{"age": true}])"},
    {"level_float", R"([{"belief_intensity": 3.9, "defense_level": -2.5, "insight_count": 7}])"},
    {"unknown_member", R"([{"nickname": "乙"}])"},
    {"name_null", R"([{"name": null}])"},
    {"scores_ordered", R"([{"scale_scores": {"PHQ-9": 14, "GAD-7": 1.5, "x": [true, false, null, "s", {}]}}])"},
    {"scores_duplicate_key", R"([{"scale_scores": {"a": 1, "b": 2, "a": 3}}])"},
    {"scores_bad_literal", R"([{"scale_scores": {"a": tru}}])"},
    {"scores_bad_number", R"([{"scale_scores": {"a": 01}}])"},
    {"scores_null", R"([{"scale_scores": null}])"},
    {"scores_list", R"([{"scale_scores": [1]}])"},
    {"sessions_null", R"([{"sessions": null}])"},
    {"sessions_object", R"([{"sessions": {}}])"},
    {"session_not_object", R"([{"sessions": [3]}])"},
    {"session_members_null",
     R"([{"sessions": [{"round": null, "timestamp": "t", "messages": null, "summary": null, "state_after": null}]}])"},
    {"session_round_text", R"([{"sessions": [{"round": "1", "timestamp": "t"}]}])"},
    {"session_state_list", R"([{"sessions": [{"timestamp": "t", "state_after": []}]}])"},
    {"session_unknown_member", R"([{"sessions": [{"timestamp": "t", "mood": {"a": [1, {"b": null}]}}]}])"},
    {"session_unknown_bad_literal", R"([{"sessions": [{"timestamp": "t", "mood": nul}]}])"},
    {"session_unknown_bad_escape", R"([{"sessions": [{"timestamp": "t", "mood": "\q"}]}])"},
    {"session_unknown_bad_number", R"([{"sessions": [{"timestamp": "t", "mood": [1, 02]}]}])"},
    {"session_unknown_trailing_comma", R"([{"sessions": [{"timestamp": "t", "mood": [1,]}]}])"},
    {"session_unknown_missing_colon", R"([{"sessions": [{"timestamp": "t", "mood": {"a" 1}}]}])"},
    {"message_full",
     R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "来访者", "content": "嗯", "analysis": {"technique": "共情", "n": [1.25, -3]}, "timestamp": "u"}]}]}])"},
    {"message_analysis_text", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "analysis": "", "timestamp": "u"}]}]}])"},
    {"message_without_speaker", R"([{"sessions": [{"timestamp": "t", "messages": [{"content": "b", "timestamp": "u"}]}]}])"},
    {"message_without_content", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "timestamp": "u"}]}]}])"},
    {"message_speaker_null", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": null, "content": "b", "timestamp": "u"}]}]}])"},
    {"message_unknown_member", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "timestamp": "u", "x": 1}]}]}])"},
    {"message_timestamp_number", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": "a", "content": "b", "timestamp": 5}]}]}])"},
    {"message_not_object", R"([{"sessions": [{"timestamp": "t", "messages": ["a"]}]}])"},
    // A repeated member: the tree keeps the last value, so a wrong-typed first one passes.
    {"duplicate_name", R"([{"name": "甲", "name": "乙"}])"},
    {"duplicate_age_first_wrong", R"([{"age": "x", "age": 33}])"},
    {"duplicate_age_last_wrong", R"([{"age": 33, "age": "x"}])"},
    {"duplicate_sessions",
     R"([{"sessions": [{"timestamp": "a"}], "name": "甲", "sessions": [{"timestamp": "b"}, {"timestamp": "c"}]}])"},
    {"duplicate_round_first_wrong", R"([{"sessions": [{"round": "x", "timestamp": "t", "round": 4}]}])"},
    {"duplicate_speaker", R"([{"sessions": [{"timestamp": "t", "messages": [{"speaker": 1, "content": "b", "speaker": "a", "timestamp": "u"}]}]}])"},
    {"duplicate_then_broken", R"([{"name": "甲", "name": "乙"}, {"age": tru}])"},
};

// Holds no state of its own. Each TEST_P below runs once for each entry of kProfileEdges, so a new
// entry is checked as profiles, as a file and as sessions at once.
class StoreReaderAgreesWithTree : public ::testing::TestWithParam<Edge> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Edge.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Edge& c, std::ostream* os) { *os << c.name; }

TEST_P(StoreReaderAgreesWithTree, Profiles) {
    const auto tree = tree_read<ClientProfile>(GetParam().bytes);
    const auto typed = typed_profiles(GetParam().bytes);
    // This must be an ASSERT: if only the tree accepted the document, going on would dereference
    // an empty optional. Two rejections count as agreement, whatever the two error messages say.
    ASSERT_EQ(typed.has_value(), tree.has_value()) << (tree ? "tree accepts" : "tree rejects");
    if (tree) {
        EXPECT_EQ(*typed, *tree);
    }
}

// The same documents read from a file, which the reader maps instead of copying.
TEST_P(StoreReaderAgreesWithTree, ProfilesFromAFile) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), GetParam().bytes);
    const auto tree = tree_read<ClientProfile>(GetParam().bytes);
    // Stays empty when the file reader throws, which gives the same meaning of failure as
    // typed_profiles. The expected side is still read from memory, so a difference points at the
    // file path of the reader.
    std::optional<std::vector<ClientProfile>> typed;
    try {
        typed = values_of(read_client_profiles_file(path));
    } catch (const Error&) {
    }
    ASSERT_EQ(typed.has_value(), tree.has_value()) << (tree ? "tree accepts" : "tree rejects");
    if (tree) {
        EXPECT_EQ(*typed, *tree);
    }
}

// The same documents as client-mode rounds: profile members become ignored session members,
// and the nested sessions are not read at all.
TEST_P(StoreReaderAgreesWithTree, Sessions) {
    QByteArray bytes = GetParam().bytes;
    // A wrong type in a profile member, as in age_text, is no reason for rejection here, since a
    // session has no such member. Broken syntax inside an ignored member, as in
    // scores_bad_literal, still has to reject the document on both sides.
    const auto tree = tree_read<Session>(bytes);
    const auto typed = typed_sessions(bytes);
    ASSERT_EQ(typed.has_value(), tree.has_value()) << (tree ? "tree accepts" : "tree rejects");
    if (tree) {
        // The sizes are asserted first because the loop indexes typed by the tree's count.
        ASSERT_EQ(typed->size(), tree->size());
        for (size_t i = 0; i < tree->size(); ++i) {
            // A session without timestamp gets the time of reading, which may tick between reads.
            Session a = (*typed)[i];
            // Both records are copied so that one timestamp can be overwritten without touching
            // the results. All other members still take part in the comparison.
            Session b = (*tree)[i];
            a.timestamp = b.timestamp;
            EXPECT_EQ(a, b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeInputs, StoreReaderAgreesWithTree, ::testing::ValuesIn(kProfileEdges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreReader, FileOfWholePagesLoads) {
    // With 4096-byte pages, the first and last size end exactly on a page boundary, so a mapped
    // file has no spare bytes after its end and a reader relying on a terminator would run off the
    // mapping. The middle size, 8191, leaves one byte in its page.
    for (const qsizetype size : {qsizetype(4096), qsizetype(8192) - 1, qsizetype(65536)}) {
        QByteArray bytes = "[{\"name\": \"";
        // The opening text is 11 bytes and the closing text 3, and one byte is kept for the final
        // space. For 4096 this gives 4081 letters: 11 + 4081 + 3 = 4095, then the space makes
        // 4096. The same sum explains size - 15 as the expected name length.
        bytes += QByteArray(size - bytes.size() - 4, 'a');
        bytes += "\"}]";
        ASSERT_EQ(bytes.size(), size - 1);
        // The last byte is whitespace after the closing bracket, so the reader has to go on
        // skipping up to the exact end of the file rather than stop at the bracket.
        bytes += ' ';
        TempHome home;
        const auto profiles = read_client_profiles_file(home.write(QStringLiteral("clients.json"), bytes));
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0]->name.size(), size - 15);
    }
}

// Puts depth arrays inside one another between the two given texts: depth 2 with empty texts gives
// [[]]. The depth counts only these arrays, so a caller has to add the levels that its opening
// text already holds.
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
    // The opening text leaves four containers open: array, profile, sessions array and session.
    // With kStoreMaxDepth - 4 arrays, the first being the member's own value, the total is exactly
    // kStoreMaxDepth; the next line makes it one more.
    EXPECT_NO_THROW(parse_client_profiles(nested(kStoreMaxDepth - 4, open, close)));
    EXPECT_THROW(parse_client_profiles(nested(kStoreMaxDepth - 3, open, close)), Error);
    // Read as sessions, the opening text holds only two levels, the array and the session, so the
    // last accepted count is kStoreMaxDepth - 2.
    EXPECT_NO_THROW(parse_sessions(nested(kStoreMaxDepth - 2, R"([{"mood": )", "}]")));
    EXPECT_THROW(parse_sessions(nested(kStoreMaxDepth - 1, R"([{"mood": )", "}]")), Error);
    EXPECT_THROW(parse_sessions(nested(kStoreMaxDepth + 1, "", "")), Error);
}

TEST(StoreReader, FiftyThousandLevelsLoadAsUnreadableWithoutACrash) {
    // The deep arrays stand in three places: at the top level, in a member that the session reader
    // ignores, and inside scale_scores, whose content is kept. Each place has to stop at the
    // limit, since recursion without one could exhaust the stack.
    const struct {
        const char* open;
        const char* close;
    } shapes[] = {{"", ""}, {R"([{"sessions": [{"timestamp": "t", "mood": )", "}]}]"},
                  {R"([{"scale_scores": {"a": )", "}}]"}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.open);
        TempHome home;
        const QString path = home.write(QStringLiteral("clients.json"), nested(50000, shape.open, shape.close));
        // The capture has to exist before the repository, because the load and its error message
        // happen in the constructor.
        LogCapture log;
        ClientRepository store(path);
        EXPECT_EQ(store.count(), 0);
        // The messages are taken before the second store below is built, so that its own failed
        // load does not add to the count of one.
        const QStringList errors = log.lines(QtCriticalMsg);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("加载来访者数据失败: ")));

        ClientModeSessionStore rounds(home.write(QStringLiteral("client_mode_sessions.json"),
                                                 nested(50000, "[{\"mood\": ", "}]")));
        EXPECT_EQ(rounds.count(), 0);
    }
}

// Texts that exercise every escape and every UTF-8 length, lone surrogates included.
QString awkward_text(int seed) {
    QString text = QStringLiteral("来访者说：\"我\\不\"/知道 é ß 😀 ");
    for (char16_t c = 0; c < 0x20; ++c) {
        text += QChar(c);
    }
    text += QChar(0x7f);
    text += QChar(0xD800);                 // lone high surrogate
    // Keeps the two surrogates apart. Without a unit between them, 0xD800 and 0xDC00 would form a
    // valid pair and neither would be lone.
    text += QStringLiteral("x");
    text += QChar(0xDC00);                 // lone low surrogate
    text += QChar(0xFFFF);
    text += QString::number(seed);
    return text;
}

std::vector<std::shared_ptr<ClientProfile>> generated_profiles() {
    std::vector<std::shared_ptr<ClientProfile>> profiles;
    // An analysis may be any JSON value, so the list mixes objects with a bare text, an array and
    // a number. It also holds values that are easily printed differently, such as -0.0, 1e100 and
    // the largest unsigned 64-bit integer.
    const Json analyses[] = {
        nullptr,
        "",
        Json{{"technique", "共情\n反映"}, {"goal", ""}, {"raw", "{\"a\": 1}"}},
        Json{{"n", Json::array({1.5, -0.0, 1e100, 3, -7, 18446744073709551615ull, true, nullptr})},
             {"o", Json::object()}, {"a", Json::array()}},
        Json::array({Json::object({{"x", Json::array({Json::array()})}})}),
        42,
    };
    // Sizes grow with the index so that empty lists occur too: profile p has p sessions and
    // session r has 2 * r messages. Profile 0 has no session, and profile 3 has sessions with 0, 2
    // and 4 messages.
    for (int p = 0; p < 4; ++p) {
        auto profile = std::make_shared<ClientProfile>();
        profile->name = awkward_text(p);
        // The two ends of int check the digits and the sign of the writer's integer output; the
        // other profiles get ages 22 and 23.
        profile->age = p == 0 ? INT_MAX : (p == 1 ? INT_MIN : 20 + p);
        profile->gender = p % 2 ? QStringLiteral("男性") : QString();
        profile->common_actions = QStringLiteral("\t\r\n");
        profile->insight_count = -p;
        if (p == 1) {
            profile->scale_scores = Json{{"PHQ-9", 14}, {"GAD-7", 2.25}, {"PCL-5", -1}};
        } else if (p == 2) {
            profile->scale_scores = nullptr;   // assigned later: written as {}
        }
        for (int r = 0; r < p; ++r) {
            std::vector<SessionMessage> messages;
            for (int m = 0; m < 2 * r; ++m) {
                // The index shifts with the round, so sessions do not all start with the same
                // analysis: in round index 2 the four messages take entries 2 to 5.
                messages.emplace_back(m % 2 ? QStringLiteral("来访者") : QStringLiteral("咨询师"), awkward_text(m),
                                      analyses[(m + r) % std::size(analyses)],
                                      QStringLiteral("2026-03-01T10:00:0%1").arg(m % 10));
            }
            Json state = r == 0 ? Json::object()
                                : Json{{"belief_intensity", 7}, {"defense_level", 6}, {"insight_gained", r % 2 == 0}};
            Session session(r + 1, QStringLiteral("2026-03-01T11:00:00.000000"), std::move(messages),
                            awkward_text(r), state);
            if (r == 2) {
                session.state_after = nullptr;   // assigned later: written as null
            }
            profile->add_session(std::move(session));
        }
        profiles.push_back(profile);
    }
    return profiles;
}

QByteArray tree_bytes(const Json& document) {
    const std::string bytes = dump_pretty(document);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(StoreWriter, WritesTheBytesOfTheGenericTree) {
    const auto profiles = generated_profiles();
    Json profile_tree = Json::array();
    std::vector<std::shared_ptr<Session>> sessions;
    Json session_tree = Json::array();
    // The records and both reference trees are filled in one pass, so their order is the same and
    // a difference in bytes cannot come from ordering. Sessions are copied into shared pointers
    // because write_sessions takes those, while a profile holds its sessions by value.
    for (const auto& p : profiles) {
        profile_tree.push_back(p->to_dict());
        for (const auto& s : p->sessions) {
            sessions.push_back(std::make_shared<Session>(s));
            session_tree.push_back(s.to_dict());
        }
    }
    // Guards the comparison of sessions against passing on two empty arrays.
    ASSERT_FALSE(sessions.empty());
    EXPECT_EQ(write_client_profiles(profiles), tree_bytes(profile_tree));
    EXPECT_EQ(write_sessions(sessions), tree_bytes(session_tree));
    // An empty store is the two brackets alone, without a line break between or after them.
    EXPECT_EQ(write_client_profiles({}), QByteArray("[]"));
    EXPECT_EQ(write_sessions({}), QByteArray("[]"));
}

TEST(StoreWriter, WrittenStoreReadsBackEqual) {
    auto profiles = generated_profiles();
    const QByteArray bytes = write_client_profiles(profiles);
    const auto again = values_of(parse_client_profiles(bytes));
    ASSERT_EQ(again.size(), profiles.size());
    for (size_t i = 0; i < again.size(); ++i) {
        // What a load changes: clamping, a null mapping read back as written, lone surrogates as '?'.
        const Json document = parse_json(tree_bytes(profiles[i]->to_dict()));
        // The expected record goes through the generic dump, parse and from_dict, so whatever a
        // load changes is changed on this side as well. Comparing with profiles[i] directly would
        // report those changes as errors.
        EXPECT_EQ(again[i], ClientProfile::from_dict(document));
    }
    Json reread = Json::array();
    const auto tree = tree_read<ClientProfile>(bytes);
    ASSERT_TRUE(tree.has_value());
    for (const auto& p : *tree) {
        reread.push_back(p.to_dict());
    }
    // A second cycle: the typed reader and writer in a row must give the bytes that the tree gives
    // for the same input after its own load. Here both sides start from the typed writer's output.
    EXPECT_EQ(write_client_profiles(parse_client_profiles(bytes)), tree_bytes(reread));
}

}  // namespace
