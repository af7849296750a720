// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_fallbacks.h"

namespace tessomir::ui {

QStringList theme_font_fallbacks() {
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("PingFang SC"),
            QStringLiteral("Noto Color Emoji")};
}

}  // namespace tessomir::ui
