#pragma once
// Preparing a reply for speech: bracketed stage directions out, then pieces short enough for
// one synthesis call each. Lengths are counted in code points.
#include <QString>
#include <QStringList>

namespace tessomir {

// Removes every segment from an opening bracket ("（" or "(") to the first closing bracket of
// either kind ("）" or ")") after it, then trims surrounding white space. An opening bracket
// with no closing bracket after it stays.
QString clean_text(const QString& text);

// Splits at the seven full-width marks 。！？；，、： (dropped), trims and drops empty parts, and
// merges parts, joined by "，", while the buffer plus the next part stays below max_length.
// A single part longer than max_length is kept whole.
QStringList split_text(const QString& text, int max_length = 80);

}  // namespace tessomir
