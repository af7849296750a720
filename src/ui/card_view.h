// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the transcript and the supervisor pane share: a read-only, always-wrapping tagged view
// of cards in the theme font, with a replaceable clock for the card times.
#include "ui/tagged_text_view.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace tessomir::ui {

class CardView : public TaggedTextView {
    Q_OBJECT
public:
    CardView(int font_size, QWidget* parent);

    // Base font size in pixels; the card tags take it at the next drawing.
    void set_font_size(int pixels);
    int font_size() const { return font_size_; }
    // The clock of the card times (tests fix it).
    void set_clock(std::function<QDateTime()> clock);

    // A card that grows while its text is written (a streamed reply): `runs` drawn at the end,
    // the text going in at the end of the run `body_run`, with that run's tags. Only the text
    // is inserted, the view following it only while it was at the end. A full redraw of the
    // view puts the card, as grown so far, back at its end.
    void start_growing_card(const QList<TaggedText>& runs, int body_run);
    void grow_card(const QString& text);
    // The card goes, as if never drawn; false when there was none.
    bool remove_growing_card();
    bool has_growing_card() const { return growing_.has_value(); }
    // The body text of the growing card so far ("" without one).
    QString growing_card_text() const { return growing_ ? growing_->runs[growing_->body_run].text : QString(); }

protected:
    QDateTime now() const { return clock_(); }
    // After the view was cleared and redrawn: the growing card again at the end.
    void redraw_growing_card();
    // Runs `append` (which adds cards at the end) with the growing card kept after them.
    void append_before_growing_card(const std::function<void()>& append);
    void paintEvent(QPaintEvent* event) override;

private:
    struct GrowingCard {
        QList<TaggedText> runs;   // as drawn, the body with the text grown so far
        int body_run = 0;
        int length = 0;           // characters of the whole card
        int tail = 0;             // characters after the body
    };
    void draw_growing_card();

    std::optional<GrowingCard> growing_;
    int font_size_;
    std::function<QDateTime()> clock_;
};

}  // namespace tessomir::ui
