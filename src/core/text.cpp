// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text.h"

#include <QDateTime>
#include <chrono>

namespace tessomir::text {
namespace {

// Counts and cuts UTF-16 strings by Unicode code points, and builds and shortens timestamps. A
// surrogate pair is stepped over as one character two units wide and a lone surrogate as one unit,
// so no cut splits a pair. The timestamp shorteners build on the same cut from the front.
bool is_pair_at(const QString& s, qsizetype i) {
    return i + 1 < s.size() && s.at(i).isHighSurrogate() && s.at(i + 1).isLowSurrogate();
}

// UTF-16 index just past the first n code points.
qsizetype index_after(const QString& s, qsizetype n) {
    qsizetype i = 0;
    while (n > 0 && i < s.size()) {
        i += is_pair_at(s, i) ? 2 : 1;
        --n;
    }
    return i;
}

}  // namespace

qsizetype code_point_count(const QString& s) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < s.size(); i += is_pair_at(s, i) ? 2 : 1) {
        ++count;
    }
    return count;
}

QString first_code_points(const QString& s, qsizetype n) {
    if (n <= 0) {
        return {};
    }
    return s.left(index_after(s, n));
}

QString last_code_points(const QString& s, qsizetype n) {
    if (n <= 0) {
        return {};
    }
    const qsizetype total = code_point_count(s);
    if (n >= total) {
        return s;
    }
    // The tail starts after the first total - n characters: for n = 2 and "a", an emoji pair, "b",
    // total is 3, the cut is at index 1 and three units remain.
    return s.mid(index_after(s, total - n));
}

QString now_timestamp() {
    // Qt clocks stop at milliseconds; the stored form has microseconds.
    using namespace std::chrono;
    const auto now = time_point_cast<microseconds>(system_clock::now());
    const auto micros = now.time_since_epoch().count();
    qint64 seconds = micros / 1000000;
    qint64 fraction = micros % 1000000;
    // Division truncates toward zero, so a clock before 1970 gives a negative remainder: -1
    // microsecond becomes second -1 with fraction 999999.
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    // Zero padding keeps the fraction six digits wide, so 42 becomes "000042".
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
           QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

QString timestamp_minutes(const QString& timestamp) {
    return first_code_points(timestamp, 16);
}

QString readable_minutes(const QString& timestamp) {
    QString minutes = timestamp_minutes(timestamp);
    constexpr qsizetype kDateLength = 10;   // YYYY-MM-DD
    if (minutes.size() > kDateLength && minutes.at(kDateLength) == QLatin1Char('T')) {
        minutes[kDateLength] = QLatin1Char(' ');
    }
    return minutes;
}

}  // namespace tessomir::text
