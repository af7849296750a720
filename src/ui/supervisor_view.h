// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The supervisor pane: a running record of cards (the trainee's questions, the supervisor's
// answers and suggestions). A card whose text normalises to one already shown since the last
// clear is dropped. The record export reads the plain text back, so its layout is fixed.
#include "ui/card_view.h"

#include <QSet>


namespace tessomir::ui {

class SupervisorView : public CardView {
    Q_OBJECT
public:
    explicit SupervisorView(QWidget* parent = nullptr);


    // Appends a card for "我", "督导师" (or any other speaker, shown as "督导师"); "系统"
    // notices are ignored. Returns whether a card was drawn (false for a duplicate).
    bool append_suggestion(const QString& speaker, const QString& text);
    // The card kinds of supervision and questions.
    bool add_suggestion_card(const QString& suggestion);  // "💡 建议：" + suggestion
    // A notice of the program in the pane (a question that failed): a card in the supervisor
    // accent labelled "系统"; system cards given to append_suggestion stay out as before.
    void append_notice(const QString& text);
    bool add_failure_card(const QString& error);          // "💡 建议：分析请求失败: {error}"
    bool add_question_card(const QString& question);      // the trainee's own card
    bool add_answer_card(const QString& answer);          // the supervisor's answer
    // The growing card of an answer being written, for `speaker` (see CardView).
    void start_streaming_card(const QString& speaker);
    // Removes every card and forgets every fingerprint.
    void clear_supervisor();

    const QSet<QString>& fingerprints() const { return fingerprints_; }

private:
    void config_tags();

    QSet<QString> fingerprints_;
};

}  // namespace tessomir::ui
