// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time supervision: analysis jobs on the worker pool, results applied on the UI thread
// only to the very message analysed and only while its conversation is live.
#include "engine/supervision.h"

#include "core/constants.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/qt_strings.h"
#include "engine/ai_requests.h"
#include "engine/texts.h"
#include "services/deepseek_service.h"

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

Supervision::Supervision(SupervisionHost& host, View& view, std::shared_ptr<Scheduler> scheduler, WorkerPool& pool)
    : host_(host),
      transcript_(view),
      pane_(view),
      prompt_(view),
      scheduler_(std::move(scheduler)),
      pool_(pool),
      self_(std::make_shared<Supervision*>(this)) {}

Supervision::~Supervision() { self_.reset(); }

void Supervision::post_to_ui(std::function<void(Supervision&)> fn) {
    std::weak_ptr<Supervision*> alive = self_;
    scheduler_->post([alive, fn = std::move(fn)] {
        if (auto s = alive.lock()) fn(**s);
    });
}

void Supervision::submit_analysis(int index) {
    const std::vector<ConversationMessage>& messages = host_.messages();
    if (index < 0 || index >= static_cast<int>(messages.size())) return;
    if (analyzing_.count(index)) return;
    analyzing_.insert(index);
    const ConversationMessage& m = messages[index];
    const QString& role = host_.role();
    std::shared_ptr<DeepSeekService> service = host_.ai_service();
    const bool runnable = service && (m.role == QLatin1String("user") || m.role == QLatin1String("assistant")) &&
                          is_counselor_message(role, m.role);
    const int generation = host_.conversation_generation();
    if (!runnable) {
        // Nothing to ask; the in-flight mark goes again through the UI thread like any outcome.
        post_to_ui([generation, index](Supervision& s) { s.end_analysis(generation, index, false); });
        return;
    }
    const QString content = m.content;
    const QStringList context = analysis_context_lines(messages, index, role);
    const QString therapy = host_.therapy_approach();
    const QString analysis_role = role == Role::CLIENT ? QStringLiteral("client") : QStringLiteral("counselor");
    std::weak_ptr<Supervision*> alive = self_;
    std::shared_ptr<Scheduler> scheduler = scheduler_;
    pool_.submit([=] {
        std::function<void()> outcome;
        try {
            Json result = request_analysis(*service, content, context, therapy, analysis_role);
            outcome = [alive, generation, index, result = std::move(result)] {
                if (auto s = alive.lock()) {
                    (*s)->apply_analysis(generation, index, result);
                    (*s)->end_analysis(generation, index, true);
                }
            };
        } catch (const std::exception& e) {
            const QString fault = QString::fromUtf8(e.what());
            outcome = [alive, generation, index, fault] {
                if (auto s = alive.lock()) {
                    (*s)->analysis_failed(generation, index, fault);
                    (*s)->end_analysis(generation, index, true);
                }
            };
        }
        scheduler->post(std::move(outcome));
    });
}

void Supervision::apply_analysis(int generation, int index, const Json& result) {
    // A result for a replaced conversation has no message to go to, and its card would
    // describe a conversation that is gone: it is dropped.
    if (generation != host_.conversation_generation() || index >= static_cast<int>(host_.messages().size())) return;
    host_.set_analysis(index, result);
    refresh_after_analysis(index);
    const QString fault = result_fault(result);
    if (!fault.isEmpty()) {
        analysis_failed(generation, index, fault);
        return;
    }
    if (result.contains("suggestion") && result["suggestion"].is_string()) {
        const QString suggestion = to_qstring(result["suggestion"].get<std::string>());
        if (!suggestion.isEmpty()) pane_.append_suggestion(texts::SUPERVISOR, suggestion_card_text(suggestion));
    }
}

void Supervision::analysis_failed(int generation, int index, const QString& fault) {
    qCCritical(lcEngine).noquote() << QStringLiteral("分析错误: ") + fault;
    if (generation != host_.conversation_generation()) return;
    pane_.append_suggestion(texts::SUPERVISOR, QStringLiteral("💡 建议：分析请求失败: ") + fault);
    transcript_.update_analysis_card(index);
}

void Supervision::end_analysis(int generation, int index, bool produced_result) {
    if (generation != host_.conversation_generation()) return;
    analyzing_.erase(index);
    // A job that asked nothing leaves a clicked marker behind; redraw it away.
    if (!produced_result) transcript_.update_analysis_card(index);
}

void Supervision::refresh_after_analysis(int index) {
    transcript_.update_analysis_card(index);
    transcript_.reveal_analysis(index);
}

AnalysisIconState Supervision::analysis_icon_state(int index) const {
    return icon_state(index, host_.messages(), analyzing_);
}

void Supervision::on_analysis_click(int index) {
    const std::vector<ConversationMessage>& messages = host_.messages();
    if (index < 0 || index >= static_cast<int>(messages.size())) return;
    if (has_analysis(messages[index].analysis)) return;
    if (analyzing_.count(index)) return;
    // Marked in flight first, so the icon state already answers pending when the window
    // recolours the icon; the job's outcome is posted, so it cannot overtake the marker.
    submit_analysis(index);
    transcript_.show_analysis_pending(index);
}

}  // namespace tessomir
