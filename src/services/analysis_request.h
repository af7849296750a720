// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor's analysis request: the prompt for one counsellor utterance and the
// mapping returned when the request fails.
#include "core/json_fwd.h"

#include <QString>
#include <QStringList>

namespace tessomir {

constexpr int kAnalysisContextLines = 10;

// Exactly "client" selects the client-role requirements (technique, goal, suggestion);
// anything else the counsellor-role ones (technique, highlight, weakness, suggestion).
QString build_analysis_prompt(const QString& utterance, const QStringList& context_lines,
                              const QString& therapy, const QString& role);
QString analysis_system_message(const QString& therapy);

// technique, highlight, weakness, suggestion "分析请求失败: {error}", raw — no goal.
Json analysis_request_failure(const QString& error, const QString& raw_reply);

}  // namespace tessomir
