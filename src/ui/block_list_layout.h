#pragma once
// A document layout for long texts of plain paragraphs (no tables, frames, floats, lists or
// inline objects): the same geometry as the stock layout, but an edit lays out only the blocks
// it touched, finding a block by y is a binary search, and a paint visits only the clip.
#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QSizeF>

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

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // What the flow keeps of a laid-out block; its text layout keeps the lines.
    struct Entry {
        double height = 0;         // of its lines, as the text layout's bounding box
        double width = 0;          // of the bounding box
        double top_margin = 0;     // rounded as the stock layout rounds them
        double bottom_margin = 0;
    };

    void relayout_all();
    // Replaces the entries [first, first + old_count) by the blocks [first, first + new_count).
    void relayout_range(int first, int old_count, int new_count);
    Entry layout_block(const QTextBlock& block) const;
    // The distance from the top of block i to the top of block i + 1.
    double advance(std::size_t i) const;
    void rebuild_tree();
    void add_to_tree(std::size_t i, double delta);
    double sum_before(std::size_t i) const;  // of the advances of blocks [0, i)
    // The first block whose bottom is at or below y, or the block count when none is.
    std::size_t first_block_ending_at_or_after(double y) const;
    double block_top(std::size_t i) const;
    // Puts the block's text layout where the flow puts it (moved blocks are placed lazily).
    void place(const QTextBlock& block, std::size_t i) const;
    void update_size();

    double page_width() const;
    double left_edge_ = 0;
    double right_inset_ = 0;
    double top_edge_ = 0;
    double bottom_inset_ = 0;
    double wrap_width_ = -1;  // the page width the entries were laid out for

    std::vector<Entry> entries_;
    std::vector<double> advances_;
    std::vector<double> tree_;  // Fenwick tree over advances_
    QSizeF size_;
};

}  // namespace tessomir::ui
