// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/supervisor_view.h"

#include "ui/card_rules.h"
#include "ui/theme.h"

namespace tessomir::ui {

// Writes the supervisor's cards into a CardView. Suggestions, failures, questions and answers all
// pass through append_suggestion, which refuses a text whose fingerprint is already known; notices
// and streamed cards go around that check. A true result means that a card was added.
SupervisorView::SupervisorView(QWidget* parent) : CardView(Theme::FONT_SIZE_SUPERVISOR, parent) {}

void SupervisorView::config_tags() {
    const auto styles = cards::supervisor_tag_styles(font_size());
    for (auto it = styles.begin(); it != styles.end(); ++it) {
        configure_tag(it.key(), it.value());
    }
    tag_lower(cards::tag::SV_CARD);
}

bool SupervisorView::append_suggestion(const QString& speaker, const QString& text) {
    // The system speaker is turned away here; append_notice writes such cards.
    if (speaker == cards::SPEAKER_SYSTEM) {
        return false;
    }
    const QString fingerprint = cards::suggestion_fingerprint(text);
    // The fingerprint is taken from the text alone, so the same words are refused from another
    // speaker too, until clear_supervisor empties the set.
    if (fingerprints_.contains(fingerprint)) {
        return false;
    }
    fingerprints_.insert(fingerprint);

    const auto runs = cards::supervisor_card(speaker, text,
                                             now().toString(QStringLiteral("HH:mm:ss")));
    append_before_growing_card([&] { insert_runs_at_end(runs); });
    config_tags();
    scroll_to_end();
    return true;
}

void SupervisorView::start_streaming_card(const QString& speaker) {
    config_tags();
    const auto runs = cards::supervisor_card(speaker, QString(), now().toString(QStringLiteral("HH:mm:ss")));
    for (int i = 0; i < runs.size(); ++i) {
        // The card grows at its first body run, whose index is handed on; the body is still empty
        // here.
        if (runs[i].tags.contains(cards::tag::SV_BODY)) {
            start_growing_card(runs, i);
            return;
        }
    }
}

void SupervisorView::append_notice(const QString& text) {
    auto runs = cards::supervisor_card(cards::SPEAKER_SUPERVISOR, text, now().toString(QStringLiteral("HH:mm:ss")));
    // The card is built as the supervisor's and only its name is exchanged, so the tags of its
    // runs stay the same.
    for (auto& run : runs) {
        if (run.text == cards::SPEAKER_SUPERVISOR) {
            run.text = cards::SPEAKER_SYSTEM;
        }
    }
    append_before_growing_card([&] { insert_runs_at_end(runs); });
    config_tags();
    scroll_to_end();
}

bool SupervisorView::add_suggestion_card(const QString& suggestion) {
    const auto text = cards::suggestion_card_text(suggestion);
    // Without a card text nothing is added and the result is false.
    return text && append_suggestion(cards::SPEAKER_SUPERVISOR, *text);
}

bool SupervisorView::add_failure_card(const QString& error) {
    return append_suggestion(cards::SPEAKER_SUPERVISOR, cards::failure_card_text(error));
}

bool SupervisorView::add_question_card(const QString& question) {
    return append_suggestion(cards::SPEAKER_ME, question);
}

bool SupervisorView::add_answer_card(const QString& answer) {
    return append_suggestion(cards::SPEAKER_SUPERVISOR, answer);
}

void SupervisorView::clear_supervisor() {
    clear_text();
    // Lets texts shown before the clearing be added again.
    fingerprints_.clear();
    redraw_growing_card();   // an answer still being written stays
}

}  // namespace tessomir::ui
