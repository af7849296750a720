// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two structured requests the engine makes of the chat client, in one place.
#include "core/json_fwd.h"
#include "services/deepseek_service.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace tessomir {

// (summary, state assessment mapping) of the round records; throws on failure.
std::pair<QString, Json> request_round_summary(const DeepSeekService& service,
                                               const std::vector<Json>& round_records);
// The supervisor's analysis of one counsellor utterance; "client" or "counselor".
Json request_analysis(const DeepSeekService& service, const QString& content,
                      const QStringList& context_lines, const QString& therapy,
                      const QString& analysis_role);

}  // namespace tessomir
