// Questions to the supervisor, with quote tokens expanded to their passages.
#include "core/logging.h"
#include "engine/counseling_app.h"
#include "engine/quote_rules.h"
#include "engine/texts.h"

namespace tessomir {

void CounselingApp::quote_selected_text() {
    const QString passage = view_.quote_source_text().trimmed();
    if (passage.isEmpty()) {
        view_.flash_hint(texts::NO_SELECTION, 4000);
        return;
    }
    view_.clear_supervisor_placeholder();
    const QString token = quote_token(passage);
    quote_map.insert(token, passage);
    view_.append_quote(quote_lead(view_.supervisor_entry_text()), token);
}

void CounselingApp::forget_quote(const QString& token) { quote_map.remove(token); }

void CounselingApp::supervisor_send() {
    if (!ai_service) return;
    view_.clear_supervisor_placeholder();
    const QString text = view_.supervisor_entry_text();
    if (text.trimmed().isEmpty()) return;
    std::vector<QuoteRange> ranges;
    for (const auto& r : view_.supervisor_quote_ranges()) ranges.push_back(r);
    const QString question = expand_quotes(text, ranges, quote_map).trimmed();
    if (question.isEmpty()) return;
    view_.clear_supervisor_entry();
    view_.hide_quote_delete_button();
    view_.append_suggestion(texts::ME, question);

    QStringList lines;
    lines << QStringLiteral("对话记录：");
    if (supervisor_chat_history.isEmpty()) {
        lines << QString();
    } else {
        lines << supervisor_chat_history;
    }
    lines << QString() << QStringLiteral("督导师问题：") + question << QStringLiteral("请给出专业回答。");
    const std::vector<ChatMessage> request{
        {QStringLiteral("system"),
         QStringLiteral("你是资深%1督导师，擅长从%1理论视角分析咨询对话。").arg(therapy_approach)},
        {QStringLiteral("user"), lines.join(QLatin1Char('\n'))}};

    std::shared_ptr<DeepSeekService> service = ai_service;
    std::weak_ptr<CounselingApp*> alive = self_;
    Scheduler* scheduler = &scheduler_;
    View* view = &view_;
    pool_.submit([service, request, alive, scheduler, view] {
        try {
            const QString answer = service->chat(request);
            scheduler->post([alive, view, answer] {
                if (!alive.expired()) view->append_suggestion(texts::SUPERVISOR, answer);
            });
        } catch (const std::exception& e) {
            qCCritical(lcEngine).noquote() << QStringLiteral("督导师API错误: ") + QString::fromUtf8(e.what());
        }
    });
}

}  // namespace tessomir
