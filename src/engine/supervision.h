// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real-time supervision and the questions to the supervisor: the messages whose analysis is
// in flight, the quote tokens of the question box, the supervisor chat history, and the jobs
// that ask the model. Results come back on the UI thread and land only on the very message
// analysed, and only while its conversation is live.
#include "core/conversation.h"
#include "engine/analysis_rules.h"
#include "engine/reply_stream.h"
#include "engine/scheduler.h"
#include "engine/view.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace tessomir {

class DeepSeekService;

// What supervision reads of the live conversation, and the one change it makes to it.
class SupervisionHost {
public:
    virtual ~SupervisionHost() = default;
    virtual const std::vector<ConversationMessage>& messages() const = 0;
    virtual const QString& role() const = 0;
    virtual const QString& therapy_approach() const = 0;
    virtual std::shared_ptr<DeepSeekService> ai_service() const = 0;
    // Bumped whenever the conversation is replaced.
    virtual int conversation_generation() const = 0;
    // The supervisor's answers stream into their card.
    virtual bool stream_replies() const = 0;
    // Stores an analysis result on message `index` of the live conversation.
    virtual void set_analysis(int index, const Json& result) = 0;
};

class Supervision {
public:
    // `scheduler` is shared with the jobs, which may post after supervision is gone.
    Supervision(SupervisionHost& host, View& view, std::shared_ptr<Scheduler> scheduler, WorkerPool& pool);
    ~Supervision();
    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;

    // ---- analysis ----
    void submit_analysis(int index);
    bool analysis_in_flight(int index) const { return analyzing_.count(index) > 0; }
    AnalysisIconState analysis_icon_state(int index) const;
    // Click on the icon of message n: starts its analysis unless analysed or in flight.
    void on_analysis_click(int index);
    // A replaced conversation: nothing of the old one is in flight any more.
    void forget_analyses() { analyzing_.clear(); }

    // ---- questions and quotes ----
    void supervisor_send();
    void quote_selected_text();
    // A deleted quote token leaves the map.
    void forget_quote(const QString& token) { quote_map_.remove(token); }
    const QHash<QString, QString>& quote_map() const { return quote_map_; }   // token -> passage
    const QStringList& supervisor_chat_history() const { return supervisor_chat_history_; }
    void clear_supervisor_chat_history() { supervisor_chat_history_.clear(); }

private:
    void apply_analysis(int generation, int index, const Json& result);
    void analysis_failed(int generation, int index, const QString& fault);
    void end_analysis(int generation, int index, bool produced_result);
    void refresh_after_analysis(int index);
    // A question's answer (speaker "督导师") or failure (no speaker: a system notice); the
    // waiting state ends with the last one.
    void end_question(int serial, const QString& speaker, const QString& card);
    // The streamed answer of question `serial`: the next delta, and the text of a failed attempt.
    void on_answer_delta(int serial, const QString& delta);
    void on_answer_discarded(int serial);
    // Posts fn to the UI thread; it is dropped if supervision is gone by then.
    void post_to_ui(std::function<void(Supervision&)> fn);

    SupervisionHost& host_;
    TranscriptPaneView& transcript_;
    SupervisorPaneView& pane_;
    PromptView& prompt_;
    std::shared_ptr<Scheduler> scheduler_;
    WorkerPool& pool_;
    std::set<int> analyzing_;
    QHash<QString, QString> quote_map_;
    QStringList supervisor_chat_history_;
    int questions_in_flight_ = 0;
    int question_serial_ = 0;
    // The answer being streamed (the latest question's) and its question; null when none.
    std::unique_ptr<ReplyStream> answer_stream_;
    int answer_stream_serial_ = 0;
    std::shared_ptr<Supervision*> self_;
};

}  // namespace tessomir
