// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which text lays out the same with or without OpenType shaping: what a read-only card view may
// lay out unshaped, at about two thirds of the cost of shaping it.
#include <QStringView>

namespace tessomir::ui {

// True when every character is one whose shaping leaves the glyphs and their positions as they
// are: Han ideographs, CJK and full-width punctuation, digits, most ASCII punctuation, the
// curly quotes and the ellipsis, and line ends. Text with anything else (Latin letters, kana,
// emoji sequences, combining marks, any other script) is shaped as before.
bool lays_out_same_unshaped(QStringView text);

}  // namespace tessomir::ui
