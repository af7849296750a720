// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faces that stand in for the theme family (Theme::FONT_FAMILY, "Microsoft YaHei UI") where
// it is missing, in order, ending with the colour emoji face: Windows' own Chinese faces
// (font_fallbacks_win.cpp), the Linux and macOS ones elsewhere (font_fallbacks_posix.cpp).
#include <QStringList>

namespace tessomir::ui {

// Needs the application object (the Windows list asks the font database).
QStringList theme_font_fallbacks();

// The Windows rule, apart from the font database: "Microsoft YaHei", "SimHei" and "SimSun",
// then one other face of `chinese_families` (the installed families that write Simplified
// Chinese, in the database's order) that is not a vertical "@" face: the first sans or "Hei"
// face, else the first; then "Segoe UI Emoji".
QStringList windows_font_fallbacks(const QStringList& chinese_families);

}  // namespace tessomir::ui
