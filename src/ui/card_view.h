#pragma once
// What the transcript and the supervisor pane share: a read-only, always-wrapping tagged view
// of cards in the theme font, with a replaceable clock for the card times.
#include "ui/tagged_text_view.h"

#include <QDateTime>
#include <functional>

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

protected:
    QDateTime now() const { return clock_(); }
    void paintEvent(QPaintEvent* event) override;

private:
    int font_size_;
    std::function<QDateTime()> clock_;
};

}  // namespace tessomir::ui
