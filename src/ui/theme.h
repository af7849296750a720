// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The look every window of the program shares: font family, sizes, font presets and colours.
// Colours are "#RRGGBB" texts so they serve style sheets and QColor alike.
#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <utility>

namespace tessomir::ui {

struct FontPreset {
    const char16_t* name;
    int size;
};

struct Theme {
    static inline const QString FONT_FAMILY = QStringLiteral("Microsoft YaHei UI");

    static constexpr int FONT_SIZE_SMALL = 12;       // status bar, supervisor controls, card times
    static constexpr int FONT_SIZE_NORMAL = 14;      // toolbar, input boxes, main buttons
    static constexpr int FONT_SIZE_LARGE = 16;       // supervisor title, about text
    static constexpr int FONT_SIZE_XL = 20;          // dialog titles
    static constexpr int FONT_SIZE_CHAT = 16;        // initial transcript size
    static constexpr int FONT_SIZE_SUPERVISOR = 14;  // initial supervisor-view size

    // The height of every button in a dialog's button rows, so sibling windows line up.
    static constexpr int DIALOG_BUTTON_HEIGHT = 36;

    // Font menu entries, in menu order.
    static constexpr std::array<FontPreset, 4> FONT_PRESETS = {{
        {u"小", 14},
        {u"中", 16},
        {u"大", 20},
        {u"特大", 24},
    }};
    static inline const QString FONT_PRESET_DEFAULT = QStringLiteral("中");

    static inline const QString COLOR_PRIMARY = QStringLiteral("#2E8B57");
    static inline const QString COLOR_PRIMARY_HOVER = QStringLiteral("#247048");
    static inline const QString COLOR_ACCENT = QStringLiteral("#2980B9");
    static inline const QString COLOR_SUCCESS = QStringLiteral("#27AE60");
    static inline const QString COLOR_WARNING = QStringLiteral("#9A7D0A");
    static inline const QString COLOR_ERROR = QStringLiteral("#E74C3C");
    static inline const QString COLOR_TEXT = QStringLiteral("#1F2937");
    static inline const QString COLOR_TEXT_SECONDARY = QStringLiteral("#6B7280");
    static inline const QString COLOR_PLACEHOLDER = QStringLiteral("#9CA3AF");
    static inline const QString COLOR_BG = QStringLiteral("#F3F4F6");
    static inline const QString COLOR_SURFACE = QStringLiteral("#FFFFFF");
    static inline const QString COLOR_BORDER = QStringLiteral("#E5E7EB");
    static inline const QString COLOR_ANALYSIS_BG = QStringLiteral("#FDF6E3");
    static inline const QString COLOR_COUNSELOR = QStringLiteral("#2E8B57");
    static inline const QString COLOR_CLIENT = QStringLiteral("#2980B9");
    static inline const QString CARD_BG = QStringLiteral("#FFFFFF");
    static inline const QString CARD_COUNSELOR_ACCENT = QStringLiteral("#2E8B57");
    static inline const QString CARD_CLIENT_ACCENT = QStringLiteral("#2980B9");
    static inline const QString SUPERVISOR_CARD_ACCENT = QStringLiteral("#8B5CF6");
    static inline const QString SUPERVISOR_MY_ACCENT = QStringLiteral("#3B82F6");
};

// The preset names in menu order ("小", "中", "大", "特大").
QStringList font_preset_names();
// True for one of the four preset names.
bool is_font_preset(const QString& name);
// The size of a preset; FONT_SIZE_CHAT for a name that is not a preset.
int font_preset_size(const QString& name);

// A font of the theme family at the given size (pixels), optionally bold.
QFont theme_font(int pixel_size, bool bold = false);

}  // namespace tessomir::ui
