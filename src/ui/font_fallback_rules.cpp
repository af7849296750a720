#include "ui/font_fallbacks.h"

namespace tessomir::ui {

// Older Windows and some editions lack "Microsoft YaHei UI": its sibling, then the classic
// faces, then whatever face of the system writes Simplified Chinese (a font the user added,
// Wine's prefix), so Chinese never shows as boxes.
QStringList windows_font_fallbacks(const QStringList& installed_families, const QStringList& chinese_families) {
    QStringList faces;
    for (const QString& named : {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"), QStringLiteral("SimSun")}) {
        if (installed_families.contains(named, Qt::CaseInsensitive)) faces.append(named);
    }
    for (const QString& family : chinese_families) {
        if (!family.startsWith(QLatin1Char('@')) && !faces.contains(family, Qt::CaseInsensitive)) {
            faces.append(family);
            break;
        }
    }
    faces.append(QStringLiteral("Segoe UI Emoji"));
    return faces;
}

}  // namespace tessomir::ui
