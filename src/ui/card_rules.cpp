// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card_rules.h"

#include "core/constants.h"
#include "core/json.h"
#include "core/qt_strings.h"
#include "core/text.h"
#include "ui/theme.h"

namespace tessomir::ui::cards {

namespace {

// Builds the cards of the two panes as plain data: transcript_card and supervisor_card each give
// an ordered list of text runs with tag names, and the two style tables say how those tags look.
// The icon stands apart: its tag name carries the message's list index, so the same name leads
// back to the message for a click or a colour, and its style is made per colour. The suggestion
// functions add the prefix that suggestion_fingerprint takes off again, so a text can be compared
// with or without it. No state is kept between calls; the constants come from the header and the
// theme.
const QString NL = QStringLiteral("\n");
const QString TWO_BLANKS = QStringLiteral("  ");

// Empty text counts as no number, which matters for a name such as "analysis_": split at "_" it
// still has two parts, the second empty. Only 0 to 9 pass, so the signs and surrounding blanks
// that toInt would take are refused before it sees them.
bool all_ascii_digits(const QString& s) {
    if (s.isEmpty()) {
        return false;
    }
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Expects text that all_ascii_digits has passed, so the result is never negative and callers need
// to check only the upper bound. Leading zeros are harmless: "007" gives 7. A value above the int
// range, such as "2147483648", gives none.
std::optional<int> to_index(const QString& digits) {
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok) {
        return std::nullopt;  // more digits than any list can have
    }
    return n;
}

// A string is taken bare because dump() would put it in quotes and escape it. Other values are
// shown as JSON text: 3 as "3", a list as ["a","b"].
QString value_text(const Json& value) {
    if (value.is_string()) {
        return to_qstring(value.get<std::string>());
    }
    return to_qstring(value.dump());
}

// An argument given as nullopt leaves that property unset in the style, which is different from
// setting it to a default.
TagStyle style(std::optional<QString> fg, std::optional<QString> bg, std::optional<int> size,
               std::optional<bool> bold = std::nullopt) {
    TagStyle s;
    if (fg) s.foreground = QColor(*fg);
    if (bg) s.background = QColor(*bg);
    s.font_size = size;
    s.bold = bold;
    return s;
}

// The fixed runs of a card header (bar, time, role word) and the icon need no shaping.
TagStyle plain(TagStyle s) {
    s.plain_script = true;
    return s;
}

// First and wrapped lines get the same left margin, so a long paragraph keeps one straight edge.
// Without a spacing both vertical values stay as they were in `s`.
TagStyle with_margins(TagStyle s, int left, int right, std::optional<int> spacing = std::nullopt) {
    s.left_margin_first = left;
    s.left_margin_wrapped = left;
    s.right_margin = right;
    if (spacing) {
        s.spacing_above = *spacing;
        s.spacing_below = *spacing;
    }
    return s;
}

}  // namespace

// ---- transcript ----

QString icon_tag(int index) {
    return tag::ANALYSIS_PREFIX + QString::number(index);
}

// "analysis_12" gives 12. "card_gap" fails on its second part and "card_role_c" on having three,
// so the ordinary card tags are not taken for icons.
std::optional<int> icon_tag_number(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() != 2 || !all_ascii_digits(parts[1])) {
        return std::nullopt;
    }
    return to_index(parts[1]);
}

// Stricter than icon_tag_number: the first part must match too. It has to agree with
// tag::ANALYSIS_PREFIX, from which icon_tag builds the names; a change to that prefix needs the
// same change here, or clicks find no index.
std::optional<int> clicked_icon_index(const QString& name) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() != 2 || parts[0] != QLatin1String("analysis") ||
        !all_ascii_digits(parts[1])) {
        return std::nullopt;
    }
    return to_index(parts[1]);
}

QString icon_color(bool analysed, bool analyzing) {
    return (analysed || analyzing) ? ICON_ANALYSED : ICON_NOT_ANALYSED;
}

// The bound is tested before the list is indexed, since a tag's number may be past the end of the
// list passed in. With 3 messages "analysis_2" is looked up, while "analysis_3" gets the colour of
// an icon not analysed.
QString analysis_icon_color(const QString& name, const QList<ConversationMessage>& messages,
                            const QSet<int>& analyzing) {
    const std::optional<int> n = icon_tag_number(name);
    if (!n || *n >= messages.size()) {
        return ICON_NOT_ANALYSED;
    }
    return icon_color(has_analysis(messages[*n].analysis), analyzing.contains(*n));
}

QList<AnalysisLine> analysis_lines(const QString& trainee_role, const Json& analysis) {
    QList<AnalysisLine> lines;
    if (!analysis.is_object()) {
        return lines;
    }
    // A missing key and an empty value are treated alike: no line, not a label with nothing after
    // it. The order of the calls below is the order of the lines on the card.
    auto add = [&](const char* key, const QString& tag_name, const QString& label) {
        const auto it = analysis.find(key);
        if (it != analysis.end() && json_truthy(*it)) {
            lines.append(AnalysisLine{tag_name, label + value_text(*it)});
        }
    };
    add("technique", tag::TECH, LABEL_TECHNIQUE);
    if (trainee_role == Role::COUNSELOR) {
        add("highlight", tag::HIGHLIGHT, LABEL_HIGHLIGHT);
        add("weakness", tag::WEAKNESS, LABEL_WEAKNESS);
    } else {
        add("goal", tag::GOAL, LABEL_GOAL);
    }
    return lines;
}

// The accent follows the speaker word, while the icon depends on is_counselor_message. Each run
// but the two outer gaps also carries the card background tag. A card with an icon and one
// analysis line has 12 runs: seven up to the body, the icon, a line end, the analysis line, the
// pad and the gap.
QList<CardRun> transcript_card(const TranscriptCardInput& in) {
    const QString word = speaker_word(in.trainee_role, in.entry_role);
    const bool counselor_accent = word == Role::COUNSELOR;
    const QString& bar = counselor_accent ? tag::BAR_C : tag::BAR_K;
    const QString& role = counselor_accent ? tag::CARD_ROLE_C : tag::CARD_ROLE_K;
    const QString& bg = tag::CARD_BG;

    QList<CardRun> runs;
    runs.append({NL, {tag::CARD_GAP}});
    runs.append({NL, {tag::CARD_PAD, bg}});
    runs.append({BAR, {bar, bg}});
    runs.append({in.time_text + TWO_BLANKS, {tag::CARD_TIME, bg}});
    runs.append({word, {role, bg}});
    runs.append({NL, {tag::CARD_NL, bg}});
    runs.append({TWO_BLANKS + in.content, {tag::CARD_BODY, bg}});
    // The icon comes before the line end that closes the body, so it sits on the body's last line.
    if (is_counselor_message(in.trainee_role, in.entry_role)) {
        runs.append({ICON, {icon_tag(in.index), bg}});
    }
    runs.append({NL, {tag::CARD_NL, bg}});
    for (const AnalysisLine& line : analysis_lines(in.trainee_role, in.analysis)) {
        runs.append({line.text + NL, {line.tag, bg}});
    }
    runs.append({NL, {tag::CARD_PAD, bg}});
    runs.append({NL, {tag::CARD_GAP}});
    return runs;
}

// The digits are cut from the text as they stand, with no time zone conversion: the part after "T"
// in "...T09:30:12" gives "09:30", and "14:05:33" without a "T" gives "14:05".
QString fmt_timestamp(const QString& timestamp, const QDateTime& now) {
    if (timestamp.isEmpty()) {
        return now.toString(QStringLiteral("HH:mm"));
    }
    const qsizetype t = timestamp.indexOf(QLatin1Char('T'));
    if (t >= 0) {
        return text::first_code_points(timestamp.mid(t + 1), 5);
    }
    return text::first_code_points(timestamp, 5);
}

// Body, bars and analysis lines follow `size`; time and role keep the small theme size, and gap,
// pad and line-end runs have fixed sizes. Icon tags are absent because their names hold an index:
// icon_tag_style supplies their look.
QHash<QString, TagStyle> transcript_tag_styles(int size) {
    const QString& card = Theme::CARD_BG;
    const TagStyle body = with_margins(style(Theme::COLOR_TEXT, card, size, false), 20, 10, 2);
    // Analysis text is one pixel smaller than the body, 13 for a size of 14, but has the body's
    // margins so both line up.
    auto analysis = [&](const QString& fg) {
        return with_margins(style(fg, Theme::COLOR_ANALYSIS_BG, size - 1, false), 20, 10, 2);
    };
    return {
        {tag::CARD_GAP, style(std::nullopt, Theme::COLOR_BG, 6)},
        {tag::CARD_PAD, style(std::nullopt, card, 4)},
        {tag::CARD_NL, style(std::nullopt, card, 2)},
        {tag::BAR_C, plain(style(Theme::CARD_COUNSELOR_ACCENT, card, size, true))},
        {tag::BAR_K, plain(style(Theme::CARD_CLIENT_ACCENT, card, size, true))},
        {tag::CARD_TIME, plain(style(Theme::COLOR_TEXT_SECONDARY, card, Theme::FONT_SIZE_SMALL, false))},
        {tag::CARD_ROLE_C, plain(style(Theme::CARD_COUNSELOR_ACCENT, card, Theme::FONT_SIZE_SMALL, true))},
        {tag::CARD_ROLE_K, plain(style(Theme::CARD_CLIENT_ACCENT, card, Theme::FONT_SIZE_SMALL, true))},
        {tag::CARD_BODY, body},
        {tag::TECH, analysis(Theme::COLOR_WARNING)},
        {tag::GOAL, analysis(Theme::COLOR_SUCCESS)},
        {tag::HIGHLIGHT, analysis(Theme::COLOR_SUCCESS)},
        {tag::WEAKNESS, analysis(Theme::COLOR_ERROR)},
        {tag::CARD_BG, with_margins(style(std::nullopt, card, std::nullopt), 4, 4)},
    };
}

TagStyle icon_tag_style(const QString& color) {
    TagStyle s = plain(style(color, Theme::CARD_BG, std::nullopt));
    // A monochrome magnifier, so the icon shows its state colour (a colour emoji would ignore
    // it). The base font and the fallbacks serve where neither face is installed.
    s.font_families = ICON_FONT_FAMILIES;
    return s;
}

TagStyle loading_tag_style() {
    return style(LOADING_COLOR, Theme::CARD_BG, std::nullopt);
}

// ---- supervisor pane ----

QString supervisor_label(const QString& speaker) {
    // The system speaker is labelled as the supervisor too.
    return speaker == SPEAKER_ME ? SPEAKER_ME : SPEAKER_SUPERVISOR;
}

// Prefixes are removed wherever they occur, not just in front. Trimming comes last, as a removed
// prefix or a replaced line feed can leave blanks at the ends. The suggestion "ab\ncd" and its
// text from suggestion_card_text both give "ab cd".
QString suggestion_fingerprint(const QString& text) {
    QString s = text;
    s.remove(SUGGESTION_PREFIX);
    s.remove(IMPROVEMENT_PREFIX);
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// Whoever is not SPEAKER_ME gets the supervisor's bar and role tags, in step with
// supervisor_label. The body has no line end of its own: the pad run after it closes its line.
QList<CardRun> supervisor_card(const QString& speaker, const QString& text,
                               const QString& time_text) {
    const bool me = speaker == SPEAKER_ME;
    const QString& card = tag::SV_CARD;
    return {
        {NL, {tag::SV_GAP}},
        {NL, {tag::SV_PAD, card}},
        {BAR, {me ? tag::SV_BAR_ME : tag::SV_BAR_SV, card}},
        {time_text + TWO_BLANKS, {tag::SV_TIME, card}},
        {supervisor_label(speaker), {me ? tag::SV_ROLE_ME : tag::SV_ROLE_SV, card}},
        {NL, {tag::SV_NL, card}},
        {TWO_BLANKS + text, {tag::SV_BODY, card}},
        {NL, {tag::SV_PAD, card}},
        {NL, {tag::SV_GAP}},
    };
}

// Built like the transcript table, with its own body margins and spacing. Each tag used in
// supervisor_card has its entry here.
QHash<QString, TagStyle> supervisor_tag_styles(int size) {
    const QString& card = Theme::CARD_BG;
    return {
        {tag::SV_GAP, style(std::nullopt, Theme::COLOR_BG, 6)},
        {tag::SV_PAD, style(std::nullopt, card, 4)},
        {tag::SV_NL, style(std::nullopt, card, 2)},
        {tag::SV_TIME, plain(style(Theme::COLOR_TEXT_SECONDARY, card, Theme::FONT_SIZE_SMALL, false))},
        {tag::SV_BAR_ME, plain(style(Theme::SUPERVISOR_MY_ACCENT, card, size, true))},
        {tag::SV_BAR_SV, plain(style(Theme::SUPERVISOR_CARD_ACCENT, card, size, true))},
        {tag::SV_ROLE_ME, plain(style(Theme::SUPERVISOR_MY_ACCENT, card, Theme::FONT_SIZE_SMALL, true))},
        {tag::SV_ROLE_SV, plain(style(Theme::SUPERVISOR_CARD_ACCENT, card, Theme::FONT_SIZE_SMALL, true))},
        {tag::SV_BODY, with_margins(style(Theme::COLOR_TEXT, card, size, false), 18, 8, 3)},
        {tag::SV_CARD, with_margins(style(std::nullopt, card, std::nullopt), 4, 4)},
    };
}

// Old prefixes go first so the card never shows two in a row, and an improvement prefix is turned
// into the plain suggestion one. Line feeds inside the text stay, unlike in the fingerprint.
std::optional<QString> suggestion_card_text(const QString& suggestion) {
    if (suggestion.isEmpty()) {
        return std::nullopt;
    }
    QString s = suggestion;
    s.remove(SUGGESTION_PREFIX);
    s.remove(IMPROVEMENT_PREFIX);
    return SUGGESTION_PREFIX + s.trimmed();
}

QString failure_card_text(const QString& error) {
    return SUGGESTION_PREFIX + ANALYSIS_FAILED + error;
}

}  // namespace tessomir::ui::cards
