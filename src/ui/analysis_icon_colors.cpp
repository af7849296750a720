// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis_icon_colors.h"

#include "ui/card_rules.h"

namespace tessomir::ui {

// Maps both Pending and Analysed to one card colour; Idle leaves the switch and shares the final
// return with any unlisted value.
QString icon_state_color(AnalysisIconState state) {
    switch (state) {
    case AnalysisIconState::Pending:
    case AnalysisIconState::Analysed:
        return cards::ICON_ANALYSED;
    case AnalysisIconState::Idle:
        break;
    }
    return cards::ICON_NOT_ANALYSED;
}

}  // namespace tessomir::ui
