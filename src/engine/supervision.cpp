// Real-time supervision: analysis jobs on the worker pool, results applied on the UI thread
// only to the very message analysed and only while its conversation is live.
#include "core/constants.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "engine/ai_requests.h"
#include "engine/analysis_rules.h"
#include "engine/counseling_app.h"
#include "engine/texts.h"

namespace tessomir {

namespace {

// Why a result cannot become a suggestion card; empty when it can.
QString result_fault(const Json& result) {
    if (!result.is_object()) return QStringLiteral("分析结果不是对象");
    if (result.contains("suggestion")) {
        const Json& s = result["suggestion"];
        if (!s.is_string() && json_truthy(s)) return QStringLiteral("建议不是文本");
    }
    return {};
}

}  // namespace

void CounselingApp::submit_analysis(int index) {
    if (index < 0 || index >= static_cast<int>(messages.size())) return;
    if (analyzing_.count(index)) return;
    analyzing_.insert(index);
    const ConversationMessage& m = messages[index];
    const bool runnable = ai_service && (m.role == QLatin1String("user") || m.role == QLatin1String("assistant")) &&
                          is_counselor_message(role, m.role);
    const int generation = conversation_generation;
    if (!runnable) {
        // Nothing to ask; the in-flight mark goes again through the UI thread like any outcome.
        post_to_ui([generation, index](CounselingApp& app) { app.end_analysis(generation, index, false); });
        return;
    }
    std::shared_ptr<DeepSeekService> service = ai_service;
    const QString content = m.content;
    const QStringList context = analysis_context_lines(messages, index, role);
    const QString therapy = therapy_approach;
    const QString analysis_role = role == Role::CLIENT ? QStringLiteral("client") : QStringLiteral("counselor");
    std::weak_ptr<CounselingApp*> alive = self_;
    Scheduler* scheduler = &scheduler_;
    pool_.submit([=] {
        std::function<void()> outcome;
        try {
            Json result = request_analysis(*service, content, context, therapy, analysis_role);
            outcome = [alive, generation, index, result = std::move(result)] {
                if (auto app = alive.lock()) {
                    (*app)->apply_analysis(generation, index, result);
                    (*app)->end_analysis(generation, index, true);
                }
            };
        } catch (const std::exception& e) {
            const QString fault = QString::fromUtf8(e.what());
            outcome = [alive, generation, index, fault] {
                if (auto app = alive.lock()) {
                    (*app)->analysis_failed(generation, fault);
                    (*app)->end_analysis(generation, index, true);
                }
            };
        }
        scheduler->post(std::move(outcome));
    });
}

void CounselingApp::apply_analysis(int generation, int index, const Json& result) {
    // A result for a replaced conversation has no message to go to, and its card would
    // describe a conversation that is gone: it is dropped.
    if (generation != conversation_generation || index >= static_cast<int>(messages.size())) return;
    messages[index].analysis = result;
    refresh_after_analysis(index);
    const QString fault = result_fault(result);
    if (!fault.isEmpty()) {
        analysis_failed(generation, fault);
        return;
    }
    if (result.contains("suggestion") && result["suggestion"].is_string()) {
        const QString suggestion = to_qstring(result["suggestion"].get<std::string>());
        if (!suggestion.isEmpty()) view_.append_suggestion(texts::SUPERVISOR, suggestion_card_text(suggestion));
    }
}

void CounselingApp::analysis_failed(int generation, const QString& fault) {
    qCCritical(lcEngine).noquote() << QStringLiteral("分析错误: ") + fault;
    if (generation != conversation_generation) return;
    view_.append_suggestion(texts::SUPERVISOR, QStringLiteral("💡 建议：分析请求失败: ") + fault);
    view_.refresh_display(true);
}

void CounselingApp::end_analysis(int generation, int index, bool produced_result) {
    if (generation != conversation_generation) return;
    analyzing_.erase(index);
    // A job that asked nothing leaves a clicked marker behind; redraw it away.
    if (!produced_result) view_.refresh_display(true);
}

void CounselingApp::refresh_after_analysis(int index) {
    view_.refresh_display(true);
    view_.reveal_analysis(index);
}

QString CounselingApp::analysis_icon_color(const QString& tag) const {
    return icon_color(tag, messages, analyzing_);
}

void CounselingApp::on_analysis_click(int index) {
    if (index < 0 || index >= static_cast<int>(messages.size())) return;
    if (has_analysis(messages[index].analysis)) return;
    if (analyzing_.count(index)) return;
    // Marked in flight first, so the colour rule already answers grey when the window
    // recolours the icon; the job's outcome is posted, so it cannot overtake the marker.
    submit_analysis(index);
    view_.show_analysis_pending(index);
}

}  // namespace tessomir
