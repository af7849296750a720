// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/json.h"
#include "core/stores.h"

#include <QDir>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/temp_home.h"

using tessomir::ClientModeSessionStore;
using tessomir::Error;
using tessomir::Json;
using tessomir::Session;
using tessomir::SessionMessage;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Drives ClientModeSessionStore through files in a temporary home: how rounds are numbered, the
// exact text written, and what happens when loading or saving fails. The helper builds a session
// with one message and puts the round into its text, timestamp and summary, so that different
// rounds compare unequal; the date pattern suits single-digit rounds only. The tests call no
// separate save, because adding and deleting write the file at once, and a second store on the
// same path shows what was written.
std::shared_ptr<Session> round_numbered(int round) {
    return std::make_shared<Session>(
        round, QStringLiteral("2026-03-0%1T10:00:00.000000").arg(round),
        std::vector<SessionMessage>{SessionMessage(QStringLiteral("来访者"), QStringLiteral("第%1轮").arg(round),
                                                   nullptr, QStringLiteral("2026-03-01T10:00:00"))},
        QStringLiteral("摘要%1").arg(round), Json{{"belief_intensity", 6}});
}

TEST(ClientModeSessionStore, RoundNumberAfterADeletionRepeats) {
    TempHome home;
    const QString path = home.file(QStringLiteral("client_mode_sessions.json"));
    ClientModeSessionStore store(path);
    for (int i = 0; i < 3; ++i) {
        store.add(round_numbered(store.get_next_round_number()));
    }
    EXPECT_EQ(store.get_next_round_number(), 4);
    store.delete_at(1);   // round 2
    // Rounds 1 and 3 remain, and the answer is their count plus one; the highest round plus one
    // would give 4. Round numbers are therefore not unique and cannot identify a session.
    EXPECT_EQ(store.get_next_round_number(), 3);
    store.add(round_numbered(store.get_next_round_number()));

    ClientModeSessionStore reader(path);
    std::vector<int> rounds;
    for (const auto& session : reader.get_all()) {
        rounds.push_back(session->round);
    }
    EXPECT_EQ(rounds, (std::vector<int>{1, 3, 3}));
}

TEST(ClientModeSessionStore, WritesThePrettyFormatAndReadsItBack) {
    TempHome home;
    const QString path = home.file(QStringLiteral("client_mode_sessions.json"));
    ClientModeSessionStore store(path);
    store.add(round_numbered(1));
    // The full text pins the two-space indent, the member order, the explicit null and the lack of
    // a final newline.
    const QByteArray expected = R"([
  {
    "round": 1,
    "timestamp": "2026-03-01T10:00:00.000000",
    "messages": [
      {
        "speaker": "来访者",
        "content": "第1轮",
        "analysis": null,
        "timestamp": "2026-03-01T10:00:00"
      }
    ],
    "summary": "摘要1",
    "state_after": {
      "belief_intensity": 6
    }
  }
])";
    EXPECT_EQ(home.read(QStringLiteral("client_mode_sessions.json")), expected);
    ClientModeSessionStore reader(path);
    ASSERT_EQ(reader.count(), 1);
    // The sessions are dereferenced because comparing the shared pointers would compare addresses.
    EXPECT_EQ(*reader.get_all()[0], *round_numbered(1));
}

TEST(ClientModeSessionStore, UnreadableFileLogsItsOwnLineAndIsPreserved) {
    TempHome home;
    // Valid JSON, but the message has nothing besides its speaker. One incomplete message makes
    // the whole file count as unreadable.
    const QByteArray bad = R"([{"round": 1, "messages": [{"speaker": "来访者"}]}])";
    const QString path = home.write(QStringLiteral("client_mode_sessions.json"), bad);
    LogCapture log;
    ClientModeSessionStore store(path);
    EXPECT_EQ(store.count(), 0);
    const QStringList errors = log.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("加载来访者模式咨询记录失败: ")));

    // Adding replaces the file, so by then the original bytes must exist under another name.
    store.add(round_numbered(1));
    const QStringList copies = QDir(home.data_dir()).entryList(
        {QStringLiteral("client_mode_sessions.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(home.read(copies[0]), bad);
}

TEST(ClientModeSessionStore, FailedSaveLogsAndThrows) {
    TempHome home;
    ClientModeSessionStore store(home.file(QStringLiteral("missing/client_mode_sessions.json")));
    LogCapture log;
    EXPECT_THROW(store.add(round_numbered(1)), Error);
    // The failed write does not undo the addition: the session stays in memory although add()
    // threw.
    EXPECT_EQ(store.count(), 1);
    ASSERT_EQ(log.count(QtCriticalMsg), 1);
    EXPECT_TRUE(log.lines(QtCriticalMsg)[0].startsWith(QStringLiteral("保存来访者模式咨询记录失败: ")));
}

}  // namespace
