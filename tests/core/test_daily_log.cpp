// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/process_faults.h"
#include "support/temp_home.h"

using tessomir::DailyLog;
using tessomir::test::LogCapture;
using tessomir::test::TempHome;

namespace {

// Reads a log file back as raw lines to check that `DailyLog` appends one JSON record per line and
// keeps that shape after a failed write. Splitting leaves an empty last element after the final
// newline, so n complete records give n + 1 lines; a file that cannot be opened gives an empty
// list. Write errors are produced by a directory in the file's place or by a file-size limit, and
// `append` reports them through the log, not to its caller.
QList<QByteArray> log_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().split('\n');
}

TEST(DailyLog, PathIsUnderHomeAndNamedByTheStartDate) {
    TempHome home;
    DailyLog log(home.home(), QDate(2026, 3, 1));
    EXPECT_EQ(log.path(), home.home() + QStringLiteral("/心理咨询记录/对话记录_2026-03-01.jsonl"));
    EXPECT_TRUE(QDir(home.home() + QStringLiteral("/心理咨询记录")).exists());
    // Construction makes the directory but not the file, so a session without messages leaves no
    // empty log.
    EXPECT_FALSE(QFile::exists(log.path()));

    // The directory may vanish while the log object lives; `ensure_dir` has to bring it back.
    QDir(home.home() + QStringLiteral("/心理咨询记录")).removeRecursively();
    log.ensure_dir();
    EXPECT_TRUE(QDir(home.home() + QStringLiteral("/心理咨询记录")).exists());
}

TEST(DailyLog, AppendsOneSingleLineRecordPerMessage) {
    TempHome home;
    // A log made on an earlier day keeps writing to that day's file.
    DailyLog log(home.home(), QDate(2020, 1, 31));
    log.append(QStringLiteral("系统"), QStringLiteral("欢迎来到咨询室"), QString(), QStringLiteral("认知行为"),
               QStringLiteral("来访者"));
    log.append(QStringLiteral("user"), QStringLiteral("第一行\n\"第二行\""), QString(), QStringLiteral("后现代"),
               QStringLiteral("咨询师"));

    const auto lines = log_lines(log.path());
    ASSERT_EQ(lines.size(), 3);   // two records, each ended by "\n"
    EXPECT_TRUE(lines[2].isEmpty());
    // The timestamp must be the first member and carry exactly six fraction digits. Its value
    // depends on the clock, so it is matched by shape and the rest of the line is compared
    // exactly.
    static const QRegularExpression stamp(
        QStringLiteral("^\\{\"timestamp\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}\", "));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(stamp.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(R"("role": "系统", "content": "欢迎来到咨询室", "analysis": "", )"
                                                 R"("therapy": "认知行为", "user_role": "来访者"})").toUtf8()));
    // Inside the raw string, \n and \" are a backslash and a letter or quote, as JSON escapes
    // them. That keeps a message of two lines in one line of the file. The null analysis is
    // written as "".
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(R"("role": "user", "content": "第一行\n\"第二行\"", "analysis": "", )"
                                                 R"("therapy": "后现代", "user_role": "咨询师"})").toUtf8()));
}

TEST(DailyLog, FailureIsLoggedAndIgnored) {
    TempHome home;
    DailyLog log(home.home(), QDate(2026, 3, 1));
    QDir().mkpath(log.path());   // a directory where the file should be
    LogCapture capture;
    log.append(QStringLiteral("user"), QStringLiteral("你好"), QString(), QStringLiteral("认知行为"),
               QStringLiteral("来访者"));
    const QStringList errors = capture.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存历史记录失败: ")));
}

TEST(DailyLog, ShortWriteIsReportedNotSwallowed) {
    TempHome home;
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    DailyLog log(home.home(), QDate(2026, 3, 1));
    LogCapture capture;
    {
        // A file-size limit lets only part of the line reach the disk.
        tessomir::test::FileSizeLimit limit(40);
        ASSERT_TRUE(limit.active());
        // The record opens with 14 bytes of brace, key and colon, then a quoted timestamp of 28
        // bytes, so the limit of 40 cuts the line inside the timestamp.
        log.append(QStringLiteral("user"), QStringLiteral("你好"), QString(), QStringLiteral("认知行为"),
                   QStringLiteral("来访者"));
    }
    const QStringList errors = capture.lines(QtCriticalMsg);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("保存历史记录失败: ")));
}

TEST(DailyLog, ShortAppendIsCutBackSoTheNextRecordStartsOnItsOwnLine) {
    if (!tessomir::test::has_process_faults()) GTEST_SKIP() << tessomir::test::kNoProcessFaults;
    TempHome home;
    DailyLog log(home.home(), QDate(2026, 3, 1));
    const auto append = [&](const QString& content) {
        log.append(QStringLiteral("user"), content, QString(), QStringLiteral("认知行为"), QStringLiteral("来访者"));
    };
    append(QStringLiteral("第一条"));
    // If the file cannot be opened, the lambda gives an empty array, and the newline check below
    // stops the test.
    const QByteArray first = [&] {
        QFile file(log.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(first.endsWith('\n'));

    LogCapture capture;
    {
        // The disk "fills" forty bytes after the first record: the second record only half fits.
        tessomir::test::FileSizeLimit limit(first.size() + 40);
        ASSERT_TRUE(limit.active());
        append(QStringLiteral("第二条，写不完整"));
    }
    EXPECT_EQ(capture.lines(QtCriticalMsg).size(), 1);
    // The size is back to that of the first record, so the part that did fit was removed again.
    // Left in place, it would run together with the next record and spoil both.
    EXPECT_EQ(QFileInfo(log.path()).size(), first.size());

    // The same object goes on after the failure, with no reset needed.
    append(QStringLiteral("第三条"));
    const QList<QByteArray> lines = log_lines(log.path());
    ASSERT_EQ(lines.size(), 3);   // two records and the empty rest after the last newline
    // Splitting removed the newline, so it is added back before comparing with the original bytes.
    EXPECT_EQ(lines[0] + '\n', first);
    EXPECT_TRUE(lines[1].startsWith("{\"timestamp\": "));
    EXPECT_TRUE(lines[1].contains("第三条"));
    EXPECT_TRUE(lines[2].isEmpty());
}

}  // namespace
