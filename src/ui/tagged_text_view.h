// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A QTextEdit that speaks in named tags: text is inserted with tag names, a tag carries a style
// (colours, font size and weight, margins, spacing), and the effective look of a run is the
// merge of its tags' styles in priority order. The transcript, the supervisor pane and the
// question box are built on it.
//
// Positions are QTextDocument positions (UTF-16 offsets). A tag range includes the line ends it
// covers. The block-level style of a line (margins, spacing) comes from the tags of the line's
// first character; a tag with a background that starts a line fills that line from its left
// to its right margin, so a run of tagged lines reads as one block.
#include "ui/tag_range_index.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

class QPainter;

#include <functional>
#include <optional>

namespace tessomir::ui {

struct TagStyle {
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<QStringList> font_families;  // tried in order, before the base font's
    std::optional<int> font_size;  // pixels
    std::optional<bool> bold;
    // Text known to need no shaping (digits, fixed marks): laid out without OpenType shaping.
    std::optional<bool> plain_script;
    std::optional<int> left_margin_first;    // first line of a paragraph
    std::optional<int> left_margin_wrapped;  // its wrapped lines
    std::optional<int> right_margin;
    std::optional<int> spacing_above;
    std::optional<int> spacing_below;

    bool operator==(const TagStyle&) const = default;
};

// Text to insert with the tags it carries.
struct TaggedText {
    QString text;
    QStringList tags;
    bool operator==(const TaggedText&) const = default;
};

// A stretch of text whose characters all carry the same tags.
struct TextRun {
    int start = 0;
    int end = 0;
    QStringList tags;
    bool operator==(const TextRun&) const = default;
};

class TaggedTextView : public QTextEdit {
    Q_OBJECT
public:
    // Character-format properties: the tag names of a run, and the same names joined. The
    // joined text is what lets the document's format table tell tag sets apart quickly (it
    // hashes a string list by its type only).
    static constexpr int TagsProperty = QTextFormat::UserProperty + 1;
    static constexpr int TagsKeyProperty = QTextFormat::UserProperty + 2;
    // Marks a run laid out without OpenType shaping because shaping would not change it.
    static constexpr int UnshapedProperty = QTextFormat::UserProperty + 3;

    explicit TaggedTextView(QWidget* parent = nullptr);
    ~TaggedTextView() override;

    // For a read-only view: text inserted from now on that shaping would leave as it is
    // (lays_out_same_unshaped) is laid out unshaped, unless a tag's style says otherwise. The
    // look is the same; the layout costs about two thirds. Restyling keeps each run's choice.
    void set_unshaped_where_same(bool on);

    // Sets a tag's style. An unchanged style costs nothing; a changed one restyles every range
    // of the tag. A tag not seen before gets the highest priority.
    void configure_tag(const QString& name, const TagStyle& style);
    TagStyle tag_style(const QString& name) const;
    // Priorities: a raised tag wins over all others, a lowered one loses to all others.
    // Already highest / lowest costs nothing.
    void tag_raise(const QString& name);
    void tag_lower(const QString& name);
    // All known tags, lowest priority first.
    QStringList tag_names() const;

    // Appends text carrying exactly the given tags.
    void insert_at_end(const QString& text, const QStringList& tags = {});
    // Appends several pieces in one go (one layout pass, line styles set as lines begin).
    void insert_runs_at_end(const QList<TaggedText>& pieces);
    // Inserts text carrying exactly the given tags at a position; tagged ranges around it split.
    void insert_at(int position, const QString& text, const QStringList& tags = {});
    // Adds a tag to the characters in [start, end).
    void add_tag(const QString& name, int start, int end);
    // Removes a tag from the characters in [start, end).
    void remove_tag(const QString& name, int start, int end);
    // Deletes the characters in [start, end).
    void delete_range(int start, int end);
    // Deletes everything, including the selection. Tag styles and priorities stay.
    void clear_text();
    // Groups several edits into one layout pass. Nestable.
    void begin_batch();
    void end_batch();

    // Position one past the last character (the document's own final line end excluded).
    int end_position() const;
    QString plain_text() const;
    QString text_range(int start, int end) const;
    // Ranges of a tag in document order, adjacent ranges merged.
    QList<TagRange> tag_ranges(const QString& name) const;
    // The runs of [start, end), in order; tags as stored, not sorted.
    QList<TextRun> runs(int start, int end) const;
    // The tags of the character at a position, lowest priority first.
    QStringList tags_at(int position) const;
    // The character under a point of the viewport: the nearest character on the nearest line.
    int position_at(const QPoint& viewport_point) const;
    // The first character shown at the view's top-left corner (a line that ends exactly at
    // the top edge is not shown).
    int top_left_position() const;
    // Bounding box of the character at a position, in viewport coordinates; empty when the
    // position is outside the text.
    QRect char_rect(int position) const;
    // Scrolls the least needed to make the character at a position fully visible.
    void scroll_to(int position);
    // Scrolls so that the line of the position is the top line of the view.
    void scroll_to_top_of(int position);
    void scroll_to_end();
    // Lines are paragraphs (blocks), counted from 0; columns are offsets within them.
    struct LineColumn {
        int line = 0;
        int column = 0;
    };
    LineColumn line_column(int position) const;
    // The position at a line and column, clamped into the text.
    int position_of(LineColumn where) const;
    // The position n lines below, at the same column where that line is long enough.
    int position_lines_below(int position, int lines) const;

    // Pointer events on a tag: enter, leave and left click are reported for bound tags only.
    void bind_tag_events(const QString& name);
    bool has_tag_events(const QString& name) const;
    void set_pointer_hand(bool hand);

signals:
    void tag_entered(const QString& tag, int position);
    void tag_left(const QString& tag);
    void tag_clicked(const QString& tag, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // In a read-only view the cursor is only the selection: placing it never scrolls.
    void doSetTextCursor(const QTextCursor& cursor) override;
    // Paints the line fills that reach into the document rows from `from_y` down to `to_y`,
    // on a painter in document coordinates.
    void paint_line_fills(QPainter& painter, int from_y, int to_y) const;
    // Set by a view whose document layout paints the line fills under the text itself.
    bool paints_fills_with_text_ = false;

private:
    QTextCharFormat effective_format(const QStringList& tags);
    // The format of text with these tags, unshaped when `unshaped` and no tag sets the shaping.
    QTextCharFormat effective_format(const QStringList& tags, bool unshaped);
    bool unshaped_for(QStringView text) const;
    // Like runs(), but a run also ends where the choice of shaping changes.
    struct ShapedRun {
        TextRun run;
        bool unshaped = false;
    };
    QList<ShapedRun> shaped_runs(int start, int end) const;
    // Gives the characters of a run the format of `tags`, with the run's choice of shaping.
    void set_run_format(const ShapedRun& run, const QStringList& tags);
    QTextBlockFormat block_format_for(const QStringList& tags) const;
    QStringList sorted_by_priority(QStringList tags) const;
    void ensure_known(const QString& name);
    // Drops the kept formats whose look a change of this tag's style or priority changes.
    void forget_formats_with(const QString& name);
    void restyle_ranges(const QList<TagRange>& ranges, bool blocks_too);
    void restyle_tag(const QString& name, bool blocks_too);
    void update_block_formats(int start, int end);
    QStringList tags_of_format(const QTextFormat& format) const;
    // The tags of the character at a position in their stored order (what a line style of
    // an insertion is keyed by).
    QStringList stored_tags_at(int position) const;
    // Runs a pointer action of the text control; in a read-only view the scroll bars stay.
    void keeping_scroll_if_read_only(const std::function<void()>& action);
    void rebuild_index() const;
    void update_hover(const QPoint& viewport_point);
    void clear_hover();
    QStringList bound_tags_under(const QPoint& viewport_point, int* position) const;
    QRectF block_rect(const QTextBlock& block) const;

    QHash<QString, TagStyle> styles_;
    QHash<QString, qint64> priority_;
    qint64 top_priority_ = 0;
    qint64 bottom_priority_ = 0;
    // Formats by tag set, as the tags are given; the tags that occur in any of them.
    QHash<QStringList, QTextCharFormat> format_cache_;
    QHash<QStringList, QTextCharFormat> unshaped_format_cache_;
    bool unshaped_where_same_ = false;
    mutable QHash<QStringList, QTextBlockFormat> block_format_cache_;
    mutable QSet<QString> cached_tags_;
    QSet<QString> event_tags_;
    QStringList hovered_tags_;

    // Tag ranges kept current under the view's own edits; rebuilt from the formats after any
    // other edit (typing in an editable view).
    mutable TagRangeIndex index_;
    mutable bool index_dirty_ = false;
    int own_edit_depth_ = 0;
    int batch_depth_ = 0;
    QTextCursor edit_cursor_;
};

}  // namespace tessomir::ui
