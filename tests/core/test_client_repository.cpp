// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/json.h"
#include "core/stores.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/process_faults.h"
#include "support/temp_home.h"

using tessomir::ClientProfile;
using tessomir::ClientRepository;
using tessomir::Error;
using tessomir::Json;
using tessomir::Session;
using tessomir::SessionMessage;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Written by hand in the exact file format: Chinese text, nested rounds, a null analysis,
// an empty-text analysis, a timestamp without fraction and scale scores out of alphabetical
// order.
const char kFixture[] = R"([
  {
    "name": "林晓",
    "age": 28,
    "gender": "女性",
    "personality_traits": "敏感、追求完美",
    "emotion_state": "失眠，担心绩效考核",
    "speaking_style": "说话很快，常常自我否定",
    "common_actions": "攥紧衣角",
    "scale_scores": {
      "PHQ-9": 14,
      "GAD-7": 11,
      "PCL-5": 20
    },
    "sessions": [
      {
        "round": 1,
        "timestamp": "2026-03-01T10:15:30.123456",
        "messages": [
          {
            "speaker": "咨询师",
            "content": "你好，今天想聊些什么？",
            "analysis": null,
            "timestamp": "2026-03-01T10:00:01.000001"
          },
          {
            "speaker": "来访者",
            "content": "我最近总是睡不着。\n脑子停不下来。",
            "analysis": "",
            "timestamp": "2026-03-01T10:00:40"
          }
        ],
        "summary": "来访者讲述了失眠与\"完美主义\"。",
        "state_after": {
          "belief_intensity": 7,
          "defense_level": 6,
          "insight_gained": true
        }
      },
      {
        "round": 2,
        "timestamp": "2026-03-08T10:20:00.000000",
        "messages": [],
        "summary": "",
        "state_after": {}
      }
    ],
    "belief_intensity": 7,
    "defense_level": 6,
    "insight_count": 1
  },
  {
    "name": "王强",
    "age": 41,
    "gender": "男性",
    "personality_traits": "外向",
    "emotion_state": "易怒",
    "speaking_style": "直接",
    "common_actions": "抖腿",
    "scale_scores": {},
    "sessions": [],
    "belief_intensity": 8,
    "defense_level": 7,
    "insight_count": 0
  }
])";

// Lists the set-aside copies by bare file name, sorted, so a result can go straight to
// `home.read`. The pattern fixes only the prefix, so a copy whose name carries some other ending
// after it is still counted.
QStringList unreadable_copies(const TempHome& home) {
    return QDir(home.data_dir())
        .entryList({QStringLiteral("clients.json.unreadable-*")}, QDir::Files, QDir::Name);
}

TEST(ClientRepository, HandWrittenFileLoadsAndRewritesByteForByte) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), kFixture);
    // The capture has to exist before the store, because the constructor does the loading and its
    // log lines would otherwise be missed.
    LogCapture log;
    ClientRepository store(path);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(store.count(), 2);

    const auto first = store.at(0);
    EXPECT_EQ(first->name, QStringLiteral("林晓"));
    EXPECT_EQ(first->age, 28);
    ASSERT_EQ(first->sessions.size(), 2u);
    // The fixture holds rounds 1 and 2, so the next number is 3.
    EXPECT_EQ(first->get_next_round_number(), 3);
    const Session& round1 = first->sessions[0];
    ASSERT_EQ(round1.messages.size(), 2u);
    // Null and empty text are different analyses: the first message has null and the second "".
    // Reading both as one value would also break the byte comparison below.
    EXPECT_TRUE(round1.messages[0].analysis.is_null());
    EXPECT_EQ(round1.messages[1].content, QStringLiteral("我最近总是睡不着。\n脑子停不下来。"));
    EXPECT_EQ(round1.messages[1].timestamp, QStringLiteral("2026-03-01T10:00:40"));
    EXPECT_EQ(round1.state_after["insight_gained"], true);
    // Scores keep the order of the file. A container that sorts its keys would put GAD-7 ahead of
    // PHQ-9 and change the file on the next save.
    EXPECT_EQ(first->scale_scores.begin().key(), "PHQ-9");

    store.save();
    // Equality of bytes covers what a comparison of records would miss: member order, indentation,
    // unescaped Chinese text, and the timestamp that has no fraction and must not gain one.
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), QByteArray(kFixture));

    // Loading the rewritten file gives equal records.
    ClientRepository again(path);
    ASSERT_EQ(again.count(), 2);
    // The records are dereferenced to compare their contents; the two stores hold separate
    // objects, so the pointers themselves differ.
    EXPECT_EQ(*again.at(0), *first);
    EXPECT_EQ(*again.at(1), *store.at(1));
}

// A missing file is the normal first start, unlike an existing file of zero bytes, which the
// `empty_file` case below treats as unreadable. Index 0 of the empty store gives a null pointer,
// and loading alone does not create the file.
TEST(ClientRepository, MissingFileIsAnEmptyStoreWithoutLogLines) {
    TempHome home;
    LogCapture log;
    ClientRepository store(home.file(QStringLiteral("clients.json")));
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.at(0), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("clients.json"))));
}

// One kind of file the store must refuse as a whole. `name` becomes part of the test's name, so it
// has to be unique and made of letters, digits and underscores. `bytes` is the exact file content
// and need not be valid UTF-8.
struct Unreadable {
    const char* name;
    QByteArray bytes;
};

// googletest finds this overload through the namespace of its argument, so it must stay beside
// `Unreadable`. Without it a failure would print the struct as raw bytes instead of the case name.
void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class ClientRepositoryUnreadable : public ::testing::TestWithParam<Unreadable> {};

// Any bad record empties the whole store with one error line; the file stays on disk and
// is copied aside before the first rewrite.
TEST_P(ClientRepositoryUnreadable, EmptiesTheStoreLogsOnceAndPreservesTheFile) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), GetParam().bytes);
    LogCapture log;
    ClientRepository store(path);
    EXPECT_EQ(store.count(), 0);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(log.problems().size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("加载来访者数据失败: "))) << errors[0].toStdString();
    // The line must be longer than the prefix, so a message that gives no reason after the colon
    // fails here.
    EXPECT_GT(errors[0].size(), QStringLiteral("加载来访者数据失败: ").size());

    EXPECT_EQ(home.read(QStringLiteral("clients.json")), GetParam().bytes);   // untouched by loading
    // `add` saves at once, and that save is the first rewrite after the failed load, so the copy
    // has to be made before the old bytes are replaced.
    store.add(std::make_shared<ClientProfile>());

    const QStringList copies = unreadable_copies(home);
    ASSERT_EQ(copies.size(), 1);
    // The copy is compared with the original bytes, so text that was decoded and encoded again on
    // the way would fail for the invalid UTF-8 case.
    EXPECT_EQ(home.read(copies[0]), GetParam().bytes);
    // A fresh store reads what the rewrite left: one added record in a file that loads again, with
    // nothing of the refused content mixed in.
    ClientRepository reread(path);
    EXPECT_EQ(reread.count(), 1);

    // Only the first rewrite copies.
    store.add(std::make_shared<ClientProfile>());
    EXPECT_EQ(unreadable_copies(home).size(), 1);
}

// The cases fail at different depths: bytes that are not UTF-8, text that is not JSON, a top level
// that is no array, and wrong members inside a record. In `unknown_profile_member` the first
// record is good, yet the expected count is 0, so good records are not kept beside a bad one. In
// `invalid_utf8`, \xe6\x9e opens a three-byte character that \xff cannot finish. The lambda turns
// the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, ClientRepositoryUnreadable,
    ::testing::Values(
        Unreadable{"unknown_profile_member", R"([{"name": "甲"}, {"name": "乙", "nickname": "丙"}])"},
        Unreadable{"message_without_speaker",
                   R"([{"name": "甲", "sessions": [{"round": 1, "messages": [{"content": "嗯"}]}]}])"},
        Unreadable{"age_not_a_number", R"([{"age": "三十"}])"},
        Unreadable{"not_an_array", R"({"name": "甲"})"},
        Unreadable{"invalid_utf8", QByteArray("[{\"name\": \"\xe6\x9e\xff\"}]")},
        Unreadable{"broken_json", R"([{"name": "甲")"},
        Unreadable{"empty_file", QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientRepository, CopyAsideNeverOverwritesAnEarlierCopy) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), "not json");
    // Occupy the names this second and the next two could produce.
    const QDateTime now = QDateTime::currentDateTime();
    // If the clock reads 10:10:10, the names ending in 101010, 101011 and 101012 are taken. A copy
    // made within that time finds its plain name in use and must pick another that still matches
    // the pattern of `unreadable_copies`.
    for (int s = 0; s < 3; ++s) {
        home.write(QStringLiteral("clients.json.unreadable-") +
                       now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")),
                   "earlier copy");
    }
    LogCapture log;
    ClientRepository store(path);
    store.add(std::make_shared<ClientProfile>());

    const QStringList copies = unreadable_copies(home);
    // Three earlier copies plus the new one; a count of 3 would mean that one was overwritten or
    // that no copy was made.
    ASSERT_EQ(copies.size(), 4);
    int earlier = 0;
    int fresh = 0;
    for (const auto& name : copies) {
        const QByteArray bytes = home.read(name);
        // The copies are told apart by content, as the name chosen for the new one is not fixed
        // here. Each comparison adds 0 or 1 to its counter.
        earlier += bytes == "earlier copy";
        fresh += bytes == "not json";
    }
    EXPECT_EQ(earlier, 3);
    EXPECT_EQ(fresh, 1);
}

// Sessions are more lenient than profiles: an unknown member of a profile empties the store, while
// one inside a session is skipped without a log line. Its value is lost once the store saves.
TEST(ClientRepository, UnknownSessionMemberIsDroppedAtTheNextSave) {
    TempHome home;
    const QString path = home.write(
        QStringLiteral("clients.json"),
        R"([{"name": "甲", "sessions": [{"round": 1, "timestamp": "2026-03-01T10:00:00", "mood": "平静", "summary": "好"}]}])");
    LogCapture log;
    ClientRepository store(path);
    ASSERT_EQ(store.count(), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(store.at(0)->sessions.at(0).summary, QStringLiteral("好"));
    store.save();
    const QByteArray written = home.read(QStringLiteral("clients.json"));
    EXPECT_FALSE(written.contains("mood"));
    // The known member next to the dropped one must survive the same save.
    EXPECT_TRUE(written.contains("\"summary\": \"好\""));
}

TEST(ClientRepository, AgeEditedInPlaceIsWrittenAsIsAndClampedOnReload) {
    TempHome home;
    const QString path = home.file(QStringLiteral("clients.json"));
    ClientRepository store(path);
    store.add(std::make_shared<ClientProfile>(ClientProfile::constructed({})));
    // The field is set directly on the shared record, so no range check runs, and `save` writes
    // 200 as it stands.
    store.get_all()[0]->age = 200;
    store.save();
    EXPECT_TRUE(home.read(QStringLiteral("clients.json")).contains("\"age\": 200,"));

    store.reload();
    // The upper limit is applied while reading: 200 in the file becomes 120 in the new record.
    EXPECT_EQ(store.at(0)->age, 120);
}

TEST(ClientRepository, GetAllSharesRecordsAndReloadReplacesThem) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), kFixture);
    ClientRepository store(path);
    const auto list = store.get_all();
    ASSERT_EQ(list.size(), 2u);
    // This compares pointers, not contents: the list and the store refer to the same record.
    EXPECT_EQ(list[0], store.at(0));

    // A change made through an obtained record is the store's and is written by its save.
    list[0]->add_session(Session(3, QStringLiteral("2026-03-15T09:00:00"), {}, QStringLiteral("三"), {}));
    store.save();
    ClientRepository reader(path);
    EXPECT_EQ(reader.at(0)->sessions.size(), 3u);

    // The copy is of the list: removing from it leaves the store alone.
    auto copy = store.get_all();
    copy.clear();
    EXPECT_EQ(store.count(), 2);

    store.reload();
    // Reload builds new records, so the pointer changes. The contents are still equal because the
    // added session was saved before the reload; an unsaved change would be missing from the new
    // record.
    EXPECT_NE(store.at(0), list[0]);
    EXPECT_EQ(*store.at(0), *list[0]);
    // The old record stays alive through `list` but no longer belongs to the store, so a caller
    // that keeps records across a reload edits objects that later saves do not write.
    list[0]->name = QStringLiteral("已脱离");
    EXPECT_EQ(store.at(0)->name, QStringLiteral("林晓"));
}

TEST(ClientRepository, DeleteRemovesInRangeOnly) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), kFixture);
    ClientRepository store(path);
    const QByteArray before = home.read(QStringLiteral("clients.json"));
    // With two records the valid indexes are 0 and 1, so 2 is the first one past the end. Both bad
    // indexes are ignored without an exception.
    store.delete_at(2);
    store.delete_at(-1);
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), before);

    store.delete_at(0);
    ASSERT_EQ(store.count(), 1);
    // The later record moves down to index 0, so indexes held from before a deletion are stale.
    EXPECT_EQ(store.at(0)->name, QStringLiteral("王强"));
    // No `save` is called here: the second store sees the deletion because `delete_at` writes the
    // file itself.
    ClientRepository reader(path);
    ASSERT_EQ(reader.count(), 1);
    EXPECT_EQ(reader.at(0)->name, QStringLiteral("王强"));
}

TEST(ClientRepository, FailedSaveLogsThrowsAndKeepsTheChangeInMemory) {
    TempHome home;
    // The parent directory does not exist and saving does not make it, so the write fails on any
    // platform and for any user.
    ClientRepository store(home.file(QStringLiteral("no-such-dir/clients.json")));
    LogCapture log;
    EXPECT_THROW(store.add(std::make_shared<ClientProfile>()), Error);
    // The record is added before the write and is not taken back when that throws. Memory is then
    // ahead of the disk, and the caller learns of it through the exception.
    EXPECT_EQ(store.count(), 1);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存来访者数据失败: ")));
}

TEST(ClientRepository, FailedSaveLeavesThePreviousFileIntact) {
    TempHome home;
    const QString path = home.write(QStringLiteral("clients.json"), kFixture);
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    ClientRepository store(path);
    LogCapture log;
    bool threw = false;
    {
        // A file-size limit below the new content makes the write fail half-way, even for root.
        tessomir::test::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        // The result goes into a flag so that the expectations run after the limit is lifted. Only
        // `Error` is caught; an exception of another type ends the test as a failure.
        try {
            store.delete_at(0);
        } catch (const Error&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存来访者数据失败: ")));
    // Memory holds one record while the file still holds both, so a later save that succeeds would
    // complete the deletion.
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(home.read(QStringLiteral("clients.json")), QByteArray(kFixture));
}

}  // namespace

namespace {

// A text that begins with U+FEFF keeps it through every load and save, in every text field.
TEST(ClientRepository, LeadingByteOrderMarkOfATextIsKept) {
    TempHome home;
    const QString bom(QChar(0xFEFF));
    const QString path = home.file(QStringLiteral("clients.json"));
    {
        auto p = std::make_shared<ClientProfile>();
        p->name = bom + QStringLiteral("王芳");
        // Two marks in a row catch a decoder that strips a single leading one, which would leave
        // one mark here.
        p->emotion_state = bom + bom + QStringLiteral("焦虑");
        p->sessions.push_back(Session(1, QStringLiteral("2026-03-01T10:00:00.000000"),
                                      {SessionMessage::from_dict(Json{{"speaker", "咨询师"},
                                                                      {"content", "\xEF\xBB\xBF你好"},
                                                                      {"analysis", nullptr},
                                                                      {"timestamp", "2026-03-01T10:00:00.000000"}})},
                                      bom + QStringLiteral("摘要"), Json::object()));
        ClientRepository repo(path);
        repo.add(p);
    }
    const QByteArray first = home.read(QStringLiteral("clients.json"));
    EXPECT_TRUE(first.contains("\"name\": \"\xEF\xBB\xBF王芳\""));
    // Pass 0 loads what was saved from records built in memory, pass 1 what a loaded store saved.
    // A mark lost or doubled in either direction would make the bytes differ from `first`.
    for (int pass = 0; pass < 2; ++pass) {
        ClientRepository repo(path);
        ASSERT_EQ(repo.count(), 1);
        const auto p = repo.get_all().front();
        EXPECT_EQ(p->name, bom + QStringLiteral("王芳"));
        EXPECT_EQ(p->emotion_state, bom + bom + QStringLiteral("焦虑"));
        EXPECT_EQ(p->sessions.front().summary, bom + QStringLiteral("摘要"));
        EXPECT_EQ(p->sessions.front().messages.front().content, bom + QStringLiteral("你好"));
        repo.save();
        EXPECT_EQ(home.read(QStringLiteral("clients.json")), first) << "pass " << pass;
    }
}

}  // namespace
