// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tessomir::text;

namespace {

// Checks three kinds of text helper: cutting and counting by code point, trimming stored
// timestamps to the minute, and stamping the current local time. The first two compare fixed
// inputs with fixed results and share no state. The last changes the process-wide TZ variable
// through a guard object that puts it back when the test ends, so nothing else may read local time
// meanwhile.
const QString kEmoji = QString::fromUtf8("😀");   // one code point, two UTF-16 units

// One n drives both cuts: first is what stays from the front of input, last what stays from its
// back.
struct CutCase {
    QString input;
    qsizetype n;
    QString first;
    QString last;
};

TEST(Text, CutsCountCodePointsNotUtf16Units) {
    const QString mixed = QStringLiteral("a") + kEmoji + QStringLiteral("中b");
    // The mixed text has four code points in five UTF-16 units. With n = 2 the front cut must keep
    // three units, since stopping after two would split the emoji's pair. An n past the end gives
    // the whole text, and zero or a negative n gives an empty one.
    const CutCase cases[] = {
        {mixed, 0, QString(), QString()},
        {mixed, 1, QStringLiteral("a"), QStringLiteral("b")},
        {mixed, 2, QStringLiteral("a") + kEmoji, QStringLiteral("中b")},
        {mixed, 3, QStringLiteral("a") + kEmoji + QStringLiteral("中"), kEmoji + QStringLiteral("中b")},
        {mixed, 4, mixed, mixed},
        {mixed, 99, mixed, mixed},
        {kEmoji + kEmoji, 1, kEmoji, kEmoji},
        {QString(), 3, QString(), QString()},
        {mixed, -1, QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString() + " n=" + std::to_string(c.n));
        EXPECT_EQ(first_code_points(c.input, c.n), c.first);
        EXPECT_EQ(last_code_points(c.input, c.n), c.last);
    }
    EXPECT_EQ(code_point_count(mixed), 4);
    EXPECT_EQ(code_point_count(kEmoji + kEmoji), 2);
    // A lone surrogate still counts as one character.
    EXPECT_EQ(code_point_count(QString(QChar(0xD83D)) + QStringLiteral("x")), 2);
}

TEST(Text, TimestampMinutesKeepsDateAndMinutes) {
    EXPECT_EQ(timestamp_minutes(QStringLiteral("2026-03-01T10:15:30.123456")),
              QStringLiteral("2026-03-01T10:15"));
    // A bare date has ten characters, fewer than the sixteen kept, and comes back whole.
    EXPECT_EQ(timestamp_minutes(QStringLiteral("2026-03-01")), QStringLiteral("2026-03-01"));
}

TEST(Text, ReadableMinutesPutABlankBetweenDateAndTime) {
    const struct { const char* stored; const char* shown; } cases[] = {
        {"2026-11-02T10:15:30.123456", "2026-11-02 10:15"},
        {"2026-11-02T10:15", "2026-11-02 10:15"},
        {"2026-11-02", "2026-11-02"},
        {"", ""},
        {"not a time at all", "not a time at al"},   // only a T in the date's place is replaced
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readable_minutes(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    }
}

// Runs a test body in a fixed time zone eight hours east of UTC (no zone database needed).
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* tz) {
        // Kept apart from the value because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        had_ = qEnvironmentVariableIsSet("TZ");
        old_ = qgetenv("TZ");
        qputenv("TZ", tz);
        ::tzset();
    }
    ~TimeZoneGuard() {
        if (had_) qputenv("TZ", old_); else qunsetenv("TZ");
        ::tzset();
    }
private:
    bool had_ = false;
    QByteArray old_;
};

TEST(Text, NowTimestampIsLocalTimeWithMicroseconds) {
    // POSIX counts the offset westwards, so the minus sign means eight hours ahead of UTC.
    TimeZoneGuard zone("CST-8");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString stamp = now_timestamp();
    const QDateTime after = QDateTime::currentDateTimeUtc();

    static const QRegularExpression shape(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}$"));
    ASSERT_TRUE(shape.match(stamp).hasMatch()) << stamp.toStdString();

    // Read the wall-clock part as UTC+8 and check it lies between the two readings.
    QDateTime wall = QDateTime::fromString(stamp.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    // Changes the zone but keeps the clock reading, so 10:00 here becomes the instant 02:00 UTC.
    wall.setTimeZone(QTimeZone(8 * 3600));
    // The fraction was cut off with left(19), so both sides compare whole seconds.
    EXPECT_GE(wall.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(wall.toSecsSinceEpoch(), after.toSecsSinceEpoch());
}

}  // namespace
