// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card_view.h"

#include "ui/block_list_layout.h"
#include "ui/steady_scroll_bar.h"
#include "ui/theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

namespace tessomir::ui {

CardView::CardView(int font_size, QWidget* parent)
    : TaggedTextView(parent), font_size_(font_size), clock_([] { return QDateTime::currentDateTime(); }) {
    setReadOnly(true);
    set_unshaped_where_same(true);
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // A scroll bar that comes and goes changes the text width, and every change of width lays
    // the whole text out again: a redraw would pay for its layout twice.
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text always wraps at the view's width: there is never anything to scroll sideways,
    // and a bar that is never shown need not be measured whenever the text grows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(theme_font(font_size_));
    // Left to right, as every card is: the layout then need not scan each line of the text
    // for its direction whenever it places the lines after an edit.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(option);
    // Cards are plain paragraphs: a layout that places each block by running offsets lays out
    // only what an edit touched, where the stock one moves every block after it.
    // It also keeps the painted rows: a scroll or an appended card paints only the new rows.
    auto* layout = new BlockListLayout(document());
    document()->setDocumentLayout(layout);
    layout->keep_painted_rows(viewport(), [this](QPainter& painter, const QRect& rect) {
        painter.fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
        paint_line_fills(painter, rect.top(), rect.bottom() + 1);
    });
    paints_fills_with_text_ = true;
    // The view paints its own background, so a scroll moves the pixels already drawn and
    // paints only the strip it uncovers (an appended card then costs a strip, not a view).
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void CardView::paintEvent(QPaintEvent* event) {
    if (auto* layout = qobject_cast<BlockListLayout*>(document()->documentLayout())) {
        // The layout paints the background and the line fills with the text.
        layout->set_shown_rect(QRect(QPoint(horizontalScrollBar()->value(),
                                            verticalScrollBar()->value()),
                                     viewport()->size()));
        TaggedTextView::paintEvent(event);
        return;
    }
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    }
    TaggedTextView::paintEvent(event);
}

void CardView::set_font_size(int pixels) {
    font_size_ = pixels;
    setFont(theme_font(pixels));
}

void CardView::start_growing_card(const QList<TaggedText>& runs, int body_run) {
    remove_growing_card();
    GrowingCard card;
    card.runs = runs;
    card.body_run = body_run;
    for (int i = body_run + 1; i < runs.size(); ++i) card.tail += int(runs[i].text.size());
    growing_ = std::move(card);
    draw_growing_card();
    scroll_to_end();
}

void CardView::draw_growing_card() {
    const int before = end_position();
    insert_runs_at_end(growing_->runs);
    growing_->length = end_position() - before;
}

void CardView::redraw_growing_card() {
    if (growing_) draw_growing_card();
}

void CardView::grow_card(const QString& text) {
    if (!growing_ || text.isEmpty()) return;
    // Following the end only while the reader is there: a trainee who scrolled up to read
    // keeps the place.
    const QScrollBar* bar = verticalScrollBar();
    const bool at_end = bar->value() >= bar->maximum() - 2;
    const int before = end_position();
    insert_at(end_position() - growing_->tail, text, growing_->runs[growing_->body_run].tags);
    growing_->length += end_position() - before;
    growing_->runs[growing_->body_run].text += text;
    if (at_end) scroll_to_end();
}

void CardView::append_before_growing_card(const std::function<void()>& append) {
    if (!growing_) {
        append();
        return;
    }
    begin_batch();
    const int end = end_position();
    delete_range(end - growing_->length, end);
    append();
    draw_growing_card();
    end_batch();
}

bool CardView::remove_growing_card() {
    if (!growing_) return false;
    const int end = end_position();
    delete_range(end - growing_->length, end);
    growing_.reset();
    return true;
}

void CardView::set_clock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
}

}  // namespace tessomir::ui
