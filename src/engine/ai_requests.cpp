// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ai_requests.h"

#include "core/json.h"

namespace tessomir {

// Forwards each call with its arguments unchanged to the given service and returns what that
// gives. It keeps no state and catches nothing, so an exception from the service reaches the
// caller.
std::pair<QString, Json> request_round_summary(const DeepSeekService& service,
                                               const std::vector<Json>& round_records) {
    return service.generate_session_summary(round_records);
}

Json request_analysis(const DeepSeekService& service, const QString& content,
                      const QStringList& context_lines, const QString& therapy,
                      const QString& analysis_role) {
    return service.analyze_counselor_message(content, context_lines, therapy, analysis_role);
}

}  // namespace tessomir
