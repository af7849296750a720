// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor's feedback on one round, gathered from the stored analyses of its counsellor
// utterances: counts, techniques, highlights, weaknesses, suggestions and the client's state
// against the round before. A pure function of the records; the viewers and the export only
// show its result.
#include "core/json.h"
#include "core/records.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessomir {

// Whose utterances were analysed: the trainee's own as counsellor, or the AI counsellor's
// lines that the trainee, as client, watched.
enum class ReportPerspective { Trainee, Observer };

// Utterance excerpts in the report: the first this many characters.
inline constexpr int REPORT_EXCERPT_CHARS = 20;

struct TechniqueCount {
    QString name;    // the normalised text, as first seen
    int count = 0;
    bool operator==(const TechniqueCount&) const = default;
};

// One analysis field, with the counsellor utterance it belongs to.
struct ReportItem {
    QString text;
    int utterance = 0;    // 1-based among the round's counsellor utterances
    QString excerpt;      // that utterance's first REPORT_EXCERPT_CHARS characters, "…" when cut
    bool operator==(const ReportItem&) const = default;
};

struct StateReading {
    std::optional<int> belief_intensity;   // absent when the stored value is not a number
    std::optional<int> defense_level;
    bool insight_gained = false;
    bool operator==(const StateReading&) const = default;
};

struct RoundReport {
    int counselor_utterances = 0;
    int analysed = 0;          // analysis is a mapping with at least one non-empty value
    int failed = 0;            // of those, the fallback mappings of a failed request or reply
    int with_weakness = 0;     // analysed, not failed, with a non-empty weakness
    std::vector<TechniqueCount> techniques;   // most used first, ties in order of first use
    std::vector<ReportItem> highlights;
    std::vector<ReportItem> weaknesses;
    std::vector<ReportItem> goals;
    std::vector<ReportItem> suggestions;
    QString summary;
    std::optional<StateReading> state;      // none: the round has no stored state
    std::optional<StateReading> previous;   // the round before's state, when there is one
    bool operator==(const RoundReport&) const = default;
};

// Trim, drop trailing punctuation, one form of commas and parentheses. Empty stays empty.
QString normalise_technique(const QString& text);

// The state mapping's reading; none for an empty or non-object value.
std::optional<StateReading> read_state(const Json& state_after);

// A saved round; previous is the round saved before it (or null for the first).
RoundReport build_round_report(const Session& round, const Session* previous);
// The round in progress from its round records ({speaker, content, analysis, timestamp});
// it has no summary or state yet. previous is the last saved round, or null.
RoundReport build_round_report(const std::vector<Json>& round_records, const Session* previous);

// "↑", "↓" or "=" from the previous value to the current one; empty when either is missing.
QString trend_arrow(std::optional<int> current, std::optional<int> previous);

// The report as titled sections of lines, the words the viewers and the exports share.
struct ReportSection {
    QString heading;
    QStringList lines;
    bool operator==(const ReportSection&) const = default;
};
std::vector<ReportSection> report_sections(const RoundReport& report, ReportPerspective perspective);

namespace ReportTexts {
inline const QString TITLE = QStringLiteral("督导报告");
inline const QString SUMMARY = QStringLiteral("本轮摘要");
inline const QString NO_SUMMARY = QStringLiteral("（无摘要）");
inline const QString OVERVIEW = QStringLiteral("概况");
inline const QString TECHNIQUES_USED = QStringLiteral("使用的技术");
inline const QString TECHNIQUES_SEEN = QStringLiteral("观察到的技术");
inline const QString HIGHLIGHTS = QStringLiteral("精彩点");
inline const QString WEAKNESSES = QStringLiteral("不足");
inline const QString GOALS = QStringLiteral("谈话目的");
inline const QString SUGGESTIONS_TRAINEE = QStringLiteral("改进建议");
inline const QString SUGGESTIONS_OBSERVER = QStringLiteral("下一步建议");
inline const QString STATE = QStringLiteral("来访者状态");
inline const QString NOTHING_ANALYSED = QStringLiteral("本轮没有已分析的发言。");
}  // namespace ReportTexts

}  // namespace tessomir
