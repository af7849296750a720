// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The growth curve of one client as data: per saved round (by position, 1…n) its state
// levels clamped to the chart's 1–10 axis, insight, hover text, and the share of analysed
// utterances with a weakness and the most used techniques. A round without a stored state
// leaves a gap in the lines: it keeps its place on the axis and breaks the line there.
#include "core/records.h"
#include "core/round_report.h"

#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

namespace tessomir {

inline constexpr int PROGRESS_AXIS_MIN = 1;
inline constexpr int PROGRESS_AXIS_MAX = 10;
inline constexpr int PROGRESS_TOP_TECHNIQUES = 3;
// Fewer saved rounds than this show the empty state instead of a chart.
inline constexpr int PROGRESS_MIN_ROUNDS = 2;

struct ProgressPoint {
    int round = 0;                    // 1-based position in the profile's list
    QString time;                     // the timestamp's first 16 characters
    QString summary;
    std::optional<double> belief;     // clamped to 1–10 for display; none without a state
    std::optional<double> defense;
    bool insight = false;
    int analysed = 0;                 // analysed and not failed
    int with_weakness = 0;
    std::optional<double> weakness_share;   // with_weakness / analysed; none when nothing analysed
    std::vector<TechniqueCount> top_techniques;   // at most three, most used first
    bool operator==(const ProgressPoint&) const = default;
};

std::vector<ProgressPoint> progress_series(const std::vector<Session>& rounds);

enum class ProgressScale { Belief, Defense };
// The line pieces of one scale: runs of consecutive rounds that have a value. A single round
// between two gaps is a piece of one point.
std::vector<std::vector<QPointF>> progress_segments(const std::vector<ProgressPoint>& points, ProgressScale scale);

// "第 {n} 轮 · {time}\n{summary}" for the hover tip.
QString progress_tip(const ProgressPoint& point);

}  // namespace tessomir
