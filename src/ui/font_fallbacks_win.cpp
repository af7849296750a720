// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_fallbacks.h"

#include <QFontDatabase>

namespace tessomir::ui {

QStringList theme_font_fallbacks() {
    return windows_font_fallbacks(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
}

}  // namespace tessomir::ui
