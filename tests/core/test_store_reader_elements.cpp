// The store reader's two ways through a document: the top-level elements apart on several
// threads, and the whole document in one pass. Both give the same records, and the same
// failure with the same text, the first in the document's order.
#include "core/store_reader.h"
#include "core/store_writer.h"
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

// Profiles with every kind of member, escapes and all UTF-8 lengths in their texts, written as
// the store writes them.
std::vector<std::shared_ptr<ClientProfile>> generated_profiles(int count, int rounds, int messages) {
    std::vector<std::shared_ptr<ClientProfile>> profiles;
    // The index (p + m) % 3 walks through no analysis, a mapping and an empty text, so
    // neighbouring profiles start at different points of the cycle. Profile 5 has a null analysis
    // at m = 1, which the nesting cases look for.
    const Json analyses[] = {nullptr, Json{{"technique", "共情"}, {"n", Json::array({1.5, -3, true})}}, ""};
    for (int p = 0; p < count; ++p) {
        auto profile = std::make_shared<ClientProfile>();
        profile->name = QStringLiteral("来访者%1").arg(p);
        profile->age = 18 + p;
        profile->scale_scores = Json{{"PHQ-9", p % 27}, {"GAD-7", 2.5}};
        profile->insight_count = p;
        for (int r = 0; r < rounds; ++r) {
            std::vector<SessionMessage> list;
            for (int m = 0; m < messages; ++m) {
                // The text mixes quotes, a literal backslash, a tab and characters of one to four
                // UTF-8 bytes. The run of 字 at its end grows with p + m, so the profiles differ in
                // size and cannot be told apart by equal steps through the document.
                list.emplace_back(m % 2 ? QStringLiteral("来访者") : QStringLiteral("咨询师"),
                                  QStringLiteral("第%1句：\"最近\"睡不着\\n\t😀 é %2").arg(m).arg(QString(p + m, QChar(u'字'))),
                                  analyses[(p + m) % 3], QStringLiteral("2026-03-01T10:%1:00.000000").arg(m % 60));
            }
            profile->add_session(Session(r + 1, QStringLiteral("2026-03-01T11:00:00.000000"), std::move(list),
                                         QStringLiteral("第%1轮").arg(r + 1),
                                         Json{{"belief_intensity", 7}, {"insight_gained", r % 2 == 0}}));
        }
        profiles.push_back(profile);
    }
    return profiles;
}

// What one reading gave: the records or the failure's text, and the way that gave them.
template <typename Record>
struct Outcome {
    std::optional<std::vector<Record>> records;
    QString error;
    StoreReadWay taken = StoreReadWay::Whole;
};

// The options are a copy, so pointing taken at this outcome does not reach the caller's. Just the
// reader's own Error becomes an outcome; another exception would fail the test.
template <typename Record, typename Read>
Outcome<Record> outcome_of(Read read, StoreReadOptions options) {
    Outcome<Record> out;
    options.taken = &out.taken;
    try {
        out.records = values_of(read(options));
    } catch (const Error& e) {
        out.error = e.text();
    }
    return out;
}

StoreReadOptions way(StoreReadWay chosen, int threads = 0) {
    StoreReadOptions options;
    options.way = chosen;
    options.threads = threads;
    return options;
}

// Where profile `index` starts: each one opens on a line "  {".
qsizetype profile_start(const QByteArray& document, int index) {
    qsizetype at = -1;
    for (int i = 0; i <= index; ++i) {
        at = document.indexOf("\n  {\n", at + 1);
        if (at < 0) {
            return -1;
        }
    }
    return at;
}

// The document with the first `from` at or after the start of profile `index` replaced.
QByteArray changed(QByteArray document, int index, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = document.indexOf(from, profile_start(document, index));
    EXPECT_GE(at, 0) << from.constData();
    return document.replace(at, from.size(), to);
}

QByteArray crlf(QByteArray document) {
    return document.replace("\n", "\r\n");
}

// deep_array(3) gives [[[]]], so the argument is the number of levels added.
QByteArray deep_array(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

constexpr int kProfiles = 12;

// An empty taken means that the document must be refused by both ways.
struct DocumentCase {
    const char* name;
    QByteArray bytes;
    std::optional<StoreReadWay> taken;   // the way that reads it, when it reads
};

// The written store, and the same with one change at the start, in the middle or at the end.
std::vector<DocumentCase> profile_cases() {
    const QByteArray store = write_client_profiles(generated_profiles(kProfiles, 3, 5));
    // Faults go into profile 0, 5 or 11 of the twelve, so that with several threads they fall at
    // the start, in the middle and at the end of the work.
    const int last = kProfiles - 1;
    const auto E = StoreReadWay::Elements;
    const auto W = StoreReadWay::Whole;
    const std::optional<StoreReadWay> fails;
    // The rows marked W do read, but not by elements: the reader has to fall back to one pass for
    // them. Rows such as age_as_text hand the old value to a spare member, which keeps the JSON
    // well formed. In the nesting rows n arrays fill levels 7 to 6 + n, so kStoreMaxDepth - 6
    // reaches the limit exactly and one more passes it. Literals with a NUL byte give their
    // length, because the text would otherwise end there: 3 + 1 + 3 = 7 bytes.
    return {
        {"as_written", store, E},
        {"windows_line_ends", crlf(store), E},
        {"byte_order_mark", "\xEF\xBB\xBF" + store, E},
        {"nul_after_the_array", store + QByteArray("\0 x", 3), W},
        {"repeated_member", changed(store, 5, "\"gender\": ", "\"gender\": 5, \"gender\": "), W},
        {"unknown_member_first", changed(store, 0, "\"name\"", "\"nickname\": 1,\n    \"name\""), fails},
        {"unknown_member_middle", changed(store, 5, "\"name\"", "\"nickname\": 1,\n    \"name\""), fails},
        {"unknown_member_last", changed(store, last, "\"name\"", "\"nickname\": 1,\n    \"name\""), fails},
        {"missing_speaker", changed(store, 5, "\"speaker\": \"咨询师\",", ""), fails},
        {"age_as_text", changed(store, last, "\"age\": ", "\"age\": \"x\", \"y\": "), fails},
        {"scores_as_list", changed(store, 0, "\"scale_scores\": {", "\"scale_scores\": [1], \"z\": {"), fails},
        {"broken_literal", changed(store, 5, "null", "nul"), fails},
        {"invalid_utf8", changed(store, last, "睡不着", "睡\xFF着"), fails},
        {"control_character_in_text", changed(store, 5, "睡不着", "睡\x01着"), fails},
        {"nul_inside_text", changed(store, 5, "睡不着", QByteArray("睡\0着", 7)), fails},
        // A message's analysis opens the seventh level (the array counts as the first).
        {"nested_to_the_limit", changed(store, 5, "\"analysis\": null", "\"analysis\": " + deep_array(kStoreMaxDepth - 6)), E},
        {"nested_past_the_limit", changed(store, 5, "\"analysis\": null", "\"analysis\": " + deep_array(kStoreMaxDepth - 5)), fails},
        {"missing_comma_between_profiles", changed(store, 4, "\n  },\n  {", "\n  }\n  {"), fails},
        {"extra_brace_in_a_profile", changed(store, 5, "\n  },\n  {", "\n  }},\n  {"), fails},
        {"truncated_inside_a_profile", store.left(profile_start(store, 5) + 200), fails},
        {"trailing_content", store + " x", fails},
        {"second_document", store + "\n[]", fails},
    };
}

TEST(StoreReaderElements, BothWaysGiveTheSameRecordsOrTheSameFailure) {
    for (const DocumentCase& c : profile_cases()) {
        SCOPED_TRACE(c.name);
        const auto parse = [&](const StoreReadOptions& options) { return parse_client_profiles(c.bytes, options); };
        // The single pass is the reference: its records or its error text are what each reading by
        // elements has to match.
        const auto whole = outcome_of<ClientProfile>(parse, way(StoreReadWay::Whole));
        ASSERT_EQ(whole.records.has_value(), c.taken.has_value()) << whole.error.toStdString();
        if (whole.records) {
            ASSERT_EQ(whole.records->size(), static_cast<size_t>(kProfiles));
        }
        TempHome home;
        // The same bytes also go through a file, so the reader for paths is held to the same
        // results as the one for memory.
        const QString path = home.write(QStringLiteral("clients.json"), c.bytes);
        const auto read = [&](const StoreReadOptions& options) { return read_client_profiles_file(path, options); };
        // One thread, a count that divides the twelve profiles evenly, and one that does not.
        for (const int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            for (const auto& elements : {outcome_of<ClientProfile>(parse, way(StoreReadWay::Elements, threads)),
                                         outcome_of<ClientProfile>(read, way(StoreReadWay::Elements, threads))}) {
                EXPECT_EQ(elements.records, whole.records);
                EXPECT_EQ(elements.error, whole.error);
                // Where the document is refused, the records and the error text are compared but
                // not the way taken.
                if (c.taken) {
                    EXPECT_EQ(elements.taken, *c.taken);
                }
            }
        }
    }
}

TEST(StoreReaderElements, TheFirstFaultInTheDocumentIsTheOneNamed) {
    const QByteArray store = write_client_profiles(generated_profiles(kProfiles, 3, 5));
    // The faults lie in profiles 2 and 11. With several threads the later one may well be found
    // first, yet the error must name the earlier one, so the result cannot depend on timing.
    const QByteArray two_faults = changed(changed(store, 2, "\"name\"", "\"first_fault\": 1, \"name\""), kProfiles - 1,
                                          "\"name\"", "\"second_fault\": 1, \"name\"");
    for (const int threads : {1, 3, 8}) {
        const auto out = outcome_of<ClientProfile>(
            [&](const StoreReadOptions& options) { return parse_client_profiles(two_faults, options); },
            way(StoreReadWay::Elements, threads));
        EXPECT_FALSE(out.records.has_value());
        EXPECT_EQ(out.error, QStringLiteral("来访者档案含未知成员 \"first_fault\"")) << threads << " threads";
    }
}

// Client-mode rounds: the elements are sessions, whose unknown members are read and ignored.
TEST(StoreReaderElements, SessionsBothWays) {
    std::vector<std::shared_ptr<Session>> sessions;
    // Four profiles of four rounds give 16 sessions, so index 15 below is the last. They are
    // copied because the profiles are gone once the loop ends.
    for (const auto& profile : generated_profiles(4, 4, 6)) {
        for (const Session& s : profile->sessions) {
            sessions.push_back(std::make_shared<Session>(s));
        }
    }
    const QByteArray store = write_sessions(sessions);
    // An unknown member is ignored but still has to be valid JSON: {"a": [1]} is read over, while
    // [1,] makes the whole document fail.
    const struct {
        const char* name;
        QByteArray bytes;
        bool reads;
    } cases[] = {
        {"as_written", store, true},
        {"windows_line_ends", crlf(store), true},
        {"unknown_member_read_and_ignored", changed(store, 7, "\"summary\"", "\"mood\": {\"a\": [1]}, \"summary\""), true},
        {"broken_unknown_member", changed(store, 7, "\"summary\"", "\"mood\": [1,], \"summary\""), false},
        {"missing_speaker", changed(store, 9, "\"speaker\": \"来访者\",", ""), false},
        {"round_as_text", changed(store, 15, "\"round\": ", "\"round\": \"x\", \"y\": "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parse = [&](const StoreReadOptions& options) { return parse_sessions(c.bytes, options); };
        const auto whole = outcome_of<Session>(parse, way(StoreReadWay::Whole));
        ASSERT_EQ(whole.records.has_value(), c.reads) << whole.error.toStdString();
        TempHome home;
        const QString path = home.write(QStringLiteral("client_mode_sessions.json"), c.bytes);
        const auto read = [&](const StoreReadOptions& options) { return read_sessions_file(path, options); };
        for (const auto& elements : {outcome_of<Session>(parse, way(StoreReadWay::Elements, 3)),
                                     outcome_of<Session>(read, way(StoreReadWay::Elements, 3))}) {
            EXPECT_EQ(elements.records, whole.records);
            EXPECT_EQ(elements.error, whole.error);
            // Elements was asked for, but a refused document has to leave Whole here, which is
            // also the value an outcome starts with.
            EXPECT_EQ(elements.taken, c.reads ? StoreReadWay::Elements : StoreReadWay::Whole);
        }
    }
}

// A store large enough that loading it reads its elements apart: the rules of the store stay,
// one error line with the whole reading's text and an empty store.
TEST(StoreReaderElements, LargeStoreLoadsByElementsAndFailsAsAWhole) {
    const QByteArray store = write_client_profiles(generated_profiles(40, 6, 20));
    // Below this size the automatic choice would not have to read by elements, and the check on
    // taken would fail for a reason that has nothing to do with the reader.
    ASSERT_GE(static_cast<size_t>(store.size()), kElementsFromBytes);
    TempHome home;
    StoreReadWay taken = StoreReadWay::Whole;
    // The way is not set, so the reader chooses for itself and reports its choice through taken.
    StoreReadOptions automatic;
    automatic.taken = &taken;
    const QString path = home.write(QStringLiteral("clients.json"), store);
    const auto expected = values_of(read_client_profiles_file(path, way(StoreReadWay::Whole)));
    EXPECT_EQ(values_of(read_client_profiles_file(path, automatic)), expected);
    EXPECT_EQ(taken, StoreReadWay::Elements);
    {
        // A good load must write nothing to the log, whichever way was used.
        LogCapture log;
        ClientRepository loaded(path);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(values_of(loaded.get_all()), expected);
    }

    // The fault is in the last of the 40 profiles, so the 39 before it are sound and must still
    // not appear in the store.
    const QByteArray broken = changed(store, 39, "\"speaker\": \"来访者\",", "");
    const QString broken_path = home.write(QStringLiteral("clients.json"), broken);
    QString reason;
    // The expected reason comes from a single pass over the same bytes. It is fetched before the
    // log capture starts, so the capture holds nothing but the repository's own lines.
    try {
        parse_client_profiles(broken, way(StoreReadWay::Whole));
    } catch (const Error& e) {
        reason = e.text();
    }
    ASSERT_FALSE(reason.isEmpty());
    LogCapture log;
    ClientRepository store_of_broken(broken_path);
    EXPECT_EQ(store_of_broken.count(), 0);
    // Comparing with a list of one line also rules out a second error, such as one per thread.
    EXPECT_EQ(log.lines(QtCriticalMsg), QStringList{QStringLiteral("加载来访者数据失败: ") + reason});
}

}  // namespace
