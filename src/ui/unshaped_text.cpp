// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/unshaped_text.h"

namespace tessomir::ui {

namespace {

// Measured against the window's CJK face (Noto Sans CJK SC, regular and bold, 12-20 px), every
// ordered pair of these characters gets the same glyphs and advances from the shaper as from the
// plain character map. Left out because shaping changes them there: the em dash and the
// horizontal bar (two in a row become one long glyph), kana (kerned against punctuation), Latin
// letters (kerned, and they turn a neighbouring zero into its slashed form), and the ASCII
// quotes and asterisk (kerned against the comma and the full stop).
bool same_unshaped(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return true;
    }
    if (c < 0x80) {
        return c == u'\n' || c == u'\r' || c == u' ' ||
               (QStringView(u"!#$%&()+,-./:;<=>?@[\\]^_`{|}~").contains(QChar(c)));
    }
    return c == 0x00B7 || c == 0x00D7 || c == 0x00F7 ||                // · × ÷
           c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D ||  // ‘ ’ “ ”
           c == 0x2026 || c == 0x2029 ||                                // … and the line end
           (c >= 0x3000 && c <= 0x301F) ||                              // CJK punctuation
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
           (c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||  // full-width
           (c >= 0xFF5B && c <= 0xFF5E);                                     // punctuation
}

}  // namespace

bool lays_out_same_unshaped(QStringView text) {
    for (QChar c : text) {
        if (!same_unshaped(c.unicode())) {
            return false;
        }
    }
    return true;
}

}  // namespace tessomir::ui
