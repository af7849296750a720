// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/analysis_request.h"

#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "services/deepseek_service.h"
#include "services/json_salvage.h"

#include <algorithm>
#include <optional>

namespace tessomir {
namespace {

// Builds the supervisor prompt, sends it to the chat service and turns the reply into JSON. A role
// selects one of the two requirement tables, and build_analysis_prompt lists its entries as the
// keys the model must return. analyze_counselor_message pairs that prompt with the system message,
// and a std::exception thrown on the way becomes the mapping of analysis_request_failure, so the
// caller gets JSON in either case.
struct Requirement {
    const char* key;
    const char* description;
};

constexpr Requirement kClientRoleRequirements[] = {
    {"technique", "使用的技术（结合当前流派）"},
    {"goal", "谈话目的"},
    {"suggestion", "下一步的建议（具体可操作）"},
};
constexpr Requirement kCounselorRoleRequirements[] = {
    {"technique", "使用的技术（结合当前流派）"},
    {"highlight", "精彩点"},
    {"weakness", "不足"},
    {"suggestion", "改进建议（具体可操作）"},
};

// Taking the array by reference lets N be deduced, so the tables of three and four entries need no
// separate count.
template <std::size_t N>
void append_requirements(QStringList& lines, const Requirement (&requirements)[N]) {
    for (const Requirement& r : requirements)
        lines << QStringLiteral("- \"%1\": %2").arg(QString::fromUtf8(r.key), QString::fromUtf8(r.description));
}

}  // namespace

QString build_analysis_prompt(const QString& utterance, const QStringList& context_lines,
                              const QString& therapy, const QString& role) {
    QStringList lines;
    lines << QStringLiteral("你是一位资深%1督导师。分析以下咨询师发言。").arg(therapy) << QString()
          << QStringLiteral("输出JSON，包含：");
    if (role == QLatin1String("client"))
        append_requirements(lines, kClientRoleRequirements);
    else
        append_requirements(lines, kCounselorRoleRequirements);
    lines << QString() << QStringLiteral("上下文：");
    // The newest lines are kept: with 14 lines the start is max(0, 14 - 10) = 4, so the first four
    // are dropped; with 6 it is max(0, -4) = 0 and all stay. An empty context still puts a blank
    // line under its heading.
    if (context_lines.isEmpty())
        lines << QString();
    else
        lines << context_lines.mid(std::max<qsizetype>(0, context_lines.size() - kAnalysisContextLines));
    // The utterance is appended, not passed through arg(), so a "%1" that it contains stays as it
    // was spoken.
    lines << QStringLiteral("发言（咨询师）：") + utterance
          << QStringLiteral("只输出JSON，不要有任何其他文字。");
    return lines.join(QLatin1Char('\n'));
}

QString analysis_system_message(const QString& therapy) {
    // One arg() call fills both "%1" markers.
    return QStringLiteral("你是资深%1督导师，擅长从%1理论视角分析咨询对话。").arg(therapy);
}

Json analysis_request_failure(const QString& error, const QString& raw_reply) {
    Json mapping = Json::object();
    mapping["technique"] = "";
    mapping["highlight"] = "";
    mapping["weakness"] = "";
    mapping["suggestion"] = to_std(QStringLiteral("分析请求失败: ") + error);
    mapping["raw"] = to_std(raw_reply);
    return mapping;
}

Json DeepSeekService::analyze_counselor_message(const QString& utterance,
                                                const QStringList& context_lines,
                                                const QString& therapy, const QString& role) const {
    // Declared outside the try so that the handler can tell the two failures apart: if chat()
    // throws, it is still empty and "raw" becomes an empty string; if the extraction throws, "raw"
    // keeps the text the model sent.
    std::optional<QString> reply;
    try {
        reply = chat({ChatMessage{QStringLiteral("system"), analysis_system_message(therapy)},
                      ChatMessage{QStringLiteral("user"),
                                  build_analysis_prompt(utterance, context_lines, therapy, role)}});
        return extract_json_from_text(*reply);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        qCCritical(lcAi).noquote() << QStringLiteral("分析失败: %1").arg(error);
        return analysis_request_failure(error, reply.value_or(QString()));
    }
}

}  // namespace tessomir
