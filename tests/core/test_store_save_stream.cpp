// SPDX-License-Identifier: GPL-3.0-or-later
// The store writer's own text encoder and mapping writer against the generic tree (to_dict +
// dump_pretty), and the save that streams the file in chunks: same bytes, bounded pieces, and
// the old file kept when a write fails part-way.
#include "core/file_io.h"
#include "core/json.h"
#include "core/leftover_saves.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "support/log_capture.h"
#include "support/process_faults.h"
#include "support/temp_home.h"

using namespace tessomir;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// The reference bytes for the comparisons in these tests. The length comes from the std::string,
// not from a search for a terminator.
QByteArray tree_bytes(const Json& document) {
    const std::string bytes = dump_pretty(document);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Takes UTF-16 units one by one, so a text can hold sequences that are no valid UTF-16, such as
// half of a surrogate pair.
QString units(std::initializer_list<char16_t> list) {
    QString text;
    for (char16_t c : list) {
        text += QChar(c);
    }
    return text;
}

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

struct TrickyText {
    // Used as the test's name as well, so it must be unique and hold only letters, digits and
    // underscores. It is a std::string because many names are put together in loops.
    std::string name;
    QString text;
};

void PrintTo(const TrickyText& t, std::ostream* os) {
    *os << t.name;
}

// Texts at every edge of the encoder: each escape, each UTF-8 length and its bounds, lone and
// paired surrogates, and special characters at every place of the eight-unit blocks it
// encodes at once, in ASCII and in Chinese runs, and across the pieces a long text is cut into.
std::vector<TrickyText> tricky_texts() {
    std::vector<TrickyText> cases;
    for (char16_t c = 0; c < 0x20; ++c) {
        // The control character is the third of twelve units, so it falls inside a full block of
        // eight and more plain text follows the block.
        cases.push_back({"control_" + std::to_string(c), QStringLiteral("ab") + QChar(c) + QStringLiteral("cdefghijk")});
    }
    cases.push_back({"quote_backslash_slash", QStringLiteral("\"\\/\"\\\\\"")});
    cases.push_back({"delete", units({'a', 0x7F, 'b', 0x7F})});
    cases.push_back({"line_and_paragraph_separators", units({0x2028, 'x', 0x2029, 0x2028, 0x2028, 0x2028, 0x2028, 0x2028, 0x2028})});
    // UTF-8 grows from one byte to two between 0x7F and 0x80, and from two to three between 0x7FF
    // and 0x800. 0xD7FF and 0xE000 are the neighbours of the surrogate range and must be encoded
    // as ordinary characters.
    cases.push_back({"utf8_length_bounds", units({0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF, 0xFEFF})});
    // The units added after the two symbols are the lowest and the highest possible pair, U+10000
    // and U+10FFFF.
    cases.push_back({"pairs", QStringLiteral("😀𝄞") + units({0xD800, 0xDC00, 0xDBFF, 0xDFFF})});
    cases.push_back({"lone_high_at_end", units({'a', 0xD83D})});
    cases.push_back({"lone_high_before_text", units({0xD83D, 'a', 0x4E2D})});
    cases.push_back({"lone_low", units({0xDE00, 'a'})});
    // Only the second high surrogate has a partner. An encoder that skips two units after the
    // first one would lose the valid pair behind it.
    cases.push_back({"high_high_low", units({0xD83D, 0xD83D, 0xDE00})});
    cases.push_back({"low_high", units({0xDE00, 0xD83D})});
    // Joined end to end, the 0xD800 of one copy meets the 0xDC00 of the next and forms a pair. The
    // 24 units thus give eleven pairs, with one lone surrogate at each end.
    cases.push_back({"only_lone_surrogates", repeated(units({0xDC00, 0xD800}), 12)});
    cases.push_back({"empty", QString()});
    const QString ascii16 = QStringLiteral("abcdefghijklmnop");
    const QString chinese16 = QStringLiteral("最近工作压力很大晚上总是睡不着，");
    const struct {
        const char* name;
        QString text;
    } specials[] = {{"quote", QStringLiteral("\"")},   {"backslash", QStringLiteral("\\")},
                    {"newline", QStringLiteral("\n")}, {"nul", QString(QChar(0))},
                    {"delete", QString(QChar(0x7F))},  {"e_acute", QStringLiteral("é")},
                    {"pair", QStringLiteral("😀")},    {"lone_high", QString(QChar(0xD800))},
                    {"lone_low", QString(QChar(0xDC00))}, {"ascii", QStringLiteral("a")},
                    {"chinese", QStringLiteral("中")}};
    for (const auto& s : specials) {
        // Sixteen positions cover two blocks of eight. At position 7 a single unit is the last of
        // the first block, and a surrogate pair has its halves in units 7 and 8, on both sides of
        // the block boundary. The full run added behind keeps later blocks filled.
        for (int at = 0; at < 16; ++at) {
            cases.push_back({std::string("ascii_run_") + s.name + "_at_" + std::to_string(at),
                             ascii16.left(at) + s.text + ascii16.mid(at) + ascii16});
            cases.push_back({std::string("chinese_run_") + s.name + "_at_" + std::to_string(at),
                             chinese16.left(at) + s.text + chinese16.mid(at) + chinese16});
        }
    }
    // Long texts go in pieces of 16384 units: a pair across a piece's end, runs far longer.
    for (int before : {16381, 16382, 16383, 16384, 16385}) {
        // With 16383 letters before it, the first pair has its high half as the last unit of one
        // piece and its low half as the first of the next. The counts around it put the boundary
        // before, between and after the pairs.
        cases.push_back({"pair_after_" + std::to_string(before), QString(before, QLatin1Char('a')) + QStringLiteral("😀😀b")});
        // At 16383 the lone surrogate ends a piece, so only the first unit of the next piece shows
        // that it has no partner. The second one ends the whole text, where no unit follows at
        // all.
        cases.push_back({"lone_high_after_" + std::to_string(before),
                         QString(before, QLatin1Char('a')) + units({0xD800, 'b', 0xD800})});
    }
    // This is 18 units taken 20000 times, 360000 units in all, so it needs more than twenty
    // pieces.
    cases.push_back({"long_ascii", repeated(QStringLiteral("plain ascii text, "), 20000)});
    cases.push_back({"long_chinese", repeated(QStringLiteral("来访者讨论了工作压力与睡眠问题。"), 20000)});
    cases.push_back({"long_mixed", repeated(QStringLiteral("咨询师：\"嗯\"\n😀 ok\t"), 30000)});
    return cases;
}

class StoreWriterText : public ::testing::TestWithParam<TrickyText> {};

// Each text as a round's every text member and as a text inside its open mappings.
TEST_P(StoreWriterText, MatchesTheGenericTree) {
    const QString& text = GetParam().text;
    // A mapping holds UTF-8, and toStdString has already replaced lone surrogates by the time the
    // text gets there. Surrogates therefore reach the writer's own encoder only through the
    // QString members.
    const std::string utf8 = text.toStdString();
    // The text serves as a value, as a key and as an array element, because keys need the same
    // escaping as values.
    Json analysis = Json{{"technique", utf8}, {utf8, Json::array({utf8, 1})}};
    std::vector<SessionMessage> messages;
    messages.emplace_back(text, text, analysis, text);
    // Doubling the text also joins its end to its beginning, which can make new sequences:
    // low_high becomes 0xDE00 0xD83D 0xDE00 0xD83D, with a valid pair in the middle.
    messages.emplace_back(QStringLiteral("咨询师"), text + text, nullptr, QStringLiteral("2026-03-01T10:00:00"));
    auto session = std::make_shared<Session>(3, text, std::move(messages), text, Json{{"note", utf8}});
    const QByteArray expected = tree_bytes(Json::array({session->to_dict()}));
    EXPECT_EQ(write_sessions({session}), expected);
    QByteArray streamed;
    // The overload with a sink has to deliver the same bytes in order, however it cuts them, so
    // they are simply joined and compared with the same reference.
    write_sessions({session}, [&](const char* data, size_t size) { streamed.append(data, static_cast<qsizetype>(size)); });
    EXPECT_EQ(streamed, expected);
}

INSTANTIATE_TEST_SUITE_P(Edges, StoreWriterText, ::testing::ValuesIn(tricky_texts()),
                         [](const auto& info) { return info.param.name; });

// Random texts over an alphabet of awkward units, so every mix of them meets every place of
// an eight-unit block; the seed is fixed, a failure names the text's number.
TEST(StoreWriter, RandomMixedTextsMatchTheGenericTree) {
    // High and low surrogates are both in the list, so chance neighbours give valid pairs as well
    // as lone halves.
    const char16_t alphabet[] = {'a', 'Z', ' ', '"', '\\', '\n', 0x01, 0x1F, 0x7F, 0xE9, 0x7FF, 0x800,
                                 0x4E2D, 0x3002, 0x2028, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0xE000, 0xFFFF};
    // The standard fixes the output of mt19937 for a given seed, and plain remainders are used
    // instead of a distribution, whose results may differ between libraries. A numbered text is
    // therefore the same on each run.
    std::mt19937 random(20260301);
    for (int n = 0; n < 3000; ++n) {
        QString text;
        // Lengths run from 0 to 47, from the empty text to five full blocks with seven units left
        // over.
        const int length = static_cast<int>(random() % 48);
        // Mostly one kind of unit with a few others, as real texts are.
        const char16_t base = alphabet[random() % std::size(alphabet)];
        for (int i = 0; i < length; ++i) {
            // Three units in four are the base. The fourth is drawn from the whole alphabet, so it
            // may turn out to be the base again.
            text += QChar(random() % 4 ? base : alphabet[random() % std::size(alphabet)]);
        }
        std::vector<SessionMessage> messages;
        messages.emplace_back(QStringLiteral("咨询师"), text, nullptr, QStringLiteral("t"));
        auto s = std::make_shared<Session>(n, QStringLiteral("t"), std::move(messages), text, Json::object());
        const QByteArray expected = tree_bytes(Json::array({s->to_dict()}));
        ASSERT_EQ(write_sessions({s}), expected) << "text " << n;
    }
}

// Open mappings are written by the store writer itself: every kind of value, member order as
// stored, empty forms, nesting, numbers as nlohmann prints them.
TEST(StoreWriter, OpenMappingsMatchTheGenericTree) {
    // Each turn wraps the former value in a new object and adds a short list beside it, so the
    // result has 60 objects around an empty one. This tests the indentation at growing depth and
    // the return to each outer level.
    Json deep = Json::object();
    for (int i = 0; i < 60; ++i) {
        deep = Json{{"level", deep}, {"list", Json::array({i, Json::array()})}};
    }
    // The list is not limited to objects: null, an array, a text and numbers stand there too,
    // since these members are plain Json and can hold any of them.
    const Json mappings[] = {
        Json::object(),
        nullptr,
        Json{{"z", 1}, {"a", 2}, {"m", 3}},
        Json{{"floats", Json::array({0.1, -0.0, 1e100, 1.5e-7, 3.0, 123456789.125, -2.5})},
             {"integers", Json::array({0, -1, INT64_MIN, INT64_MAX, 18446744073709551615ull})},
             {"literals", Json::array({true, false, nullptr})}},
        Json{{"", ""}, {"键\n\"名\"", "值\t\\"}, {"\x01\x1f\x7f", "\u2028\u2029😀"}},
        Json{{"empty_array", Json::array()}, {"empty_object", Json::object()},
             {"nested", Json::array({Json::array({Json::object({{"x", Json::array({Json::array()})}})})})}},
        deep,
        Json::array({1, "two", Json::object()}),
        "a bare text",
        42,
        2.75,
    };
    std::vector<std::shared_ptr<Session>> sessions;
    Json tree = Json::array();
    // Counts on across both loops, so each of the 121 combinations of analysis and state has its
    // own round number, which helps to find a difference in the output.
    int round = 1;
    for (const auto& analysis : mappings) {
        for (const auto& state : mappings) {
            std::vector<SessionMessage> messages;
            messages.emplace_back(QStringLiteral("咨询师"), QStringLiteral("嗯"), analysis, QStringLiteral("t"));
            auto s = std::make_shared<Session>(round++, QStringLiteral("t"), std::move(messages), QString(), state);
            // The tree entry has to be made before the next line, which moves the pointer away and
            // leaves s null.
            tree.push_back(s->to_dict());
            sessions.push_back(std::move(s));
        }
    }
    EXPECT_EQ(write_sessions(sessions), tree_bytes(tree));

    std::vector<std::shared_ptr<ClientProfile>> profiles;
    Json profile_tree = Json::array();
    for (const auto& scores : mappings) {
        auto p = std::make_shared<ClientProfile>();
        // Assigned directly to the member, so values that are not objects reach both writers and
        // must be treated alike by them.
        p->scale_scores = scores;
        profile_tree.push_back(p->to_dict());
        profiles.push_back(std::move(p));
    }
    EXPECT_EQ(write_client_profiles(profiles), tree_bytes(profile_tree));
}

// A mapping text that is not UTF-8 fails the writer as it fails the generic tree.
TEST(StoreWriter, MalformedUtf8InAMappingFailsLikeTheGenericTree) {
    // The texts cover different ways to break UTF-8: an impossible byte, a sequence cut short, an
    // overlong form, an encoded surrogate, a value beyond Unicode and a continuation byte without
    // a start.
    const std::string bad[] = {"\xff", "a\xe6\x9e", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\x80"};
    for (const auto& text : bad) {
        // Each text is tried once as a value and once as a key, since either can be the place
        // where the writer meets it.
        for (const Json& analysis : {Json{{"t", text}}, Json{{text, 1}}}) {
            std::vector<SessionMessage> messages;
            messages.emplace_back(QStringLiteral("咨询师"), QStringLiteral("嗯"), analysis, QStringLiteral("t"));
            auto s = std::make_shared<Session>(1, QStringLiteral("t"), std::move(messages), QString(), Json::object());
            std::string tree_error;
            try {
                dump_pretty(Json::array({s->to_dict()}));
            } catch (const std::exception& e) {
                tree_error = e.what();
            }
            // Without this check, two writers that both accept the text would compare two empty
            // messages and pass.
            ASSERT_FALSE(tree_error.empty());
            std::string writer_error;
            try {
                write_sessions({s});
            } catch (const std::exception& e) {
                writer_error = e.what();
            }
            // The whole message is compared, not just the fact of a failure, so details such as a
            // position named in it have to match as well.
            EXPECT_EQ(writer_error, tree_error);
        }
    }
}

// Profiles that together fill several chunks, one text alone longer than a chunk.
std::vector<std::shared_ptr<ClientProfile>> large_profiles() {
    std::vector<std::shared_ptr<ClientProfile>> profiles;
    for (int p = 0; p < 6; ++p) {
        auto profile = std::make_shared<ClientProfile>();
        profile->name = QStringLiteral("来访者%1").arg(p);
        // One copy has nine UTF-16 units, so the text of profile 2 has 1.8 million, while the
        // other profiles have 180. The quotes and line breaks in it put escapes at many places
        // along the chunks.
        profile->emotion_state = repeated(QStringLiteral("疲惫😀\"焦虑\"\n"), p == 2 ? 200000 : 20);
        for (int r = 1; r <= 10; ++r) {
            std::vector<SessionMessage> messages;
            for (int m = 0; m < 30; ++m) {
                messages.emplace_back(m % 2 ? QStringLiteral("来访者") : QStringLiteral("咨询师"),
                                      repeated(QStringLiteral("最近工作压力很大，晚上总是睡不着。"), 40) + QString::number(m),
                                      m % 3 ? Json(nullptr) : Json{{"technique", "共情"}, {"score", m}},
                                      QStringLiteral("2026-03-01T10:00:00.123456"));
            }
            profile->add_session(Session(r, QStringLiteral("2026-03-01T11:00:00.000000"), std::move(messages),
                                         QStringLiteral("摘要"), Json{{"belief_intensity", 7}}));
        }
        profiles.push_back(profile);
    }
    return profiles;
}

TEST(StoreSave, StreamedInBoundedChunksWithTheBytesOfTheGenericTree) {
    const auto profiles = large_profiles();
    Json tree = Json::array();
    for (const auto& p : profiles) {
        tree.push_back(p->to_dict());
    }
    const QByteArray expected = tree_bytes(tree);
    // A precondition of the test: with less data, the checks on the number and size of the pieces
    // would say little.
    ASSERT_GT(expected.size(), qsizetype(3 * kStoreChunkBytes));

    QByteArray streamed;
    int pieces = 0;
    size_t largest = 0;
    write_client_profiles(profiles, [&](const char* data, size_t size) {
        ++pieces;
        // The largest piece is recorded because it shows how much output the writer gathers before
        // handing it on; the total alone would also fit a single large buffer.
        largest = std::max(largest, size);
        streamed.append(data, static_cast<qsizetype>(size));
    });
    EXPECT_EQ(streamed, expected);
    EXPECT_GT(pieces, 3);
    EXPECT_LE(largest, kStoreChunkBytes) << "a save holds no more than one chunk";

    TempHome home;
    const QString path = home.file(QStringLiteral("clients.json"));
    write_client_profiles_file(path, profiles);
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), expected);
    ClientRepository reread(path);
    // Checked before saving again, since a failed load would leave the store empty and the save
    // would then write that over the file.
    EXPECT_EQ(reread.count(), static_cast<int>(profiles.size()));
    reread.save();
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), expected);
}

// A limit on the file size makes one write come up short: in the first chunk, after some
// chunks reached the temporary file, or in the very last piece.
TEST(StoreSave, WriteFailingPartWayKeepsTheOldFileAndLeavesNoTemporaryFile) {
    const auto big = large_profiles()[2];
    const qint64 new_size = write_client_profiles({std::make_shared<ClientProfile>(), big}).size();
    ASSERT_GT(new_size, 3 * qint64(kStoreChunkBytes));
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    for (const qint64 limit : {qint64(12345), qint64(2 * kStoreChunkBytes) + 12345, new_size - 1}) {
        TempHome home;
        const QString path = home.file(QStringLiteral("clients.json"));
        ClientRepository store(path);
        store.add(std::make_shared<ClientProfile>());
        const QByteArray before = home.read(QStringLiteral("clients.json"));
        LogCapture log;
        QString reason;
        {
            tessomir::test::FileSizeLimit file_size_limit(limit);
            ASSERT_TRUE(file_size_limit.active());
            try {
                store.add(big);
            } catch (const Error& e) {
                reason = QString::fromUtf8(e.what());
            }
        }
        ASSERT_FALSE(reason.isEmpty()) << "the save must fail at " << limit;
        EXPECT_TRUE(reason.contains(QStringLiteral("写入不完整（%1/").arg(limit))) << reason.toStdString() << " at " << limit;
        const QStringList errors = log.lines(QtCriticalMsg);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], QStringLiteral("保存来访者数据失败: ") + reason);
        EXPECT_EQ(store.count(), 2) << "the change stays in memory";
        EXPECT_EQ(home.read(QStringLiteral("clients.json")), before) << limit;
        EXPECT_EQ(QDir(home.data_dir()).entryList(QDir::Files), QStringList{QStringLiteral("clients.json")}) << limit;
    }
}

// An exception from the bytes' maker after chunks were written: the temporary file goes, the
// old file stays, the exception comes through as it was.
TEST(StoreSave, MakerFailingMidWayKeepsTheOldFile) {
    TempHome home;
    const QString path = home.write(QStringLiteral("f.json"), "old");
    // Declared outside the lambda so that the count outlives the exception. It proves that three
    // whole chunks were handed over before the throw.
    size_t chunks = 0;
    EXPECT_THROW(write_file_atomic_streamed(path,
                                            [&](const ByteSink& sink) {
                                                const std::string piece(kStoreChunkBytes, 'x');
                                                for (; chunks < 3; ++chunks) {
                                                    sink(piece.data(), piece.size());
                                                }
                                                // This type is not Error, so the check below also
                                                // fails if the save wraps the exception or replaces
                                                // it with its own.
                                                throw std::logic_error("stop");
                                            }),
                 std::logic_error);
    EXPECT_EQ(chunks, 3u);
    EXPECT_EQ(home.read(QStringLiteral("f.json")), QByteArray("old"));
    EXPECT_EQ(QDir(home.data_dir()).entryList(QDir::Files), QStringList{QStringLiteral("f.json")});

    write_file_atomic_streamed(path, [](const ByteSink& sink) {
        sink("new ", 4);
        // An empty piece between two others must add nothing and must not be taken for the end of
        // the data.
        sink("", 0);
        sink("content", 7);
    });
    EXPECT_EQ(home.read(QStringLiteral("f.json")), QByteArray("new content"));
    EXPECT_THROW(write_file_atomic_streamed(home.file(QStringLiteral("missing/dir/f.json")), [](const ByteSink&) {}),
                 Error);
}

// With no room for a thread's stack, the streamed rewrite writes its pieces as they come and
// still succeeds (in a child process, whose address space is capped just above its size).
TEST(StoreSave, StreamedRewriteSucceedsWhenNoThreadCanBeStarted) {
    TempHome home;
    const QString path = home.write(QStringLiteral("f.json"), "old");
    const std::string piece(256 * 1024, 'x');
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    tessomir::test::ForkedChild child([&] {
        tessomir::test::cap_address_space(2048);
        try {
            std::thread probe([] {});
            probe.join();
            return 2;   // a thread could still be started: nothing to show here
        } catch (const std::system_error&) {
        }
        try {
            write_file_atomic_streamed(path, [&](const ByteSink& sink) {
                for (int i = 0; i < 4; ++i) {
                    sink(piece.data(), piece.size());
                }
            });
        } catch (...) {
            return 1;
        }
        return 0;
    });
    const std::optional<int> status = child.wait();
    ASSERT_TRUE(status.has_value());
    if (*status == 2) {
        GTEST_SKIP() << "the capped address space still held a thread's stack";
    }
    EXPECT_EQ(*status, 0) << "the save failed without a thread";
    EXPECT_EQ(home.read(QStringLiteral("f.json")), QByteArray::fromStdString(piece + piece + piece + piece));
}

// A store whose mapping cannot be written fails its save with the generic writer's reason
// and keeps the file it had, though the first chunks were already written.
TEST(StoreSave, UnwritableMappingLateInALargeStoreKeepsTheOldFile) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), "[]");
    ClientRepository store(path);
    auto profiles = large_profiles();
    // The bad byte stands in the last session of the last profile, so the writer has produced
    // nearly the whole store by the time it meets it.
    profiles.back()->sessions.back().state_after = Json{{"note", "\xff"}};
    LogCapture log;
    bool threw = false;
    try {
        for (const auto& p : profiles) {
            // Each add saves the whole store, so the first five leave good files of growing size
            // and only the sixth throws.
            store.add(p);
        }
    } catch (const Error&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    // Exactly one message, so the five saves before it logged no error.
    EXPECT_EQ(log.lines(QtCriticalMsg).size(), 1);
    const QByteArray kept = home.read(QStringLiteral("clients.json"));
    // The profile that cannot be written is dropped first, since dumping it would throw here too.
    // What remains is the content of the fifth save.
    profiles.pop_back();
    Json tree = Json::array();
    for (const auto& p : profiles) {
        tree.push_back(p->to_dict());
    }
    EXPECT_EQ(kept, tree_bytes(tree)) << "the last good save stays";
    // An empty result means the cleanup found nothing to remove, so the failed save had already
    // taken its temporary file away.
    EXPECT_TRUE(remove_leftover_saves(home.data_dir()).isEmpty());
}

}  // namespace
