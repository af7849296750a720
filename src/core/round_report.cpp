// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/round_report.h"

#include "core/constants.h"
#include "core/conversation.h"
#include "core/qt_strings.h"
#include "core/text.h"

#include <QHash>
#include <algorithm>

namespace tessomir {
namespace {

// Punctuation a model leaves at the end of a technique name.
bool is_trailing_punctuation(QChar c) {
    // Blanks count as well, because chopping a mark can expose one: "倾听 。" loses the mark first
    // and then the space before it.
    static const QString marks = QStringLiteral("。.，,；;！!、：:?？");
    return marks.contains(c) || c.isSpace();
}

QString field_text(const Json& analysis, const char* key) {
    const auto it = analysis.find(key);
    // A missing member and a value json_truthy rejects both give empty text, which the callers
    // treat as nothing to report.
    if (it == analysis.end() || !json_truthy(*it)) {
        return {};
    }
    // Other value types are shown as the model wrote them, as the transcript cards do.
    return it->is_string() ? to_qstring(it->get<std::string>()) : to_qstring(it->dump());
}

QString excerpt_of(const QString& content) {
    // Collapses line breaks and runs of blanks first, so the excerpt fits on one line and blanks
    // do not use up its length.
    const QString flat = content.simplified();
    QString cut = text::first_code_points(flat, REPORT_EXCERPT_CHARS);
    // Cutting by code points keeps surrogate pairs whole. Both sizes are in UTF-16 units, so cut
    // is shorter only when something was dropped: 20 characters stay as they are, 21 become 20 and
    // "…".
    if (cut.size() < flat.size()) {
        cut += QStringLiteral("…");
    }
    return cut;
}

// The fallback mappings of a failed request or an unparseable reply are the only ones that
// carry "raw"; their suggestion says what went wrong, not what to do.
bool is_failed_analysis(const Json& analysis) {
    return analysis.contains("raw");
}

std::optional<int> level_of(const Json& state, const char* key) {
    const auto it = state.find(key);
    // Only JSON numbers count. The text "7" or a boolean gives no level.
    if (it == state.end() || !it->is_number()) {
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        return static_cast<int>(it->get<long long>());
    }
    // The fraction is cut off, so 7.9 reads as 7.
    return static_cast<int>(it->get<double>());
}

// Shared by both build_round_report overloads. It fills the counts, the lists and the previous
// state, and leaves summary and state to the caller.
RoundReport report_of_messages(const std::vector<SessionMessage>& messages, const Session* previous) {
    RoundReport report;
    QHash<QString, size_t> technique_slot;
    for (const SessionMessage& message : messages) {
        if (message.speaker != Role::COUNSELOR) {
            continue;
        }
        // Numbered before the analysis is looked at, so utterances without one still take a
        // number. If the second of three has no analysis, the third is still reported as number 3
        // and can be found in the transcript.
        const int number = ++report.counselor_utterances;
        if (!has_analysis(message.analysis)) {
            continue;
        }
        // Failed analyses are counted here too, so failed is a part of analysed and
        // report_sections can subtract it.
        ++report.analysed;
        if (is_failed_analysis(message.analysis)) {
            ++report.failed;
            continue;
        }
        const Json& a = message.analysis;
        const QString excerpt = excerpt_of(message.content);
        const QString technique = normalise_technique(field_text(a, "technique"));
        if (!technique.isEmpty()) {
            // technique_slot maps a name to its index in report.techniques. Names are appended in
            // order of first use, and an index stays valid when the vector reallocates, which a
            // pointer would not.
            const auto found = technique_slot.constFind(technique);
            if (found == technique_slot.cend()) {
                technique_slot.insert(technique, report.techniques.size());
                report.techniques.push_back({technique, 1});
            } else {
                ++report.techniques[found.value()].count;
            }
        }
        // Appends one field of this analysis and tells whether it had any text. Trimming comes
        // first, so a value of blanks alone adds no item and does not raise with_weakness.
        auto add = [&](std::vector<ReportItem>& list, const char* key) {
            const QString value = field_text(a, key).trimmed();
            if (!value.isEmpty()) {
                list.push_back({value, number, excerpt});
            }
            return !value.isEmpty();
        };
        add(report.highlights, "highlight");
        if (add(report.weaknesses, "weakness")) {
            ++report.with_weakness;
        }
        add(report.goals, "goal");
        add(report.suggestions, "suggestion");
    }
    // Sorting waits until the loop is over because it moves entries away from the indexes in
    // technique_slot. Being stable, it keeps techniques with equal counts in order of first use.
    std::stable_sort(report.techniques.begin(), report.techniques.end(),
                     [](const TechniqueCount& a, const TechniqueCount& b) { return a.count > b.count; });
    // A previous round with an empty state reads as none, so the report then looks the same as for
    // a first round.
    if (previous) {
        report.previous = read_state(previous->state_after);
    }
    return report;
}

QString level_text(std::optional<int> v) {
    return v ? QString::number(*v) : QStringLiteral("—");
}

QString yes_no(bool v) {
    return v ? QStringLiteral("有") : QStringLiteral("无");
}

// All three strings go into one arg call, which substitutes in a single pass, so a "%2" inside the
// feedback text is left as written.
QString item_line(const ReportItem& item) {
    // The feedback first; the utterance it belongs to after it, for finding it in the transcript.
    return QStringLiteral("%1（第 %2 条发言「%3」）").arg(item.text, QString::number(item.utterance), item.excerpt);
}

}  // namespace

QString normalise_technique(const QString& raw) {
    QString s = raw;
    s.replace(QLatin1Char('('), QChar(0xFF08));   // （
    s.replace(QLatin1Char(')'), QChar(0xFF09));   // ）
    s.replace(QLatin1Char(','), QChar(0xFF0C));   // ，
    // Every run of white space becomes one plain space here, which is why the loop below tests
    // only for that character.
    s = s.simplified();
    // No blank beside the full-width marks: "共情 （反映）" and "共情(反映)" are one name.
    static const QString full_width = QStringLiteral("（），");
    QString out;
    out.reserve(s.size());
    // Drops a space that touches a full-width mark on either side: "共情 (反映)" is "共情 （反映）" by now
    // and leaves as "共情（反映）". Spaces between words stay.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(' ')) {
            const bool after_mark = !out.isEmpty() && full_width.contains(out.back());
            const bool before_mark = i + 1 < s.size() && full_width.contains(s.at(i + 1));
            if (after_mark || before_mark) {
                continue;
            }
        }
        out += c;
    }
    // Runs until the last character is neither a mark nor a blank. A closing parenthesis is kept.
    // A name made only of such marks ends up empty, and report_of_messages then does not count it.
    while (!out.isEmpty() && is_trailing_punctuation(out.back())) {
        out.chop(1);
    }
    return out;
}

std::optional<StateReading> read_state(const Json& state_after) {
    if (!state_after.is_object() || state_after.empty()) {
        return std::nullopt;
    }
    // A non-empty mapping gives a reading even if it holds none of the known keys; its levels are
    // then absent and insight_gained is false.
    StateReading r;
    r.belief_intensity = level_of(state_after, "belief_intensity");
    r.defense_level = level_of(state_after, "defense_level");
    const auto it = state_after.find("insight_gained");
    r.insight_gained = it != state_after.end() && json_truthy(*it);
    return r;
}

RoundReport build_round_report(const Session& round, const Session* previous) {
    RoundReport report = report_of_messages(round.messages, previous);
    report.summary = round.summary;
    report.state = read_state(round.state_after);
    return report;
}

RoundReport build_round_report(const std::vector<Json>& round_records, const Session* previous) {
    std::vector<SessionMessage> messages;
    messages.reserve(round_records.size());
    for (const Json& record : round_records) {
        // Entries that are not objects are dropped before numbering, so they do not shift the
        // utterance numbers.
        if (!record.is_object()) {
            continue;
        }
        // A missing field or one that is not a string reads as empty text.
        const auto field = [&](const char* key) {
            const auto it = record.find(key);
            return it != record.end() && it->is_string() ? to_qstring(it->get<std::string>()) : QString();
        };
        const auto analysis = record.find("analysis");
        // An empty timestamp is replaced by the current time in the SessionMessage constructor;
        // the report does not read it.
        messages.emplace_back(field("speaker"), field("content"),
                              analysis == record.end() ? Json() : *analysis, field("timestamp"));
    }
    return report_of_messages(messages, previous);
}

QString trend_arrow(std::optional<int> current, std::optional<int> previous) {
    if (!current || !previous) {
        return {};
    }
    if (*current > *previous) return QStringLiteral("↑");
    if (*current < *previous) return QStringLiteral("↓");
    return QStringLiteral("=");
}

// The overview and state sections are always present; the others appear only when they have
// content. The order of the pushes is the order shown.
std::vector<ReportSection> report_sections(const RoundReport& r, ReportPerspective perspective) {
    const bool observer = perspective == ReportPerspective::Observer;
    std::vector<ReportSection> out;
    if (!r.summary.isEmpty()) {
        out.push_back({ReportTexts::SUMMARY, {r.summary}});
    }

    ReportSection overview{ReportTexts::OVERVIEW, {}};
    overview.lines << QStringLiteral("%1发言 %2 条，已分析 %3 条")
                          .arg(observer ? QStringLiteral("AI 咨询师") : QStringLiteral("咨询师"))
                          .arg(r.counselor_utterances)
                          .arg(r.analysed);
    if (r.failed > 0) {
        overview.lines << QStringLiteral("其中 %1 条分析未成功（请求失败或返回格式异常），不计入下面的内容").arg(r.failed);
    }
    // With 5 analysed and 1 failed, 4 are usable, and 2 weaknesses show as "2 / 4".
    const int usable = r.analysed - r.failed;
    if (usable == 0) {
        // A trainee sees the weakness line even at zero; an observer sees it only when there is a
        // weakness to show.
        overview.lines << ReportTexts::NOTHING_ANALYSED;
    } else if (!observer || r.with_weakness > 0) {
        overview.lines << QStringLiteral("有不足的发言 %1 / %2 条").arg(r.with_weakness).arg(usable);
    }
    out.push_back(overview);

    if (!r.techniques.empty()) {
        ReportSection s{observer ? ReportTexts::TECHNIQUES_SEEN : ReportTexts::TECHNIQUES_USED, {}};
        for (const TechniqueCount& t : r.techniques) {
            s.lines << QStringLiteral("%1 × %2").arg(t.name).arg(t.count);
        }
        out.push_back(s);
    }
    auto items = [&](const QString& heading, const std::vector<ReportItem>& list) {
        // An empty list leaves no bare heading behind.
        if (list.empty()) return;
        ReportSection s{heading, {}};
        for (const ReportItem& item : list) s.lines << item_line(item);
        out.push_back(s);
    };
    items(ReportTexts::HIGHLIGHTS, r.highlights);
    items(ReportTexts::WEAKNESSES, r.weaknesses);
    items(ReportTexts::GOALS, r.goals);
    items(observer ? ReportTexts::SUGGESTIONS_OBSERVER : ReportTexts::SUGGESTIONS_TRAINEE, r.suggestions);

    ReportSection state{ReportTexts::STATE, {}};
    if (!r.state) {
        state.lines << QStringLiteral("本轮没有状态评估。");
    } else {
        // Builds one line from the current and previous level. A change from 8 to 6 gives
        // "核心信念强度：6（上一轮 8，↓）".
        auto level = [&](const QString& label, std::optional<int> now, std::optional<int> before) {
            QString line = QStringLiteral("%1：%2").arg(label, level_text(now));
            if (r.previous) {
                const QString arrow = trend_arrow(now, before);
                // trend_arrow is empty when either level is missing, and the comma is then dropped
                // along with it.
                line += QStringLiteral("（上一轮 %1%2）")
                            .arg(level_text(before), arrow.isEmpty() ? QString() : QStringLiteral("，") + arrow);
            } else {
                line += QStringLiteral("（无上一轮评估）");
            }
            return line;
        };
        state.lines << level(QStringLiteral("核心信念强度"), r.state->belief_intensity,
                             r.previous ? r.previous->belief_intensity : std::nullopt);
        state.lines << level(QStringLiteral("防御水平"), r.state->defense_level,
                             r.previous ? r.previous->defense_level : std::nullopt);
        QString insight = QStringLiteral("重大领悟：%1").arg(yes_no(r.state->insight_gained));
        if (r.previous) {
            insight += QStringLiteral("（上一轮 %1）").arg(yes_no(r.previous->insight_gained));
        }
        state.lines << insight;
    }
    out.push_back(state);
    return out;
}

}  // namespace tessomir
