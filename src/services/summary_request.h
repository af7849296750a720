// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request text that asks the model for a round summary and a state assessment.
#include "core/json_fwd.h"

#include <QString>
#include <vector>

namespace tessomir {

// "{speaker}: {content}" per round record, joined by line feeds; a missing speaker reads
// "未知", a missing content "". Throws Error for a record that is not a mapping.
QString summary_conversation_text(const std::vector<Json>& round_records);
// The whole user prompt around that conversation text.
QString build_summary_prompt(const std::vector<Json>& round_records);

extern const QString kNoRealConversation;  // "本次咨询无实质对话。"

}  // namespace tessomir
