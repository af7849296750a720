// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_fallbacks.h"

namespace tessomir::ui {

// Older Windows and some editions lack "Microsoft YaHei UI": its sibling, then the classic
// faces, then whatever face of the system writes Simplified Chinese (a font the user added,
// Wine's prefix), so Chinese never shows as boxes.
QStringList windows_font_fallbacks(const QStringList& chinese_families) {
    QStringList faces{QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"), QStringLiteral("SimSun")};
    // A plain (sans, "Hei") face reads like the theme's; a Kai or Song face only when there is
    // no other.
    QString other;
    for (const QString& family : chinese_families) {
        if (family.startsWith(QLatin1Char('@')) || faces.contains(family, Qt::CaseInsensitive)) continue;
        const bool plain = family.contains(QLatin1String("Sans"), Qt::CaseInsensitive) ||
                           family.contains(QLatin1String("Hei"), Qt::CaseInsensitive);
        if (plain) {
            other = family;
            break;
        }
        if (other.isEmpty()) other = family;
    }
    if (!other.isEmpty()) faces.append(other);
    faces.append(QStringLiteral("Segoe UI Emoji"));
    return faces;
}

}  // namespace tessomir::ui
