// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The font preset rule: a preset gives the transcript size, and the supervisor view takes
// the larger of that size minus 2 and FONT_SIZE_NORMAL. Unknown names give FONT_SIZE_CHAT.
#include <QString>

namespace tessomir::ui {

struct FontSizes {
    int chat;
    int supervisor;
    bool operator==(const FontSizes&) const = default;
};

FontSizes font_sizes_for_preset(const QString& preset);
// The preset font_combo starts on: the stored one when it is a preset name, else "中".
QString initial_font_preset(const QString& stored);

}  // namespace tessomir::ui
