// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/font_presets.h"

#include "ui/theme.h"

#include <algorithm>

namespace tessomir::ui {

FontSizes font_sizes_for_preset(const QString& preset) {
    const int chat = font_preset_size(preset);
    return {chat, std::max(chat - 2, Theme::FONT_SIZE_NORMAL)};
}

QString initial_font_preset(const QString& stored) {
    return is_font_preset(stored) ? stored : Theme::FONT_PRESET_DEFAULT;
}

}  // namespace tessomir::ui
