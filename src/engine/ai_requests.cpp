#include "engine/ai_requests.h"

namespace tessomir {

std::pair<QString, Json> request_round_summary(const DeepSeekService& /*service*/,
                                               const std::vector<Json>& /*round_records*/) {
    throw Error(QStringLiteral("摘要请求尚不可用"));
}

Json request_analysis(const DeepSeekService& /*service*/, const QString& /*content*/,
                      const QStringList& /*context_lines*/, const QString& /*therapy*/,
                      const QString& /*analysis_role*/) {
    throw Error(QStringLiteral("分析请求尚不可用"));
}

}  // namespace tessomir
