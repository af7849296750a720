// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/progress_series.h"

#include "core/text.h"

#include <algorithm>

namespace tessomir {
namespace {

// Turns saved rounds into chart points, and the points into line pieces and hover text.
// progress_series takes its figures from each round's report and clamps the two state levels; a
// level that is absent stays empty, and progress_segments ends the current piece there.
std::optional<double> clamped(std::optional<int> v) {
    if (!v) return std::nullopt;
    return static_cast<double>(std::clamp(*v, PROGRESS_AXIS_MIN, PROGRESS_AXIS_MAX));
}

}  // namespace

std::vector<ProgressPoint> progress_series(const std::vector<Session>& rounds) {
    std::vector<ProgressPoint> out;
    out.reserve(rounds.size());
    for (size_t i = 0; i < rounds.size(); ++i) {
        const Session& round = rounds[i];
        const RoundReport report = build_round_report(round, nullptr);
        ProgressPoint p;
        p.round = static_cast<int>(i) + 1;
        p.time = text::readable_minutes(round.timestamp);
        p.summary = round.summary;
        if (report.state) {
            p.belief = clamped(report.state->belief_intensity);
            p.defense = clamped(report.state->defense_level);
            p.insight = report.state->insight_gained;
        }
        // Failed analyses leave the divisor too: 10 analysed, 2 failed and 4 with a weakness give
        // 4 / 8 = 0.5.
        p.analysed = report.analysed - report.failed;
        p.with_weakness = report.with_weakness;
        if (p.analysed > 0) {
            p.weakness_share = static_cast<double>(p.with_weakness) / p.analysed;
        }
        const size_t top = std::min<size_t>(PROGRESS_TOP_TECHNIQUES, report.techniques.size());
        p.top_techniques.assign(report.techniques.begin(), report.techniques.begin() + static_cast<long>(top));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<std::vector<QPointF>> progress_segments(const std::vector<ProgressPoint>& points, ProgressScale scale) {
    std::vector<std::vector<QPointF>> pieces;
    std::vector<QPointF> current;
    for (const ProgressPoint& p : points) {
        const auto& value = scale == ProgressScale::Belief ? p.belief : p.defense;
        if (value) {
            // x is the round number, not an index in the piece, so a gap keeps its width: values
            // 5, none, 7, 6 give the pieces (1,5) and (3,7),(4,6).
            current.emplace_back(p.round, *value);
        } else if (!current.empty()) {
            pieces.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before reuse.
            current.clear();
        }
    }
    // The last run has no gap after it to close it.
    if (!current.empty()) {
        pieces.push_back(std::move(current));
    }
    return pieces;
}

QString progress_tip(const ProgressPoint& point) {
    const QString summary = point.summary.isEmpty() ? ReportTexts::NO_SUMMARY : point.summary;
    // One arg call with all three texts, so a "%1" inside a summary is not replaced in turn.
    return QStringLiteral("第 %1 轮 · %2\n%3").arg(QString::number(point.round), point.time, summary);
}

}  // namespace tessomir
