// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of quote tokens in the supervisor question box, as pure functions. Positions are
// the box's character positions (QString indices); a quote is the half-open range [start, end).
#include <QHash>
#include <QPoint>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tessomir {

using QuoteRange = std::pair<int, int>;

// “passage” for a trimmed passage of up to 12 code points, otherwise
// “first 6……last 6”.
QString quote_token(const QString& passage);

// What goes in front of a token appended to a box holding `box_text`: a line feed when the
// box is not empty and does not end with one. The token itself is followed by two line feeds.
QString quote_lead(const QString& box_text);
inline const QString QUOTE_TRAIL = QStringLiteral("\n\n");

enum class QuoteKey { BackSpace, Delete, Return, Space, Other };

struct QuoteKeyInput {
    int cursor = 0;
    std::optional<QuoteRange> selection;  // [start, end) when something is selected
    QuoteKey key = QuoteKey::Other;
    bool has_char = false;                // the key carries a character (control combinations too)
    std::vector<QuoteRange> quotes;       // in document order
};

enum class QuoteKeyAction { Allow, Refuse, MoveThenAllow };

struct QuoteKeyDecision {
    QuoteKeyAction action = QuoteKeyAction::Allow;
    int move_to = -1;                      // for MoveThenAllow: the quote's end
    bool operator==(const QuoteKeyDecision&) const = default;
};

// Keys never edit a quote: deletions touching one and typing over a selection that overlaps
// one are refused; typing inside one goes in after it; keys without a character pass.
QuoteKeyDecision quote_key_guard(const QuoteKeyInput& input);

// An input method's event in the keyboard's terms: the text it commits, or the composition it
// shows (which the box puts in place of a selection), is typed text; the text around the
// cursor it replaces is deleted text.
struct QuoteInputMethodInput {
    int cursor = 0;
    std::optional<QuoteRange> selection;
    bool has_text = false;               // a commit string or a pre-edit string
    int replacement_start = 0;           // relative to the cursor
    int replacement_length = 0;
    std::vector<QuoteRange> quotes;
};

// The key guard's outcomes for an input method: text goes where a typed character would go or
// is refused where one would be; a replacement that reaches into a quote is refused.
QuoteKeyDecision quote_input_method_guard(const QuoteInputMethodInput& input);

// The span to remove when the quote [start, end) of `text` is deleted: the token, and the two
// line feeds after it when it starts a line and two follow, else one following line feed.
QuoteRange quote_deletion_span(const QString& text, QuoteRange quote);

// Top-left corner of the "×" button for a quote whose last character has the bounding box
// (x, y, w, ·) in text-area coordinates: over the token's end, slightly raised, never past
// the right edge of an area `area_width` wide.
QPoint quote_delete_button_position(int x, int y, int w, int area_width);

// Replaces each quote by its passage from `quote_map` (taking the entry out), handling them
// from the last to the first so earlier positions stay valid; a token without an entry stays.
QString expand_quotes(QString text, const std::vector<QuoteRange>& quotes,
                      QHash<QString, QString>& quote_map);

}  // namespace tessomir
