#pragma once
// Which text lays out the same with or without OpenType shaping: what a read-only card view may
// lay out unshaped, at about two thirds of the cost of shaping it.
#include <QStringView>

namespace tessomir::ui {

// True when every character is one whose shaping leaves the glyphs and their positions as they
// are: Han ideographs, CJK and full-width punctuation, digits, most ASCII punctuation, the
// curly quotes and the ellipsis, and line ends. Scripts that need shaping (Arabic, the Indic
// scripts, ...) are shaped whatever a format says, but emoji sequences, combining marks and
// Latin letters are not, so their text is never unshaped.
bool lays_out_same_unshaped(QStringView text);

}  // namespace tessomir::ui
