// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the model's round summary: a summary text followed by the client's state as a JSON
// object. Models often ignore the format, so the parser anchors on the last "{" and always
// yields a usable pair.
#include "core/json_fwd.h"

#include <QString>
#include <utility>

namespace tessomir {

// The client's state after a round, as an ordered mapping with exactly the keys
// belief_intensity (1..10), defense_level (1..10), insight_gained (bool).
Json default_state_assessment();  // {8, 7, false}
Json make_state_assessment(int belief_intensity, int defense_level, bool insight_gained);

// (summary, state). Never throws; logs on the AI category where a fallback is taken:
// no "{" -> (whole reply trimmed, default), silently;
// the candidate does not parse -> warning, (whole reply trimmed, default);
// a level that is no integer -> error, ("摘要生成失败。", default).
std::pair<QString, Json> parse_summary_response(const QString& reply);

extern const QString kSummaryFailed;  // "摘要生成失败。"

}  // namespace tessomir
