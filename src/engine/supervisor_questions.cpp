// SPDX-License-Identifier: GPL-3.0-or-later
// Questions to the supervisor, with quote tokens expanded to their passages.
#include "core/logging.h"
#include "engine/quote_rules.h"
#include "engine/supervisor_context.h"
#include "engine/supervision.h"
#include "engine/texts.h"
#include "services/deepseek_service.h"

namespace tessomir {

// Collects quoted passages, builds the supervisor's question from the box and the conversation,
// runs the model call on the worker pool and brings the answer back to the pane.
// quote_selected_text fills quote_map_, from which supervisor_send expands the tokens. Each
// question gets a serial that its deltas, discards and end carry, so only the question owning
// answer_stream_ can touch it. Every question sent raises questions_in_flight_, and end_question
// lowers it again.
void Supervision::quote_selected_text() {
    const QString passage = pane_.quote_source_text().trimmed();
    if (passage.isEmpty()) {
        prompt_.flash_hint(texts::NO_SELECTION, 4000);
        return;
    }
    pane_.clear_supervisor_placeholder();
    const QString token = quote_token(passage);
    quote_map_.insert(token, passage);
    pane_.append_quote(quote_lead(pane_.supervisor_entry_text()), token);
}

void Supervision::supervisor_send() {
    std::shared_ptr<DeepSeekService> service = host_.ai_service();
    if (!service) return;
    pane_.clear_supervisor_placeholder();
    const QString text = pane_.supervisor_entry_text();
    if (text.trimmed().isEmpty()) return;
    std::vector<QuoteRange> ranges;
    for (const auto& r : pane_.supervisor_quote_ranges()) ranges.push_back(r);
    const QString question = expand_quotes(text, ranges, quote_map_).trimmed();
    // Tested again after expansion: a question that comes out blank leaves the box as it is and
    // starts no job.
    if (question.isEmpty()) return;
    // The box is cleared only now, after its text and quote ranges have both been read.
    pane_.clear_supervisor_entry();
    pane_.hide_quote_delete_button();
    pane_.append_suggestion(texts::ME, question);

    QStringList lines;
    lines << QStringLiteral("对话记录：");
    // The conversation so far, so the supervisor answers about this session.
    const QStringList context = supervisor_context_lines(host_.messages(), host_.role());
    // With no messages an empty line stands in for the conversation, so the heading is still
    // followed by a body.
    if (context.isEmpty()) {
        lines << QString();
    } else {
        lines << context;
    }
    lines << QString() << QStringLiteral("督导师问题：") + question << QStringLiteral("请给出专业回答。");
    const std::vector<ChatMessage> request{
        {QStringLiteral("system"),
         QStringLiteral("你是资深%1督导师，擅长从%1理论视角分析咨询对话。").arg(host_.therapy_approach())},
        {QStringLiteral("user"), lines.join(QLatin1Char('\n'))}};

    // Only the step from 0 to 1 switches the waiting state on.
    if (questions_in_flight_++ == 0) pane_.set_question_pending(true);
    // The job captures this weak reference instead of the object itself, so a late answer finds
    // nothing to lock once supervision is gone.
    std::weak_ptr<Supervision*> alive = self_;
    std::shared_ptr<Scheduler> scheduler = scheduler_;
    const int serial = ++question_serial_;
    const bool stream = host_.stream_replies();
    if (stream) {
        if (answer_stream_) answer_stream_->discard();   // an earlier answer then shows whole
        // The card callbacks hold the pane, not supervision, so the pane must outlive the stream.
        SupervisorPaneView& pane = pane_;
        answer_stream_ = std::make_unique<ReplyStream>(
            *scheduler_,
            StreamCard{[&pane] { pane.start_streaming_suggestion(texts::SUPERVISOR); },
                       [&pane](const QString& text) { pane.append_streaming_suggestion(text); },
                       [&pane] { pane.finish_streaming_suggestion(); },
                       [&pane] { pane.discard_streaming_suggestion(); }});
        // From here an earlier question's deltas fail the serial comparison: if question 1 is
        // still running when 2 is sent, its pieces are ignored and its whole answer arrives
        // through end_question.
        answer_stream_serial_ = serial;
    }
    // The job works on its own copies of the request and the service pointer, so replacing the
    // conversation meanwhile does not change what is asked.
    pool_.submit([service, request, alive, scheduler, serial, stream] {
        try {
            const QString answer = ask_chat(
                *service, request, stream, scheduler,
                [alive, serial](const QString& delta) {
                    if (auto s = alive.lock()) (*s)->on_answer_delta(serial, delta);
                },
                [alive, serial] {
                    if (auto s = alive.lock()) (*s)->on_answer_discarded(serial);
                });
            scheduler->post([alive, serial, answer] {
                if (auto s = alive.lock()) (*s)->end_question(serial, texts::SUPERVISOR, answer);
            });
        } catch (const std::exception& e) {
            const QString error = QString::fromUtf8(e.what());
            qCCritical(lcEngine).noquote() << QStringLiteral("督导师API错误: ") + error;
            // The trainee would otherwise wait for an answer that never comes.
            scheduler->post([alive, serial, error] {
                if (auto s = alive.lock()) (*s)->end_question(serial, QString(), texts::QUESTION_FAILED.arg(error));
            });
        }
    });
}

void Supervision::on_answer_delta(int serial, const QString& delta) {
    if (answer_stream_ && answer_stream_serial_ == serial) answer_stream_->add(delta);
}

void Supervision::on_answer_discarded(int serial) {
    if (answer_stream_ && answer_stream_serial_ == serial) answer_stream_->discard();
}

// Runs for streamed and unstreamed questions alike. One whose stream was replaced skips the first
// block, leaving the newer stream running, and still gets its card.
void Supervision::end_question(int serial, const QString& speaker, const QString& card) {
    if (answer_stream_ && answer_stream_serial_ == serial) {
        // The card gives its place to the answer as the pane shows it (or not, a duplicate).
        if (speaker.isEmpty()) {
            answer_stream_->discard();
        } else {
            answer_stream_->finish();
        }
        // Released so that the next question does not discard a stream that has already ended.
        answer_stream_.reset();
    }
    if (speaker.isEmpty()) {
        pane_.append_system_notice(card);
    } else {
        pane_.append_suggestion(speaker, card);
    }
    // With two questions open, the first end takes the count from 2 to 1 and the pane keeps
    // waiting; the second reaches 0 and ends it.
    if (questions_in_flight_ > 0 && --questions_in_flight_ == 0) pane_.set_question_pending(false);
}

}  // namespace tessomir
