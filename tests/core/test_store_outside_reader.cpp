// SPDX-License-Identifier: GPL-3.0-or-later
// The store files against a reader we did not write: Python's json. What the stores write,
// Python parses to the records' values and dumps again to the same bytes; what Python writes,
// in any of its styles, the stores read to the values Python reads.
#include "core/json.h"
#include "core/store_writer.h"
#include "core/stores.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/log_capture.h"
#include "support/platform_traits.h"
#include "support/run_program.h"
#include "support/temp_home.h"

using namespace tessomir;
using tessomir::test::LogCapture;
using tessomir::test::run_program;
using tessomir::test::TempHome;

namespace {

// Objects are read as their members in order, so a comparison sees the order too.
const char* const kPython = R"PY(
import json, sys

def ordered(text):
    return json.loads(text, object_pairs_hook=lambda members: ("{}", tuple(members)))

def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8")

def fail(text):
    sys.stdout.write(text)
    sys.exit(1)

# The stores' files: the same bytes again from json.dumps, and the values of the records.
def written(store, values):
    text = read(store)
    again = json.dumps(json.loads(text), ensure_ascii=False, indent=2)
    if again != text:
        at = next((i for i, (a, b) in enumerate(zip(again, text)) if a != b), min(len(again), len(text)))
        fail("json.dumps differs at %d: %r, the store has %r" % (at, again[max(0, at - 20):at + 20], text[max(0, at - 20):at + 20]))
    if ordered(text) != ordered(read(values)):
        fail("the values differ")

TEXTS = ["来访者说：“我不知道该怎么办”", "😀👍🏽 表情 🀄", "控制\x00\x01\x1f\x7f字符\t\n\r\b\f", "",
         "引号\"反斜杠\\斜杠/", "\u2028\u2029\ufeff\uffff", "é ß ü ñ", "\ufeff开头", "长" * 3000 + "x" * 5000]
NUMBERS = [0, -1, 2**31, 2**63 - 1, -2**63, 2**64 - 1, 1e308, 5e-324, 0.1, -0.0, 123456789.125, 1e21]

def text(i):
    return TEXTS[i % len(TEXTS)]

# Every third record drops one of its optional members, in turn; absent members read as
# defaults, which are not compared.
def dropping(record, i, optional=None):
    optional = optional or list(record)
    if i % 3 == 2:
        del record[optional[i % len(optional)]]
    return record

def message(i):
    analyses = [None, {"technique": text(i), "n": NUMBERS, "o": {}, "a": []}, "", NUMBERS[i % len(NUMBERS)]]
    return dropping({"speaker": text(i), "content": text(i + 1), "analysis": analyses[i % 4],
                     "timestamp": "2026-03-01T10:00:%02d" % (i % 60)}, i, ["analysis", "timestamp"])

def session(i):
    state = {"belief_intensity": 1 + i % 10, "big": NUMBERS[i % len(NUMBERS)], "text": text(i),
             "nested": {"a": [1, [2, {"b": None}]]}}
    return dropping({"round": i + 1, "timestamp": "2026-03-01T11:00:%02d" % (i % 60),
                     "messages": [message(3 * i + k) for k in range(i % 5)], "summary": text(i + 2),
                     "state_after": state}, i)

def profile(i):
    return dropping({"name": text(i), "age": 1 + (i * 37) % 120, "gender": text(i + 3),
                     "personality_traits": text(i + 4), "emotion_state": text(i + 5),
                     "speaking_style": text(i + 6), "common_actions": text(i + 7),
                     "scale_scores": {"PHQ-9": i, "GAD-7": 2.5, "大数": NUMBERS[i % len(NUMBERS)], "": text(i)},
                     "sessions": [session(i + k) for k in range(i % 4)],
                     "belief_intensity": 1 + i % 10, "defense_level": 10 - i % 10,
                     "insight_count": [0, 2147483647, -2147483648][i % 3]}, i)

STYLES = {
    "pretty": dict(indent=2, ensure_ascii=False),
    "ascii": dict(),
    "compact": dict(separators=(",", ":"), ensure_ascii=False),
    "sorted": dict(indent=4, sort_keys=True),
    "tabs": dict(indent="\t", ensure_ascii=True),
}

def write(path, kind, style):
    records = [profile(i) if kind == "profiles" else session(i) for i in range(12)]
    newline = "\r\n" if style == "crlf" else ""
    with open(path, "w", encoding="utf-8", newline=newline) as f:
        f.write(json.dumps(records, **STYLES.get(style, dict(indent=2, ensure_ascii=False))))

# Every member Python reads from its file, the stores read alike.
def covers(mine, theirs, where):
    if not (isinstance(mine, tuple) and isinstance(theirs, tuple)):
        fail("%s: not a record" % where)
    members = dict(theirs[1])
    for key, value in mine[1]:
        if key not in members:
            fail("%s.%s: missing" % (where, key))
        if key in ("sessions", "messages"):
            if len(value) != len(members[key]):
                fail("%s.%s: %d records, the stores read %d" % (where, key, len(value), len(members[key])))
            for n, (a, b) in enumerate(zip(value, members[key])):
                covers(a, b, "%s.%s[%d]" % (where, key, n))
        elif value != members[key]:
            fail("%s.%s: %r, the stores read %r" % (where, key, value, members[key]))

def read_alike(store, values):
    mine, theirs = ordered(read(store)), ordered(read(values))
    if len(mine) != len(theirs):
        fail("%d records, the stores read %d" % (len(mine), len(theirs)))
    for n, (a, b) in enumerate(zip(mine, theirs)):
        covers(a, b, "[%d]" % n)

if sys.argv[1] == "written":
    written(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3], sys.argv[4])
else:
    read_alike(sys.argv[2], sys.argv[3])
)PY";

QString python() {
    return QStringLiteral("python3");
}

// Runs the script; a failure names what Python saw.
void run_python(const QStringList& args) {
    // With -c Python sets sys.argv[0] to "-c", so the first of args arrives as sys.argv[1] and
    // picks the mode: written, write, or for any other word the comparison in read_alike.
    const auto result = run_program(python(), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPython)} + args);
    // The script's fail() puts its reason on stdout and exits with 1, while an uncaught Python
    // exception leaves its traceback on stderr, so both streams are shown. This is an EXPECT, so
    // the caller carries on after a failure.
    EXPECT_EQ(result.exit_code, 0) << result.out.toStdString() << result.err.toStdString();
}

// Writes the records' to_dict() values as the reference that Python holds a store file against.
// They go through Json's own dump and not through the store writer, so a fault in the writer
// cannot appear on both sides. Each call uses the same file name, so within one home Python has to
// read the values before the next call.
template <typename Record>
QString write_values(const TempHome& home, const std::vector<std::shared_ptr<Record>>& records) {
    // Must start as an array: a default Json is null, and for no records the file would then hold
    // null where the store has [].
    Json values = Json::array();
    for (const auto& record : records) {
        values.push_back(record->to_dict());
    }
    // The dump is compact while Python expects the store file indented by two; that is no
    // difference here, since these values are compared after parsing, by value and member order.
    const std::string bytes = values.dump();
    return home.write(QStringLiteral("values.json"), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Texts with every escape and every UTF-8 length, lone surrogates included.
QString awkward_text(int seed) {
    // The literal covers UTF-8 lengths one to four: ASCII, é and ß, the Chinese text, and the
    // emoji, which is a surrogate pair in the QString.
    QString text = QStringLiteral("来访者说：\"我\\不\"/知道 é ß 😀 ");
    // JSON forbids U+0000 to U+001F unescaped in a string, so each of them forces an escape. NUL
    // is among them, so code that takes the text as a C string would cut it here.
    for (char16_t c = 0; c < 0x20; ++c) {
        text += QChar(c);
    }
    text += QChar(0x7f);
    text += QChar(0xD800);   // lone high surrogate
    // Keeps the two surrogates apart. Side by side, 0xD800 and 0xDC00 would form the valid pair
    // for U+10000 and neither would be lone.
    text += QStringLiteral("x");
    text += QChar(0xDC00);   // lone low surrogate
    text += QChar(0xFFFF);
    text += QChar(0xFEFF);
    text += QString::number(seed);
    return text;
}

// Builds four profiles where profile p has p sessions and session r has 2 * r messages. That gives
// 0 + 1 + 2 + 3 = 6 sessions, and the last profile's hold 0, 2 and 4 messages, so empty and filled
// lists both occur.
std::vector<std::shared_ptr<ClientProfile>> generated_profiles() {
    std::vector<std::shared_ptr<ClientProfile>> profiles;
    // An analysis may be any JSON value, not only an object. The numbers sit at the edges of their
    // types: the sign of -0.0, the smallest double above zero, and the lowest signed and highest
    // unsigned 64-bit integers. The text under "raw" looks like JSON but has to stay a string.
    const Json analyses[] = {
        nullptr,
        "",
        Json{{"technique", "共情\n反映"}, {"goal", ""}, {"raw", "{\"a\": 1}"}},
        Json{{"n", Json::array({1.5, -0.0, 1e100, 5e-324, 3, -7, INT64_MIN, 18446744073709551615ull, true, nullptr})},
             {"o", Json::object()}, {"a", Json::array()}},
        Json::array({Json::object({{"x", Json::array({Json::array()})}})}),
        42,
    };
    for (int p = 0; p < 4; ++p) {
        auto profile = std::make_shared<ClientProfile>();
        profile->name = awkward_text(p);
        profile->emotion_state = QChar(0xFEFF) + awkward_text(p);   // a leading U+FEFF is text too
        // Profiles 0 and 1 take the two ends of int; 2 and 3 get the plain ages 22 and 23.
        profile->age = p == 0 ? INT_MAX : (p == 1 ? INT_MIN : 20 + p);
        profile->gender = p % 2 ? QStringLiteral("男性") : QString();
        // Nothing but whitespace, so trimming on the way to the file would show as a changed
        // value.
        profile->common_actions = QStringLiteral("\t\r\n");
        profile->insight_count = -p;
        // Profiles 0 and 3 keep the scores a new ClientProfile starts with.
        if (p == 1) {
            profile->scale_scores = Json{{"PHQ-9", 14}, {"GAD-7", 2.25}, {"PCL-5", -1}, {"甲", "乙"}};
        } else if (p == 2) {
            profile->scale_scores = nullptr;   // assigned later: written as {}
        }
        for (int r = 0; r < p; ++r) {
            std::vector<SessionMessage> messages;
            for (int m = 0; m < 2 * r; ++m) {
                // The analysis shifts with the round as well as the message: in round index 2,
                // messages 0 to 3 take entries 2 to 5.
                messages.emplace_back(m % 2 ? QStringLiteral("来访者") : QStringLiteral("咨询师"), awkward_text(m),
                                      analyses[(m + r) % std::size(analyses)],
                                      QStringLiteral("2026-03-01T10:00:0%1").arg(m % 10));
            }
            // Round index 0 has an empty object; index 1 has insight_gained false and index 2
            // true.
            Json state = r == 0 ? Json::object()
                                : Json{{"belief_intensity", 7}, {"defense_level", 6}, {"insight_gained", r % 2 == 0}};
            Session session(r + 1, QStringLiteral("2026-03-01T11:00:00.000000"), std::move(messages),
                            awkward_text(r), state);
            // Only the last profile gets as far as r == 2, so exactly one session has the null
            // state. It is set before the session is moved into the profile.
            if (r == 2) {
                session.state_after = nullptr;   // assigned later: written as null
            }
            profile->add_session(std::move(session));
        }
        profiles.push_back(profile);
    }
    return profiles;
}

TEST(StoreFilesInPython, WhatTheStoresWritePythonReadsAsTheRecordsAndDumpsAlike) {
    if (!tessomir::test::host_readers_run()) GTEST_SKIP() << tessomir::test::kNoHostReaders;
    TempHome home;
    const auto profiles = generated_profiles();
    // The sessions live inside the profiles, but the round store is written from shared pointers,
    // so each one is copied into its own.
    std::vector<std::shared_ptr<Session>> sessions;
    for (const auto& p : profiles) {
        for (const auto& s : p->sessions) {
            sessions.push_back(std::make_shared<Session>(s));
        }
    }
    // Stops the test if no session was generated; the round store would otherwise be compared as
    // an empty list and prove nothing.
    ASSERT_FALSE(sessions.empty());
    const QString clients = home.file(QStringLiteral("clients.json"));
    write_client_profiles_file(clients, profiles);
    // The script checks the file twice: json.dumps with an indent of two must give back the same
    // text, and the members, in order, must equal the to_dict() values.
    run_python({QStringLiteral("written"), clients, write_values(home, profiles)});

    const QString rounds = home.file(QStringLiteral("client_mode_sessions.json"));
    write_sessions_file(rounds, sessions);
    run_python({QStringLiteral("written"), rounds, write_values(home, sessions)});

    const QString empty = home.file(QStringLiteral("empty.json"));
    write_client_profiles_file(empty, {});
    // For an empty list json.dumps gives just [], so the store may not add even a final newline.
    // The record type of the empty vector does not matter, as its values are [] too.
    run_python({QStringLiteral("written"), empty, write_values(home, std::vector<std::shared_ptr<Session>>{})});
}

// The parameter is the style name handed to the Python script.
class PythonWrittenStore : public ::testing::TestWithParam<const char*> {};

// Python writes the store in its style; the store loads it without an error line, and Python
// finds what it wrote in the records.
template <typename Store>
void read_as_python_wrote(const QString& name, const QString& kind, const char* style) {
    TempHome home;
    const QString path = home.file(name);
    run_python({QStringLiteral("write"), path, kind, QString::fromUtf8(style)});
    // Has to exist before the store, which loads in its constructor and logs a failed load there.
    LogCapture log;
    Store store(path);
    EXPECT_TRUE(log.lines(QtCriticalMsg).isEmpty()) << log.lines(QtCriticalMsg).join(u'\n').toStdString();
    // The script writes range(12). Records 2, 5, 8 and 11 each lack one member, and they must
    // still load.
    ASSERT_EQ(store.count(), 12);
    // The comparison runs one way: each member Python finds in its own file must be in the records
    // with an equal value, while members the records add for a dropped one are passed over.
    run_python({QStringLiteral("read"), path, write_values(home, store.get_all())});
}

// The kind has to fit the store: the script writes profiles for exactly this word and sessions for
// any other.
TEST_P(PythonWrittenStore, ClientsReadAsPythonReadsThem) {
    if (!tessomir::test::host_readers_run()) GTEST_SKIP() << tessomir::test::kNoHostReaders;
    read_as_python_wrote<ClientRepository>(QStringLiteral("clients.json"), QStringLiteral("profiles"), GetParam());
}

TEST_P(PythonWrittenStore, RoundsReadAsPythonReadsThem) {
    if (!tessomir::test::host_readers_run()) GTEST_SKIP() << tessomir::test::kNoHostReaders;
    read_as_python_wrote<ClientModeSessionStore>(QStringLiteral("client_mode_sessions.json"),
                                                 QStringLiteral("sessions"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Styles, PythonWrittenStore,
                         ::testing::Values("pretty", "ascii", "compact", "sorted", "tabs", "crlf"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
