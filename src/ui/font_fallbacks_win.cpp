#include "ui/font_fallbacks.h"

#include <QFontDatabase>

namespace tessomir::ui {

// Older Windows and some editions lack "Microsoft YaHei UI": its sibling, then the classic
// faces, then whatever face of the system writes Simplified Chinese (a font the user added,
// Wine's prefix), so Chinese never shows as boxes.
QStringList theme_font_fallbacks() {
    QStringList faces{QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"), QStringLiteral("SimSun")};
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (!family.startsWith(QLatin1Char('@')) && !faces.contains(family)) {   // '@': vertical text
            faces.append(family);
            break;
        }
    }
    faces.append(QStringLiteral("Segoe UI Emoji"));
    return faces;
}

}  // namespace tessomir::ui
