// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace tessomir {

// The pieces of a reply that is still being written, handed out as soon as no later text can
// change them: together, in order, they are exactly split_text(clean_text(whole reply)).
// A piece is final once the text up to a split mark has no bracket still open (a later
// closing bracket could remove everything after it) and a following part has shown that the
// piece cannot grow (the merge rule needs the next part's length).
class IncrementalSplit {
public:
    explicit IncrementalSplit(int max_length = 80) : max_length_(max_length) {}
    // Takes the next stretch of the reply; returns the pieces that became final.
    QStringList append(const QString& text);
    // The reply is complete; returns the remaining pieces.
    QStringList finish();
    const QString& text() const { return text_; }

private:
    QStringList take_new(const QStringList& pieces, bool all);

    int max_length_;
    QString text_;
    qsizetype handed_out_ = 0;
};

}  // namespace tessomir
