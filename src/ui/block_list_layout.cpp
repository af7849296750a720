// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/block_list_layout.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextBlock>
#include <QWidget>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tessomir::ui {

namespace {

// The stock layout adds its lengths in 26.6 fixed point, each cut to a 64th towards zero;
// cutting each one the same way keeps every sum equal to its sums (and exact in a double).
double fixed(double value) {
    // For example, 10.02 * 64 = 641.28 is cut to 641, which gives 10.015625.
    return std::trunc(value * 64.0) / 64.0;
}

// The most blocks an edit may lay out and still keep their glyphs (a few cards' worth).
constexpr int KEEP_GLYPHS_BLOCKS = 64;

// The widest line the stock layout allows when the page has no width.
constexpr double UNBOUNDED_WIDTH = 33554431.0;

// A left or right alignment in the terms of the block's direction, as the stock layout sets it.
Qt::Alignment visual_alignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
    // Without a horizontal flag the text goes to its leading side: left here, then swapped to
    // right below for right-to-left text.
    if (!(alignment & Qt::AlignHorizontal_Mask)) {
        alignment |= Qt::AlignLeft;
    }
    // Centred and justified text passes unchanged. AlignAbsolute marks the side as final, so it is
    // not mirrored a second time.
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft) {
            alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        }
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

}  // namespace

BlockListLayout::BlockListLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document) {}

double BlockListLayout::page_width() const {
    return document()->pageSize().width();
}

// ---- layout -------------------------------------------------------------------------------

BlockExtent BlockListLayout::layout_block(const QTextBlock& block, bool keep_glyphs) const {
    QTextLayout* layout = block.layout();
    layout->setCacheEnabled(keep_glyphs);
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();

    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        alignment = format.alignment();
    }
    option.setAlignment(visual_alignment(direction, alignment));
    if (format.nonBreakableLines() || page_width() < 0) {
        option.setWrapMode(QTextOption::ManualWrap);
    }
    layout->setTextOption(option);

    const double indent = fixed(format.indent() * document()->indentWidth());
    const double left_margin =
        fixed(format.leftMargin()) + (direction == Qt::RightToLeft ? 0 : indent);
    const double right_margin =
        fixed(format.rightMargin()) + (direction == Qt::RightToLeft ? indent : 0);
    const double right_edge =
        page_width() > 0 ? fixed(page_width()) - right_inset_ : UNBOUNDED_WIDTH;
    const double line_left = left_edge_ + left_margin;
    const double line_right = right_edge - right_margin;
    const double text_indent = fixed(format.textIndent());

    layout->beginLayout();
    double y = 0;
    bool first_line = true;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLeadingIncluded(true);
        double left = line_left;
        double right = line_right;
        if (first_line) {
            if (direction == Qt::RightToLeft) {
                right -= text_indent;
            } else {
                left += text_indent;
            }
            first_line = false;
        }
        line.setLineWidth(right - left);
        line.setPosition(QPointF(left - left_edge_, y));
        y += fixed(line.height());
    }
    layout->endLayout();
    // Kept for the first paint only: QTextLayout::draw lets the shaped text go after drawing
    // once caching is off, so the glyphs of appended cards do not pile up in a long session.
    layout->setCacheEnabled(false);

    const QRectF bounds = layout->boundingRect();
    return BlockExtent{bounds.height(), bounds.width(), fixed(format.topMargin()),
                       fixed(format.bottomMargin())};
}

namespace {

// The longest line whose layout a pass looks up by its text: longer ones are rarely met twice,
// and reading their text would cost more than the look-up saves.
constexpr int SEEN_LINE_LENGTH = 48;

// What a block's layout depends on besides what is the same for the whole pass: its formats,
// and its text with the format of each stretch of it.
QString line_key(const QTextBlock& block, int length) {
    QString key;
    key.reserve(length + 16);
    auto add_number = [&key](int n) {
        key.append(QChar(char16_t(unsigned(n) & 0xFFFFu)));
        key.append(QChar(char16_t(unsigned(n) >> 16)));
    };
    add_number(block.blockFormatIndex());
    add_number(block.charFormatIndex());
    if (length == 1) {
        return key;  // only the line end
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        add_number(fragment.charFormatIndex());
        add_number(fragment.length());
        key.append(fragment.text());
    }
    return key;
}

}  // namespace

BlockExtent BlockListLayout::measure_block(const QTextBlock& block, bool keep_glyphs,
                                           SeenLines& seen) const {
    // Cards repeat their short lines (empty lines of a few fonts, headers of the same minute):
    // a line of the same text and formats in the same pass has the same extent.
    const int length = block.length();
    if (length > SEEN_LINE_LENGTH) {
        return layout_block(block, keep_glyphs);
    }
    QTextLayout* layout = block.layout();
    // Text an input method is composing, or formats of the layout's own, make it another
    // layout than that of the text and its formats.
    if (!layout->preeditAreaText().isEmpty() || !layout->formats().isEmpty()) {
        return layout_block(block, keep_glyphs);
    }
    QString key = line_key(block, length);
    const auto found = seen.constFind(key);
    if (found != seen.constEnd()) {
        // Lines left from an earlier layout would be taken for this one's.
        if (layout->lineCount() > 0) {
            layout->clearLayout();
        }
        return *found;
    }
    const BlockExtent extent = layout_block(block, keep_glyphs);
    seen.insert(std::move(key), extent);
    return extent;
}

bool BlockListLayout::frame_edges_changed() const {
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    // These sums must match the ones relayout_all stores. If the two drift apart, an ordinary edit
    // could trigger a full layout.
    return left_edge_ != fixed(frame.leftMargin() + frame.border() + frame.padding()) ||
           right_inset_ != fixed(frame.rightMargin() + frame.border() + frame.padding()) ||
           top_edge_ != fixed(frame.topMargin() + frame.border() + frame.padding()) ||
           bottom_inset_ != fixed(frame.bottomMargin() + frame.border() + frame.padding());
}

void BlockListLayout::relayout_all() {
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    left_edge_ = fixed(frame.leftMargin() + frame.border() + frame.padding());
    right_inset_ = fixed(frame.rightMargin() + frame.border() + frame.padding());
    top_edge_ = fixed(frame.topMargin() + frame.border() + frame.padding());
    bottom_inset_ = fixed(frame.bottomMargin() + frame.border() + frame.padding());
    wrap_width_ = page_width();

    std::vector<BlockExtent> fresh;
    fresh.reserve(std::size_t(document()->blockCount()));
    SeenLines seen;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        fresh.push_back(measure_block(block, false, seen));
    }
    blocks_.assign(std::move(fresh));
}

void BlockListLayout::relayout_range(int first, int old_count, int new_count) {
    std::vector<BlockExtent> fresh;
    fresh.reserve(std::size_t(new_count));
    // The few blocks of a small edit (an appended card, an analysis) are painted next: their
    // shaped glyphs are kept for that paint instead of being shaped again. A text laid out
    // whole keeps only its lines, as the stock layout does.
    const bool keep_glyphs = new_count <= KEEP_GLYPHS_BLOCKS;
    QTextBlock block = document()->findBlockByNumber(first);
    SeenLines seen;
    for (int k = 0; k < new_count && block.isValid(); ++k, block = block.next()) {
        fresh.push_back(measure_block(block, keep_glyphs, seen));
    }
    blocks_.replace(std::size_t(first), std::size_t(old_count), fresh);
}

void BlockListLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    Q_UNUSED(charsRemoved);
    const QSizeF old_size = size_;
    const int count = document()->blockCount();
    // Even an empty document has one character, its block separator, so the clamp bounds below
    // stay in order.
    const int last_position = document()->characterCount() - 1;
    const QTextBlock first_block = document()->findBlock(std::clamp(from, 0, last_position));
    QTextBlock last_block = document()->findBlock(std::clamp(from + charsAdded, 0, last_position));
    if (!last_block.isValid()) {
        last_block = document()->lastBlock();
    }
    const int first = first_block.isValid() ? first_block.blockNumber() : 0;
    const int new_count = last_block.blockNumber() - first + 1;
    // The document already has its new block count while blocks_ still has the old one, and the
    // difference tells how many entries to replace. Enter pressed inside block 3 of 10 blocks
    // gives new_count 2 and 2 - (11 - 10) = 1. Joining blocks 3 and 4 gives new_count 1 and 1 - (9
    // - 10) = 2.
    const int old_count = new_count - (count - int(blocks_.size()));
    double repaint_from = 0;
    // A range that does not fit the stored list also leads to a full layout, which keeps the
    // replace in relayout_range within bounds.
    if (blocks_.size() == 0 || page_width() != wrap_width_ || frame_edges_changed() ||
        old_count < 0 || first + old_count > int(blocks_.size())) {
        relayout_all();
    } else {
        // Starts at the block above, so that the gap between the two is repainted as well.
        repaint_from = first > 0 ? block_top(std::size_t(first - 1)) : 0;
        relayout_range(first, old_count, new_count);
    }
    update_size();
    // Size and kept rows are brought up to date before the signals go out, because a receiver may
    // ask for the size or repaint from those rows.
    forget_rows_from(repaint_from);
    if (size_ != old_size) {
        emit documentSizeChanged(size_);
    }
    emit update(QRectF(0., repaint_from, 1000000000., 1000000000.));
}

void BlockListLayout::update_size() {
    double width = page_width();
    if (width <= 0) {
        width = 0;
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            width = std::max(width, blocks_.at(i).width);
        }
        width += left_edge_ + right_inset_;
    }
    const double height =
        blocks_.size() == 0 ? 0 : top_edge_ + blocks_.offset(blocks_.size()) + bottom_inset_;
    size_ = QSizeF(width, height);
}

// ---- running offsets ----------------------------------------------------------------------

double BlockListLayout::block_top(std::size_t i) const {
    return top_edge_ + blocks_.offset(i);
}

// Returns blocks_.size() when y is below the last block. With a top edge of 0 and blocks at 0-20
// and 30-50, y = 25 finds block 0 as the last start, sees that it ends at 20 and answers 1. With
// blocks at 0-20 and 20-40, y = 20 answers 0.
std::size_t BlockListLayout::first_block_ending_at_or_after(double y) const {
    const std::size_t n = blocks_.size();
    if (n == 0) {
        return 0;
    }
    // The last block whose top is at or above y.
    const std::size_t k = blocks_.last_starting_at_or_before(y - top_edge_);
    auto bottom = [this](std::size_t i) { return block_top(i) + blocks_.at(i).height; };
    if (k > 0 && bottom(k - 1) >= y) {
        return k - 1;  // blocks that touch: the upper one owns the shared edge
    }
    return bottom(k) >= y ? k : k + 1;
}

void BlockListLayout::place(const QTextBlock& block, std::size_t i) const {
    QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0) {
        layout_block(block, false);  // a line measured by its like
    }
    const QPointF position(left_edge_, block_top(i));
    if (layout->position() != position) {
        layout->setPosition(position);
    }
}

// ---- queries ------------------------------------------------------------------------------

int BlockListLayout::pageCount() const {
    return 1;
}

QSizeF BlockListLayout::documentSize() const {
    return size_;
}

QRectF BlockListLayout::frameBoundingRect(QTextFrame* frame) const {
    if (frame != document()->rootFrame()) {
        return {};
    }
    return QRectF(QPointF(0, 0), size_);
}

QRectF BlockListLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid() || document()->pageSize().isNull()) {
        return {};
    }
    const auto i = std::size_t(block.blockNumber());
    if (i >= blocks_.size()) {
        return {};
    }
    place(block, i);
    // The box of the lines, at the layout's position (its own x offset is not added).
    return QRectF(left_edge_, block_top(i), blocks_.at(i).width, blocks_.at(i).height);
}

int BlockListLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    const int last_position = document()->rootFrame()->lastPosition();
    const double y = fixed(point.y());
    const std::size_t i = first_block_ending_at_or_after(y);
    if (i >= blocks_.size()) {
        return accuracy == Qt::ExactHit ? -1 : last_position;  // below the text
    }
    const QTextBlock block = document()->findBlockByNumber(int(i));
    const double top = block_top(i);
    if (y < top - block.blockFormat().topMargin()) {
        // Above the block and its top margin: in the gap of a larger margin before it.
        return accuracy == Qt::ExactHit ? -1 : std::clamp(block.position(), 0, last_position);
    }
    place(block, i);
    const QTextLayout* layout = block.layout();
    const QPointF at = QPointF(fixed(point.x()), y) - layout->position();
    bool exact = false;
    int offset = 0;
    for (int k = 0; k < layout->lineCount(); ++k) {
        const QTextLine line = layout->lineAt(k);
        // This rectangle covers only the text itself, so a point beside a short line is no exact
        // hit, while a fuzzy hit still gets a position in that line.
        const QRectF box = line.naturalTextRect();
        if (box.top() > at.y()) {
            // A point outside the lines settles on a line boundary: lines above it push the offset
            // to their end, and a line below can only pull it back to its start.
            offset = std::min(offset, line.textStart());
        } else if (box.bottom() <= at.y()) {
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            exact = box.left() <= at.x() && box.right() >= at.x();
            offset = line.xToCursor(at.x(), accuracy == Qt::ExactHit
                                                ? QTextLine::CursorOnCharacter
                                                : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    if (accuracy == Qt::ExactHit && !exact) {
        return -1;
    }
    return std::clamp(block.position() + offset, 0, last_position);
}

// ---- painting -----------------------------------------------------------------------------

void BlockListLayout::draw(QPainter* painter, const PaintContext& context) {
    if (surface_ == nullptr || painter->device() != surface_) {
        draw_blocks(painter, context);
        return;
    }
    // Kept rows serve scrolls and appends; a document the view shows whole has neither, and
    // the image would only hold memory (a view's worth of pixels from its first paint on).
    if (!taller_than_shown()) {
        release_kept_rows();
    } else if (draw_kept(painter, context)) {
        return;
    }
    const QRect rect = context.clip.isValid() ? context.clip.toAlignedRect() : shown_;
    underlay_(*painter, rect);
    draw_blocks(painter, context);
}

bool BlockListLayout::taller_than_shown() const {
    return size_.height() > shown_.height();
}

bool BlockListLayout::holds_kept_rows() const {
    return !rows_.isNull();
}

// Frees the image too, unlike forget_kept_rows, which only empties the valid range and leaves the
// memory for the next paint.
void BlockListLayout::release_kept_rows() {
    rows_ = QImage();
    rows_rect_ = QRect();
    valid_top_ = valid_bottom_ = 0;
}

// A null surface turns row keeping off. With a real one the underlay must be callable, since
// draw() calls it untested. Dropping the image makes the next draw_kept start a new one.
void BlockListLayout::keep_painted_rows(QWidget* surface, Underlay underlay) {
    surface_ = surface;
    underlay_ = std::move(underlay);
    rows_ = QImage();
}

void BlockListLayout::set_shown_rect(const QRect& document_rect) {
    shown_ = document_rect;
}

void BlockListLayout::forget_kept_rows() {
    valid_top_ = valid_bottom_ = 0;
}

void BlockListLayout::forget_rows_from(double y) {
    // Rounded down so that a row partly below y goes too: with rows 100 to 500 valid and y =
    // 320.6, rows 100 to 320 remain. A y at or above the valid top leaves none.
    valid_bottom_ = std::min(valid_bottom_, int(std::floor(y)));
    if (valid_bottom_ <= valid_top_) {
        valid_top_ = valid_bottom_ = 0;
    }
}

namespace {
// Order counts: the same selections listed differently pass for a change, which only costs a
// repaint.
bool same_selections(const QList<QAbstractTextDocumentLayout::Selection>& a,
                     const QList<QAbstractTextDocumentLayout::Selection>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].cursor.position() != b[i].cursor.position() ||
            a[i].cursor.anchor() != b[i].cursor.anchor() || a[i].format != b[i].format) {
            return false;
        }
    }
    return true;
}
}  // namespace

void BlockListLayout::for_each_ring_piece(
    int top, int bottom, const std::function<void(int, int, int)>& piece) const {
    const int height = rows_.height();
    while (top < bottom) {
        const int row = ((top - ring_base_) % height + height) % height;
        const int end = std::min(bottom, top + height - row);
        piece(top, end, row);
        top = end;
    }
}

bool BlockListLayout::draw_kept(QPainter* painter, const PaintContext& context) {
    // Kept pixels are copied one to one: only onto an image of the same format, at a whole
    // pixel offset, with an opaque background under them.
    const QTransform transform = painter->deviceTransform();
    QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    if (shown_.isEmpty() || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy()) || target == nullptr ||
        target->devType() != QInternal::Image ||
        !surface_->palette().brush(surface_->backgroundRole()).isOpaque()) {
        return false;
    }
    const auto* device = static_cast<const QImage*>(target);
    if (device->devicePixelRatio() != 1.0) {
        return false;
    }
    if (!same_selections(context.selections, kept_selections_) ||
        context.palette != kept_palette_ || context.cursorPosition != kept_cursor_ ||
        surface_->palette() != surface_palette_) {
        kept_selections_ = context.selections;
        kept_palette_ = context.palette;
        kept_cursor_ = context.cursorPosition;
        surface_palette_ = surface_->palette();
        valid_top_ = valid_bottom_ = 0;
    }
    if (rows_.size() != shown_.size() || rows_.format() != device->format() ||
        rows_rect_.x() != shown_.x()) {
        rows_ = QImage(shown_.size(), device->format());
        rows_rect_ = shown_;
        ring_base_ = shown_.top();
        valid_top_ = valid_bottom_ = 0;
    } else if (rows_rect_.y() != shown_.y()) {
        // A scroll: the rows still shown stay where they are in the ring, the others are
        // forgotten.
        valid_top_ = std::max(valid_top_, shown_.top());
        valid_bottom_ = std::min(valid_bottom_, shown_.top() + shown_.height());
        if (valid_bottom_ <= valid_top_) {
            valid_top_ = valid_bottom_ = 0;
        }
        rows_rect_ = shown_;
    }
    const QRect wanted = context.clip.isValid() ? context.clip.toAlignedRect() : rows_rect_;
    if (!rows_rect_.contains(wanted)) {
        return false;
    }
    auto paint_rows = [&](int top, int bottom) {
        for_each_ring_piece(top, bottom, [&](int piece_top, int piece_bottom, int image_row) {
            QPainter rows_painter(&rows_);
            rows_painter.translate(-rows_rect_.left(), image_row - piece_top);
            const QRect band(rows_rect_.left(), piece_top, rows_rect_.width(),
                             piece_bottom - piece_top);
            rows_painter.setClipRect(band);
            underlay_(rows_painter, band);
            PaintContext band_context = context;
            band_context.clip = band;
            draw_blocks(&rows_painter, band_context);
        });
    };
    const int top = wanted.top();
    const int bottom = wanted.top() + wanted.height();
    if (valid_bottom_ <= valid_top_ || bottom < valid_top_ || top > valid_bottom_) {
        paint_rows(top, bottom);
        valid_top_ = top;
        valid_bottom_ = bottom;
    } else {
        paint_rows(top, valid_top_);
        paint_rows(valid_bottom_, bottom);
        valid_top_ = std::min(valid_top_, top);
        valid_bottom_ = std::max(valid_bottom_, bottom);
    }
    // The rows are opaque, so copying them is what blending them over the target would give;
    // a copy of the same format moves whole rows instead of blending every pixel.
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    for_each_ring_piece(top, bottom, [&](int piece_top, int piece_bottom, int image_row) {
        painter->drawImage(QPoint(wanted.left(), piece_top), rows_,
                           QRect(wanted.left() - rows_rect_.left(), image_row, wanted.width(),
                                 piece_bottom - piece_top));
    });
    painter->setCompositionMode(mode);
    return true;
}

void BlockListLayout::draw_blocks(QPainter* painter, const PaintContext& context) {
    if (blocks_.size() == 0) {
        return;
    }
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    // Lines are drawn inside the frame's side margins only.
    const QRectF frame_clip = QRectF(QPointF(0, 0), size_).adjusted(frame.leftMargin(), 0,
                                                                    -frame.rightMargin(), 0);
    const QRectF clip = context.clip.isValid() ? (context.clip & frame_clip) : frame_clip;
    const double clip_top = context.clip.isValid() ? context.clip.top() : 0;
    const double clip_bottom = context.clip.isValid() ? context.clip.bottom() : size_.height();
    const int cursor_width = property("cursorWidth").isValid()
                                 ? property("cursorWidth").toInt()
                                 : 1;

    // Starting at the first block that reaches the clip and stopping below its lower edge makes
    // the cost follow what is shown, not the document's length. Below the last block the lookup
    // gives an invalid block and the loop does not run.
    std::size_t i = first_block_ending_at_or_after(clip_top);
    QTextBlock block = document()->findBlockByNumber(int(i));
    for (; block.isValid() && i < blocks_.size(); block = block.next(), ++i) {
        if (block_top(i) > clip_bottom) {
            break;
        }
        if (!block.isVisible()) {
            continue;
        }
        place(block, i);
        const QTextLayout* layout = block.layout();
        const QRectF box = layout->boundingRect().translated(layout->position());
        const QTextBlockFormat format = block.blockFormat();
        const QBrush background = format.background();
        if (background != Qt::NoBrush) {
            painter->save();
            // The pattern of a background brush starts at the block's corner and so moves with it;
            // save and restore keep that origin from reaching later blocks.
            painter->setBrushOrigin(box.topLeft());
            painter->fillRect(box, background);
            painter->restore();
        }

        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& range : context.selections) {
            // Selections are converted to offsets within the block. For a block at 100 with length
            // 50, a selection from 90 to 120 gives from = -10 and to = 20, so a range of 30 that
            // begins before the block.
            const int from = range.cursor.selectionStart() - start;
            const int to = range.cursor.selectionEnd() - start;
            if (from < length && to > 0 && to > from) {
                selections.append(QTextLayout::FormatRange{from, to - from, range.format});
            } else if (!range.cursor.hasSelection() &&
                       range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                       block.contains(range.cursor.position())) {
                // A full-width mark needs only a position: it marks that line.
                const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
                QTextLayout::FormatRange mark{line.textStart(), line.textLength(), range.format};
                // length counts the block separator: "hello" has length 6, its only line covers 0
                // to 5, and since 5 equals 6 - 1 the mark grows to 6.
                if (mark.start + mark.length == length - 1) {
                    ++mark.length;  // the line end too
                }
                selections.append(mark);
            }
        }

        const QPen pen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        // The offset is zero because place() has already stored the block's position in the
        // layout.
        layout->draw(painter, QPointF(), selections, clip);
        // The block's end is excluded, so a cursor at the start of the next block is drawn there
        // and not here as well.
        if (context.cursorPosition >= start && context.cursorPosition < start + length) {
            layout->drawCursor(painter, QPointF(), context.cursorPosition - start, cursor_width);
        }
        painter->setPen(pen);
    }
}

}  // namespace tessomir::ui
