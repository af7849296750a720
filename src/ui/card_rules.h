// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the transcript and supervisor cards, as data: which runs of text a card is made
// of and which tags each carries, the tag styles, the analysis lines per role, the icon colour,
// the time texts and the supervisor pane's fingerprints. The views only insert what these give.
#include "core/conversation.h"
#include "core/json_fwd.h"
#include "ui/tagged_text_view.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessomir::ui::cards {

// ---- texts ----
inline const QString BAR = QStringLiteral(" \u258C ");
inline const QString ICON = QStringLiteral("  \U0001F50D");
inline const QString LOADING_MARK = QStringLiteral(" \u23F3分析中...");
inline const QString SUGGESTION_PREFIX = QStringLiteral("\U0001F4A1 建议：");
inline const QString IMPROVEMENT_PREFIX = QStringLiteral("\U0001F4A1 改进建议：");
inline const QString ANALYSIS_FAILED = QStringLiteral("分析请求失败: ");
inline const QString SPEAKER_ME = QStringLiteral("我");
inline const QString SPEAKER_SUPERVISOR = QStringLiteral("督导师");
inline const QString SPEAKER_SYSTEM = QStringLiteral("系统");
inline const QString LABEL_TECHNIQUE = QStringLiteral("【技术】");
inline const QString LABEL_GOAL = QStringLiteral("【目的】");
inline const QString LABEL_HIGHLIGHT = QStringLiteral("【精彩点】");
inline const QString LABEL_WEAKNESS = QStringLiteral("【不足】");

// ---- icon colours ----
inline const QString ICON_NOT_ANALYSED = QStringLiteral("#5DADE2");
inline const QString ICON_ANALYSED = QStringLiteral("#95A5A6");
inline const QString ICON_HOVER = QStringLiteral("#E74C3C");
inline const QString LOADING_COLOR = QStringLiteral("#F39C12");

// Monochrome faces with the magnifier: Windows, then Linux (fonts-symbola).
inline const QStringList ICON_FONT_FAMILIES = {QStringLiteral("Segoe UI Symbol"),
                                               QStringLiteral("Symbola")};

// ---- tag names ----
namespace tag {
inline const QString CARD_GAP = QStringLiteral("card_gap");
inline const QString CARD_PAD = QStringLiteral("card_pad");
inline const QString CARD_NL = QStringLiteral("card_nl");
inline const QString BAR_C = QStringLiteral("bar_c");
inline const QString BAR_K = QStringLiteral("bar_k");
inline const QString CARD_TIME = QStringLiteral("card_time");
inline const QString CARD_ROLE_C = QStringLiteral("card_role_c");
inline const QString CARD_ROLE_K = QStringLiteral("card_role_k");
inline const QString CARD_BODY = QStringLiteral("card_body");
inline const QString TECH = QStringLiteral("tech");
inline const QString GOAL = QStringLiteral("goal");
inline const QString HIGHLIGHT = QStringLiteral("highlight");
inline const QString WEAKNESS = QStringLiteral("weakness");
inline const QString CARD_BG = QStringLiteral("card_bg");
inline const QString LOADING = QStringLiteral("loading");
inline const QString ANALYSIS_PREFIX = QStringLiteral("analysis_");

inline const QString SV_GAP = QStringLiteral("sv_gap");
inline const QString SV_PAD = QStringLiteral("sv_pad");
inline const QString SV_NL = QStringLiteral("sv_nl");
inline const QString SV_TIME = QStringLiteral("sv_time");
inline const QString SV_BAR_ME = QStringLiteral("sv_bar_me");
inline const QString SV_BAR_SV = QStringLiteral("sv_bar_sv");
inline const QString SV_ROLE_ME = QStringLiteral("sv_role_me");
inline const QString SV_ROLE_SV = QStringLiteral("sv_role_sv");
inline const QString SV_BODY = QStringLiteral("sv_body");
inline const QString SV_CARD = QStringLiteral("sv_card");
}  // namespace tag

// One piece of a card: its text and exactly the tags it carries.
using CardRun = TaggedText;

// ---- transcript ----

// "analysis_<index>"
QString icon_tag(int index);
// The colour rule's reading of a tag name: split at "_", exactly two parts, the second all
// digits. Any first part is accepted.
std::optional<int> icon_tag_number(const QString& tag);
// The click's reading: exactly "analysis" and a string of digits.
std::optional<int> clicked_icon_index(const QString& tag);
// Grey when analysed or being analysed, light blue otherwise.
QString icon_color(bool analysed, bool analyzing);
// The colour an icon tag should have now; light blue for a name that is not an icon tag or a
// number outside the list.
QString analysis_icon_color(const QString& tag, const QList<ConversationMessage>& messages,
                            const QSet<int>& analyzing);

struct AnalysisLine {
    QString tag;
    QString text;  // label and value, without the line end
    bool operator==(const AnalysisLine&) const = default;
};
// The lines shown under a card: technique and goal in the client role; technique, highlight
// and weakness in the counsellor role; each only when its value is non-empty.
QList<AnalysisLine> analysis_lines(const QString& trainee_role, const Json& analysis);

struct TranscriptCardInput {
    QString trainee_role;
    QString entry_role;  // "system_display", "user" or "assistant"
    QString content;
    Json analysis;
    int index = 0;      // position in the conversation list
    QString time_text;  // "HH:MM"
};
// The runs of one transcript card, card_bg included on the runs it covers.
QList<CardRun> transcript_card(const TranscriptCardInput& input);

// The time shown on a re-rendered card: now for an empty text, the five characters after the
// first "T", or else the first five characters.
QString fmt_timestamp(const QString& timestamp, const QDateTime& now);

// Styles of every transcript card tag at a transcript font size (pixels).
QHash<QString, TagStyle> transcript_tag_styles(int chat_font_size);
TagStyle icon_tag_style(const QString& color);
TagStyle loading_tag_style();

// ---- supervisor pane ----

// "我" for the trainee's own cards, "督导师" for every other speaker.
QString supervisor_label(const QString& speaker);
// The text a card is compared by: the two suggestion prefixes removed, line feeds made blanks,
// surrounding white space trimmed.
QString suggestion_fingerprint(const QString& text);
// The runs of one supervisor card, sv_card included on the runs it covers.
QList<CardRun> supervisor_card(const QString& speaker, const QString& text,
                               const QString& time_text);
QHash<QString, TagStyle> supervisor_tag_styles(int supervisor_font_size);

// A suggestion as its card shows it: prefixes removed, trimmed, "💡 建议：" in front; none for
// an empty suggestion.
std::optional<QString> suggestion_card_text(const QString& suggestion);
// The card of an analysis that failed: "💡 建议：分析请求失败: {error}".
QString failure_card_text(const QString& error);

}  // namespace tessomir::ui::cards
