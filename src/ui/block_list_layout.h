// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A document layout for long texts of plain paragraphs (no tables, frames, floats, lists or
// inline objects): the same geometry as the stock layout, but an edit lays out only the blocks
// it touched, finding a block by y is a binary search, and a paint visits only the clip. For
// a view that hands it what lies under the text, it keeps the pixels of the shown rows of a
// document taller than the view and paints again only the rows an edit or a scroll made new.
#include "ui/block_offsets.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace tessomir::ui {

class BlockListLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
public:
    explicit BlockListLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // What a view paints under the text of a document rect (its background, line fills), on a
    // painter in document coordinates.
    using Underlay = std::function<void(QPainter& painter, const QRect& rect)>;
    // Paints on `surface` (the view's viewport) paint the underlay and the text together; while
    // the document is taller than the shown rect they go through kept rows, painted once per
    // row until an edit or a change of look.
    void keep_painted_rows(QWidget* surface, Underlay underlay);
    // The part of the document the surface shows, before each paint of it.
    void set_shown_rect(const QRect& document_rect);
    // The next paint paints every row again.
    void forget_kept_rows();
    // Whether an image of kept rows is held: only while the document is taller than the shown
    // rect (a paint of a document that fits paints directly and lets the image go).
    bool holds_kept_rows() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void relayout_all();
    // The document margin (or the root frame's border or padding) is not what it was.
    bool frame_edges_changed() const;
    // Replaces the entries [first, first + old_count) by the blocks [first, first + new_count).
    void relayout_range(int first, int old_count, int new_count);
    // Lays the block's lines out; what the flow keeps of it (its text layout keeps the lines,
    // and with `keep_glyphs` the shaped text too, until its first paint).
    BlockExtent layout_block(const QTextBlock& block, bool keep_glyphs) const;
    // Extents of the short lines laid out so far in one pass, by their text and formats.
    using SeenLines = QHash<QString, BlockExtent>;
    // Like layout_block, but a short line whose text and formats were already met in this
    // pass takes that line's extent and is laid out only when it is first asked for (see
    // place()).
    BlockExtent measure_block(const QTextBlock& block, bool keep_glyphs, SeenLines& seen) const;
    // The first block whose bottom is at or below y, or the block count when none is.
    std::size_t first_block_ending_at_or_after(double y) const;
    double block_top(std::size_t i) const;
    // Puts the block's text layout where the flow puts it (moved blocks are placed lazily),
    // laying out a line whose extent was taken from its like.
    void place(const QTextBlock& block, std::size_t i) const;
    void update_size();
    void draw_blocks(QPainter* painter, const PaintContext& context);
    // Paints through the kept rows; false when the painter is not one they can serve.
    bool draw_kept(QPainter* painter, const PaintContext& context);
    // Calls `piece(top, bottom, image_row)` for the stretches of document rows [top, bottom)
    // that lie one after another in the ring of kept rows, each with its first row's place.
    void for_each_ring_piece(int top, int bottom,
                             const std::function<void(int, int, int)>& piece) const;
    void forget_rows_from(double y);
    bool taller_than_shown() const;
    void release_kept_rows();

    double page_width() const;
    double left_edge_ = 0;
    double right_inset_ = 0;
    double top_edge_ = 0;
    double bottom_inset_ = 0;
    double wrap_width_ = -1;  // the page width the entries were laid out for

    BlockOffsets blocks_;
    QSizeF size_;

    // The kept rows: an image of the shown rect's height, valid for document rows [valid_top_,
    // valid_bottom_), and what the pixels were painted with; null while the document fits.
    // The image is a ring: document row y is at image row (y - ring_base_) modulo its height,
    // so a scroll moves no pixels.
    QWidget* surface_ = nullptr;
    Underlay underlay_;
    QRect shown_;
    QImage rows_;
    QRect rows_rect_;
    int ring_base_ = 0;
    int valid_top_ = 0;
    int valid_bottom_ = 0;
    QList<Selection> kept_selections_;
    QPalette kept_palette_;
    int kept_cursor_ = -1;
    QPalette surface_palette_;
};

}  // namespace tessomir::ui
