// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme.h"

#include <QStringList>

namespace tessomir::ui {

// Answers lookups in the fixed font preset table by scanning it in menu order, and builds fonts of
// the theme family.
QStringList font_preset_names() {
    QStringList names;
    for (const auto& preset : Theme::FONT_PRESETS) {
        names << QString::fromUtf16(preset.name);
    }
    return names;
}

bool is_font_preset(const QString& name) {
    return font_preset_names().contains(name);
}

int font_preset_size(const QString& name) {
    for (const auto& preset : Theme::FONT_PRESETS) {
        if (name == QString::fromUtf16(preset.name)) {
            return preset.size;
        }
    }
    return Theme::FONT_SIZE_CHAT;
}

QFont theme_font(int pixel_size, bool bold) {
    QFont font(Theme::FONT_FAMILY);
    // Pixels rather than points keep the text size independent of the screen's logical DPI.
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

}  // namespace tessomir::ui
