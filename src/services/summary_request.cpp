// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/summary_request.h"

#include "core/error.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "services/deepseek_service.h"
#include "services/summary_parser.h"

#include <QStringList>

namespace tessomir {

// Asks the model for a round summary and turns the reply, or a failure, into one pair of text and
// state. Records become speaker lines, the lines go into a fixed prompt, and the prompt is sent as
// a single user message whose reply goes to parse_summary_response. An empty round skips the
// request.
const QString kNoRealConversation = QStringLiteral("本次咨询无实质对话。");

namespace {

QString text_member(const Json& record, const char* key, const QString& missing) {
    if (!record.contains(key)) return missing;
    const Json& value = record[key];
    // Other types appear as JSON text, so a number 3 reads 3 and a null reads null rather than the
    // missing text.
    return value.is_string() ? json_text(value) : to_qstring(value.dump());
}

}  // namespace

QString summary_conversation_text(const std::vector<Json>& round_records) {
    QStringList lines;
    for (const Json& record : round_records) {
        if (!record.is_object()) throw Error(QStringLiteral("对话记录不是映射: %1").arg(to_qstring(record.dump())));
        lines << text_member(record, "speaker", QStringLiteral("未知")) + QStringLiteral(": ") +
                     text_member(record, "content", QString());
    }
    return lines.join(QLatin1Char('\n'));
}

QString build_summary_prompt(const std::vector<Json>& round_records) {
    // The three keys named here are the ones parse_summary_response reads, and the JSON must come
    // last because that parser splits at the last "{"; change both together.
    const QStringList lines = {
        QStringLiteral("请根据以下对话，完成两件事："),
        QStringLiteral("1. 生成一段简洁的咨询摘要（约100字），包括来访者核心困扰、情绪变化、咨询师干预方向。"),
        QStringLiteral("2. 基于咨询师和来访者的互动，评估来访者当前的心理状态（JSON格式），包含："),
        QStringLiteral("   - belief_intensity: 核心信念强度(1-10)，数值越高越坚信自己的负面看法"),
        QStringLiteral("   - defense_level: 防御水平(1-10)，数值越高越抗拒深入探讨"),
        QStringLiteral("   - insight_gained: 本轮是否有重大领悟（true/false）"),
        QString(),
        QStringLiteral("对话内容："),
        summary_conversation_text(round_records),
        QString(),
        QStringLiteral("输出格式：先输出摘要文本，然后另起一行输出JSON（不要有其他文字）。"),
    };
    return lines.join(QLatin1Char('\n'));
}

std::pair<QString, Json> DeepSeekService::generate_session_summary(
    const std::vector<Json>& round_records) const {
    if (round_records.empty()) return {kNoRealConversation, default_state_assessment()};
    QString reply;
    try {
        // The prompt is built inside the try, so a record that is no mapping also ends in the
        // failure pair instead of escaping.
        reply = chat({ChatMessage{QStringLiteral("user"), build_summary_prompt(round_records)}});
    } catch (const std::exception& e) {
        qCCritical(lcAi).noquote() << QStringLiteral("摘要生成失败: %1").arg(QString::fromUtf8(e.what()));
        return {kSummaryFailed, default_state_assessment()};
    }
    return parse_summary_response(reply);
}

}  // namespace tessomir
