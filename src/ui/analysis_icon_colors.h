// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour the transcript gives an analysis icon in each state the engine reports.
#include "engine/analysis_rules.h"

#include <QString>

namespace tessomir::ui {

// Light blue while idle; grey while pending or analysed.
QString icon_state_color(AnalysisIconState state);

}  // namespace tessomir::ui
