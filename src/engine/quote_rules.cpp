// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quote_rules.h"

#include "core/text.h"

#include <algorithm>

namespace tessomir {

namespace {

// Keeps quote tokens in a text box whole, working on half-open position ranges. Key and
// input-method events each become one decision: allow, refuse, or move the cursor to the quote's
// end first. The input-method guard checks the text being replaced itself, then hands new text to
// the key guard as a typed character. The remaining functions build tokens, find what to remove
// with one, and swap tokens for their full passages.
bool inside(int p, const QuoteRange& q) { return q.first <= p && p < q.second; }

const QuoteRange* quote_at(int p, const std::vector<QuoteRange>& quotes) {
    for (const auto& q : quotes) {
        if (inside(p, q)) return &q;
    }
    return nullptr;
}

bool overlaps_a_quote(const std::optional<QuoteRange>& span, const std::vector<QuoteRange>& quotes) {
    // An empty span covers no character. Without this check, 5..5 within a quote 3..8 would pass
    // both comparisons below and count as an overlap.
    if (!span || span->first == span->second) return false;
    for (const auto& q : quotes) {
        if (span->first < q.second && span->second > q.first) return true;
    }
    return false;
}

bool selection_overlaps(const QuoteKeyInput& in) { return overlaps_a_quote(in.selection, in.quotes); }

}  // namespace

QString quote_token(const QString& passage) {
    const QString p = passage.trimmed();
    // Counting code points keeps surrogate pairs whole. At 13 code points the first six and last
    // six are kept, and only the seventh gives way to the ellipsis.
    const QString shown = text::code_point_count(p) <= 12
                              ? p
                              : text::first_code_points(p, 6) + QStringLiteral("……") + text::last_code_points(p, 6);
    return QStringLiteral("“") + shown + QStringLiteral("”");
}

QString quote_lead(const QString& box_text) {
    return box_text.isEmpty() || box_text.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n");
}

QuoteKeyDecision quote_key_guard(const QuoteKeyInput& in) {
    if (in.quotes.empty()) return {};
    const bool overlap = selection_overlaps(in);
    if (in.key == QuoteKey::BackSpace || in.key == QuoteKey::Delete) {
        if (overlap) return {QuoteKeyAction::Refuse};
        if (quote_at(in.cursor, in.quotes)) return {QuoteKeyAction::Refuse};
        // Backspace removes the character before the cursor. With a quote 3..8 and the cursor at
        // 8, position 8 is outside but 7 is the quote's last character.
        if (in.key == QuoteKey::BackSpace && quote_at(in.cursor - 1, in.quotes)) return {QuoteKeyAction::Refuse};
        return {};
    }
    if (overlap) {
        if (in.has_char || in.key == QuoteKey::Return) return {QuoteKeyAction::Refuse};
        return {};
    }
    if (in.has_char || in.key == QuoteKey::Space) {
        // For a quote 3..8, cursors 3 to 7 move to 8. Position 3 counts as inside, so a character
        // typed directly before a quote also lands after it.
        if (const QuoteRange* q = quote_at(in.cursor, in.quotes)) {
            return {QuoteKeyAction::MoveThenAllow, q->second};
        }
    }
    return {};
}

QuoteKeyDecision quote_input_method_guard(const QuoteInputMethodInput& in) {
    if (in.quotes.empty()) return {};
    if (in.replacement_length > 0) {
        // The box drops the selection first, so any selection touching a quote refuses too.
        const int from = in.cursor + in.replacement_start;
        if (overlaps_a_quote(in.selection, in.quotes) ||
            overlaps_a_quote(QuoteRange{from, from + in.replacement_length}, in.quotes))
            return {QuoteKeyAction::Refuse};
    }
    if (!in.has_text) return {};
    return quote_key_guard({in.cursor, in.selection, QuoteKey::Other, true, in.quotes});
}

QuoteRange quote_deletion_span(const QString& text, QuoteRange quote) {
    const auto [start, end] = quote;
    const bool starts_line = start == 0 || (start > 0 && text.at(start - 1) == QLatin1Char('\n'));
    const QStringView after = QStringView(text).mid(end);
    // With a three-character quote at 0..3 followed by two line feeds, the span becomes 0..5.
    if (starts_line && after.startsWith(QStringLiteral("\n\n"))) return {start, end + 2};
    if (after.startsWith(QLatin1Char('\n'))) return {start, end + 1};
    return quote;
}

QPoint quote_delete_button_position(int x, int y, int w, int area_width) {
    // With x 90, w 12 and an area 100 wide, the button goes to min(100, 84), so 84.
    return {std::min(x + w - 2, std::max(area_width - 16, 0)), std::max(y - 2, 0)};
}

QString expand_quotes(QString text, const std::vector<QuoteRange>& quotes,
                      QHash<QString, QString>& quote_map) {
    for (auto it = quotes.rbegin(); it != quotes.rend(); ++it) {
        const auto [start, end] = *it;
        if (start < 0 || end > text.size() || start >= end) continue;
        const QString token = text.mid(start, end - start);
        const QString full = quote_map.contains(token) ? quote_map.take(token) : token;
        text.replace(start, end - start, full);
    }
    return text;
}

}  // namespace tessomir
