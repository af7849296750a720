// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/elapsed.h"

namespace tessomir {

// Splits whole seconds into hours, minutes and seconds, counting negative input as zero. 65 gives
// "01:05"; 3725 splits into 1, 2 and 5 and gives "1:02:05".
QString format_elapsed(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long h = seconds / 3600;
    const long long m = (seconds % 3600) / 60;
    const long long s = seconds % 60;
    const auto two = [](long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0) {
        return two(m) + QLatin1Char(':') + two(s);
    }
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

}  // namespace tessomir
