// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text helpers. "Characters" in the program's rules are Unicode code points; QString is
// UTF-16, so every count or cut by characters goes through these.
#include <QString>

namespace tessomir::text {

qsizetype code_point_count(const QString& s);
QString first_code_points(const QString& s, qsizetype n);
QString last_code_points(const QString& s, qsizetype n);

// Local time now as YYYY-MM-DDTHH:MM:SS.ffffff (six fractional digits, no zone).
QString now_timestamp();
// The first 16 characters of a timestamp (date, "T", hours and minutes), or all of it
// when shorter.
QString timestamp_minutes(const QString& timestamp);
// The same minutes as people read them where the program chooses the format:
// "2026-11-02 10:15" (the "T" between date and time becomes a blank).
QString readable_minutes(const QString& timestamp);

}  // namespace tessomir::text
