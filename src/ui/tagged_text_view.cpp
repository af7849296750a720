// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tagged_text_view.h"

#include "ui/unshaped_text.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tessomir::ui {

namespace {

// Keeps joined names apart: the tags "a" and "b" give another key than the single tag "ab". A tag
// name must not contain this character itself.
const QChar KEY_SEPARATOR(0x1F);

// The key follows the order of the list, so the same tags in another order give another key.
QString tags_key(const QStringList& tags) {
    return tags.join(KEY_SEPARATOR);
}

}  // namespace

// Edits go through edit_cursor_, separate from the cursor the user sees, so tagging and inserting
// do not replace the user's selection.
TaggedTextView::TaggedTextView(QWidget* parent) : QTextEdit(parent), edit_cursor_(document()) {
    // Without tracking, move events arrive only while a button is held and hovering would go
    // unnoticed.
    viewport()->setMouseTracking(true);
    // A change made while own_edit_depth_ is 0 did not come from the methods below, such as typing
    // or undo, so the index can no longer be relied on. Every method that edits must therefore
    // raise the depth first and update the index itself.
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (own_edit_depth_ == 0) {
            index_dirty_ = true;
        }
    });
    // Typed text carries no tags, whatever stands before the insertion point.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat& f) {
        // With a selection, setting the current format would reformat the selected text and strip
        // its tags. The reset fires this signal again, but the new format has no tags, so it stops
        // there.
        if (f.hasProperty(TagsProperty) && !textCursor().hasSelection()) {
            setCurrentCharFormat(QTextCharFormat());
        }
    });
}

TaggedTextView::~TaggedTextView() = default;

// ---- styles and priorities ----------------------------------------------------------------

void TaggedTextView::ensure_known(const QString& name) {
    // A tag gets its priority when first met, above all earlier ones, so of two tags that set the
    // same thing the later known one wins until tag_raise or tag_lower changes that.
    if (!priority_.contains(name)) {
        priority_.insert(name, ++top_priority_);
    }
}

// Setting an equal style again costs nothing, so callers may repeat it. Otherwise the new style is
// stored first, then the cached formats are dropped, then the text is reformatted; reformatting
// earlier would put the old formats back.
void TaggedTextView::configure_tag(const QString& name, const TagStyle& style) {
    ensure_known(name);
    auto it = styles_.find(name);
    if (it != styles_.end() && *it == style) {
        return;
    }
    // Copied before the insert below overwrites it; a tag without a style compares as a default
    // one.
    const TagStyle old = it != styles_.end() ? *it : TagStyle{};
    styles_.insert(name, style);
    forget_formats_with(name);
    // Only margins and spacing live in the block formats. A change of colour or font alone leaves
    // the line formats untouched and saves laying out their margins again.
    const bool blocks_changed = old.left_margin_first != style.left_margin_first ||
                                old.left_margin_wrapped != style.left_margin_wrapped ||
                                old.right_margin != style.right_margin ||
                                old.spacing_above != style.spacing_above ||
                                old.spacing_below != style.spacing_below;
    restyle_tag(name, blocks_changed);
}

// An unknown or unstyled tag gives a default TagStyle.
TagStyle TaggedTextView::tag_style(const QString& name) const {
    return styles_.value(name);
}

// Takes a fresh number above the highest one in use, so no other tag has to be renumbered. Gaps in
// the numbers are harmless, since only their order counts.
void TaggedTextView::tag_raise(const QString& name) {
    ensure_known(name);
    if (priority_.value(name) == top_priority_) {
        return;
    }
    priority_.insert(name, ++top_priority_);
    forget_formats_with(name);
    // Lines are included because a new order can change which tag's margins win.
    restyle_tag(name, true);
}

// The mirror of tag_raise, counting downwards from the lowest number in use.
void TaggedTextView::tag_lower(const QString& name) {
    ensure_known(name);
    if (priority_.value(name) == bottom_priority_) {
        return;
    }
    priority_.insert(name, --bottom_priority_);
    forget_formats_with(name);
    restyle_tag(name, true);
}

void TaggedTextView::forget_formats_with(const QString& name) {
    // Only formats of tag sets with this tag change; a tag in none of them (a card's new icon
    // tag, styled before its card is drawn) leaves every kept format as it is.
    if (cached_tags_.contains(name)) {
        // cached_tags_ does not say which cache holds a tag, so all of them are emptied together.
        format_cache_.clear();
        unshaped_format_cache_.clear();
        block_format_cache_.clear();
        cached_tags_.clear();
    }
}

QStringList TaggedTextView::tag_names() const {
    return sorted_by_priority(priority_.keys());
}

// Lowest first, so code that applies styles in this order lets the highest priority write last and
// win. The sort is stable, and a name without a priority counts as 0.
QStringList TaggedTextView::sorted_by_priority(QStringList tags) const {
    std::stable_sort(tags.begin(), tags.end(), [this](const QString& a, const QString& b) {
        return priority_.value(a) < priority_.value(b);
    });
    return tags;
}

// Merges the styles field by field: if a low tag sets bold and size 12 and a higher one sets only
// size 14, the text is bold at 14. Text without tags gets an empty format with no tag property at
// all.
QTextCharFormat TaggedTextView::effective_format(const QStringList& tags) {
    if (tags.isEmpty()) {
        return QTextCharFormat();
    }
    auto cached = format_cache_.constFind(tags);
    if (cached != format_cache_.constEnd()) {
        return *cached;
    }
    const QString key = tags_key(tags);
    QTextCharFormat format;
    // The list is stored in the order given, not sorted by priority. This property is the record
    // the tags are read back from, so a format applied to tagged text without it would lose the
    // tags.
    format.setProperty(TagsProperty, tags);
    format.setProperty(TagsKeyProperty, key);
    for (const QString& tag : sorted_by_priority(tags)) {
        auto style = styles_.constFind(tag);
        if (style == styles_.constEnd()) {
            continue;
        }
        if (style->foreground) format.setForeground(*style->foreground);
        if (style->background) format.setBackground(*style->background);
        if (style->font_families) format.setFontFamilies(*style->font_families);
        if (style->font_size) format.setProperty(QTextFormat::FontPixelSize, *style->font_size);
        if (style->bold) format.setFontWeight(*style->bold ? QFont::Bold : QFont::Normal);
        // Both values set the strategy property, even the one that asks for the default. The
        // unshaped variant below tests for that property to see whether a tag has decided.
        if (style->plain_script) {
            format.setFontStyleStrategy(*style->plain_script ? QFont::PreferNoShaping
                                                             : QFont::PreferDefault);
        }
    }
    format_cache_.insert(tags, format);
    // Lets forget_formats_with tell whether a change to a tag touches any cached format.
    for (const QString& tag : tags) {
        cached_tags_.insert(tag);
    }
    return format;
}

// Affects text inserted from now on; text already in the document keeps its format.
void TaggedTextView::set_unshaped_where_same(bool on) {
    unshaped_where_same_ = on;
}

bool TaggedTextView::unshaped_for(QStringView text) const {
    return unshaped_where_same_ && lays_out_same_unshaped(text);
}

// The unshaped variant has its own cache, since one tag list can be needed in both forms.
// UnshapedProperty marks formats where the setting was added here, so shaped_runs can read it back
// and a later reformat keeps it.
QTextCharFormat TaggedTextView::effective_format(const QStringList& tags, bool unshaped) {
    if (!unshaped) {
        return effective_format(tags);
    }
    auto cached = unshaped_format_cache_.constFind(tags);
    if (cached != unshaped_format_cache_.constEnd()) {
        return *cached;
    }
    QTextCharFormat format = effective_format(tags);
    // A tag that sets the shaping itself keeps its choice.
    if (!format.hasProperty(QTextFormat::FontStyleStrategy)) {
        format.setFontStyleStrategy(QFont::PreferNoShaping);
        format.setProperty(UnshapedProperty, true);
    }
    unshaped_format_cache_.insert(tags, format);
    return format;
}

// Works like effective_format, for the margins and spacing of a line. The tags are stored in the
// block format as well, where update_block_formats compares their key and paint_line_fills reads
// them.
QTextBlockFormat TaggedTextView::block_format_for(const QStringList& tags) const {
    QTextBlockFormat format;
    if (tags.isEmpty()) {
        return format;
    }
    auto cached = block_format_cache_.constFind(tags);
    if (cached != block_format_cache_.constEnd()) {
        return *cached;
    }
    const QString key = tags_key(tags);
    format.setProperty(TagsProperty, tags);
    format.setProperty(TagsKeyProperty, key);
    int first = 0;
    int wrapped = 0;
    for (const QString& tag : sorted_by_priority(tags)) {
        auto style = styles_.constFind(tag);
        if (style == styles_.constEnd()) {
            continue;
        }
        if (style->left_margin_first) first = *style->left_margin_first;
        if (style->left_margin_wrapped) wrapped = *style->left_margin_wrapped;
        if (style->right_margin) format.setRightMargin(*style->right_margin);
        if (style->spacing_above) format.setTopMargin(*style->spacing_above);
        if (style->spacing_below) format.setBottomMargin(*style->spacing_below);
    }
    format.setLeftMargin(wrapped);
    // Qt indents the first row relative to the left margin. With 10 for the first row and 30 for
    // wrapped rows, the margin is 30 and the indent -20, so the first row starts at 10.
    format.setTextIndent(first - wrapped);
    block_format_cache_.insert(tags, format);
    for (const QString& tag : tags) {
        cached_tags_.insert(tag);
    }
    return format;
}

// ---- reading formats ----------------------------------------------------------------------

QStringList TaggedTextView::tags_of_format(const QTextFormat& format) const {
    // A format without the property gives an empty list, which stands for untagged text.
    return format.property(TagsProperty).toStringList();
}

// Splits [start, end) into stretches with equal tags and equal shaping, in document order.
// Fragments are clipped to the range, and neighbours that agree are joined, also across line ends.
// Tag lists are compared in their stored order.
QList<TaggedTextView::ShapedRun> TaggedTextView::shaped_runs(int start, int end) const {
    QList<ShapedRun> out;
    const int limit = std::min(end, end_position());
    if (start >= limit) {
        return out;
    }
    auto add = [&out, this](int s, int e, const QTextCharFormat& format) {
        if (e <= s) return;
        const QStringList tags = tags_of_format(format);
        const bool unshaped = format.hasProperty(UnshapedProperty);
        if (!out.isEmpty() && out.last().run.end == s && out.last().run.tags == tags &&
            out.last().unshaped == unshaped) {
            out.last().run.end = e;
        } else {
            out.append(ShapedRun{TextRun{s, e, tags}, unshaped});
        }
    };
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < limit;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            add(std::max(start, fragment.position()), std::min(limit, fragment.position() + fragment.length()),
                fragment.charFormat());
        }
        // A line end carries the format it was inserted with: the next line's character format.
        const int separator = block.position() + block.length() - 1;
        // In "ab" and "cd" on two lines the first block starts at 0 with length 3, so its line end
        // is position 2 and "cd" starts at 3. The last block has no such position, as nothing
        // follows it.
        if (separator >= start && separator < limit && block.next().isValid()) {
            add(separator, separator + 1, block.next().charFormat());
        }
    }
    return out;
}

// Joins runs that differ only in shaping, which matters for formatting but not for the tags.
QList<TextRun> TaggedTextView::runs(int start, int end) const {
    QList<TextRun> out;
    for (const ShapedRun& shaped : shaped_runs(start, end)) {
        if (!out.isEmpty() && out.last().end == shaped.run.start && out.last().tags == shaped.run.tags) {
            out.last().end = shaped.run.end;
        } else {
            out.append(shaped.run);
        }
    }
    return out;
}

// Replaces the whole format instead of merging, so nothing remains of a tag that was taken off.
// Positions stay valid, because formatting moves no characters; callers can walk a list of runs
// made beforehand.
void TaggedTextView::set_run_format(const ShapedRun& run, const QStringList& tags) {
    edit_cursor_.setPosition(run.run.start);
    edit_cursor_.setPosition(run.run.end, QTextCursor::KeepAnchor);
    edit_cursor_.setCharFormat(effective_format(tags, run.unshaped));
}

// Gives the tags in stored order, which the block keys rely on; tags_at sorts them by priority. A
// position outside the text gives an empty list.
QStringList TaggedTextView::stored_tags_at(int position) const {
    if (position < 0 || position >= end_position()) {
        return {};
    }
    const QTextBlock block = document()->findBlock(position);
    // A line end belongs to no fragment; its format is kept with the next block, as in
    // shaped_runs.
    if (position == block.position() + block.length() - 1) {
        return tags_of_format(block.next().charFormat());
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position)) {
            return tags_of_format(fragment.charFormat());
        }
    }
    return {};
}

QStringList TaggedTextView::tags_at(int position) const {
    return sorted_by_priority(stored_tags_at(position));
}

int TaggedTextView::end_position() const {
    // Qt counts the closing separator of the last block as a character, so an empty document has a
    // count of 1 and ends at 0.
    return document()->characterCount() - 1;
}

QString TaggedTextView::plain_text() const {
    QString raw = document()->toRawText();
    // One character replaces one, so an index into the result is also a document position.
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

// Each call copies the text of the whole document first, so its cost grows with the document and
// not with the range.
QString TaggedTextView::text_range(int start, int end) const {
    return plain_text().mid(start, std::max(0, end - start));
}

// ---- the range index ----------------------------------------------------------------------

void TaggedTextView::rebuild_index() const {
    // The runs come front to back, as append_run needs. A run [0, 3) tagged a followed by [3, 5)
    // tagged a and b becomes a: [0, 5) and b: [3, 5).
    index_.clear();
    for (const TextRun& run : runs(0, end_position())) {
        index_.append_run(run.start, run.end, run.tags);
    }
    index_dirty_ = false;
}

QList<TagRange> TaggedTextView::tag_ranges(const QString& name) const {
    if (index_dirty_) {
        rebuild_index();
    }
    return index_.ranges(name);
}

// ---- editing ------------------------------------------------------------------------------

void TaggedTextView::begin_batch() {
    // Batches nest; only the outermost opens an edit block, so the document handles the edits
    // within it as one change. Each call needs a matching end_batch.
    if (batch_depth_++ == 0) {
        ++own_edit_depth_;
        edit_cursor_.beginEditBlock();
    }
}

void TaggedTextView::end_batch() {
    // A surplus call is ignored and cannot push the depth below 0.
    if (batch_depth_ > 0 && --batch_depth_ == 0) {
        // Closing the block reports the collected changes, so own_edit_depth_ must still be raised
        // here; lowered first, the view's own edit would mark the index dirty.
        edit_cursor_.endEditBlock();
        --own_edit_depth_;
    }
}

void TaggedTextView::insert_at_end(const QString& text, const QStringList& tags) {
    insert_runs_at_end({TaggedText{text, tags}});
}

namespace {
// The characters QTextCursor::insertText turns into a line end ("\r\n" counts as one).
bool is_line_break(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator ||
           c == QChar(0xFDD0) || c == QChar(0xFDD1);
}
}  // namespace

// Breaks are handled here one by one, so each new line is created with its final block format
// instead of being corrected afterwards. The position is counted along the way: "ab", "\r\n" and
// "cd" inserted at 10 lead to 12, 13 and 15, and the index receives start 10 with length 5. Empty
// pieces are skipped and do not register their tags.
void TaggedTextView::insert_runs_at_end(const QList<TaggedText>& pieces) {
    ++own_edit_depth_;
    begin_batch();
    int position = document()->characterCount() - 1;
    // After an earlier append the cursor usually stands here already.
    if (edit_cursor_.position() != position || edit_cursor_.hasSelection()) {
        edit_cursor_.setPosition(position);
    }
    // The line the text starts on takes the first piece's line style when the text starts it.
    bool at_line_start =
        position == 0 || document()->characterAt(position - 1) == QChar::ParagraphSeparator;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const TaggedText& piece = pieces[i];
        if (piece.text.isEmpty()) {
            continue;
        }
        for (const QString& tag : piece.tags) {
            ensure_known(tag);
        }
        if (at_line_start) {
            const QTextBlockFormat format = block_format_for(piece.tags);
            // Setting an equal format would still count as a change to the line, so it is left
            // out.
            if (edit_cursor_.blockFormat() != format) {
                edit_cursor_.setBlockFormat(format);
            }
        }
        const QString& text = piece.text;
        const QTextCharFormat char_format = effective_format(piece.tags, unshaped_for(text));
        const int start = position;
        qsizetype from = 0;
        for (qsizetype k = 0; k < text.size(); ++k) {
            if (!is_line_break(text[k])) {
                continue;
            }
            if (k > from) {
                edit_cursor_.insertText(text.mid(from, k - from), char_format);
                position += int(k - from);
            }
            // Steps over the second half of "\r\n", which makes one line end and one position.
            if (text[k] == QLatin1Char('\r') && k + 1 < text.size() &&
                text[k + 1] == QLatin1Char('\n')) {
                ++k;
            }
            from = k + 1;
            // The new line's style comes from its first character: the rest of this piece,
            // or the next piece; unknown at the very end, where the next insertion sets it.
            QStringList next_tags;
            bool known = false;
            if (from < text.size()) {
                next_tags = piece.tags;
                known = true;
            } else {
                // Empty pieces are passed over, since they put no character on the new line.
                for (qsizetype j = i + 1; j < pieces.size() && !known; ++j) {
                    if (!pieces[j].text.isEmpty()) {
                        next_tags = pieces[j].tags;
                        known = true;
                    }
                }
            }
            // The line end is a character of this piece, so the new block carries this piece's
            // character format even when its line style comes from the next piece.
            edit_cursor_.insertBlock(known ? block_format_for(next_tags) : QTextBlockFormat(),
                                     char_format);
            position += 1;
        }
        if (from < text.size()) {
            edit_cursor_.insertText(text.mid(from), char_format);
            position += int(text.size() - from);
        }
        if (!index_dirty_) {  // else rebuilt from the formats when next needed
            index_.insert(start, position - start, piece.tags, true);
        }
        // A line begun by this piece already carries the style of what follows it.
        at_line_start = false;
    }
    end_batch();
    --own_edit_depth_;
}

// Positions at or past the end go to insert_at_end, negative ones count as 0. Here Qt splits the
// text into lines itself, and those lines take over the surrounding line's block format, so they
// are put right afterwards.
void TaggedTextView::insert_at(int position, const QString& text, const QStringList& tags) {
    if (text.isEmpty()) {
        return;
    }
    const int count_before = document()->characterCount();
    if (position >= count_before - 1) {
        insert_at_end(text, tags);
        return;
    }
    for (const QString& tag : tags) {
        ensure_known(tag);
    }
    position = std::max(position, 0);
    ++own_edit_depth_;
    edit_cursor_.setPosition(position);
    edit_cursor_.insertText(text, effective_format(tags, unshaped_for(text)));
    // Measured, not taken from text.length(): the document turns "\r\n" into one line end.
    const int length = document()->characterCount() - count_before;
    if (!index_dirty_) {
        // Not an append: the ranges behind the position have to move.
        index_.insert(position, length, tags, false);
    }
    // Lines that begin inside the new text, and the rest of a split line, restyled.
    update_block_formats(position, position + length);
    --own_edit_depth_;
}

// The range is clipped to the text, and an empty one does nothing, not even register the name.
// Runs that have the tag already are skipped, so a tag stands at most once in a list through this
// method.
void TaggedTextView::add_tag(const QString& name, int start, int end) {
    start = std::max(0, start);
    end = std::min(end, end_position());
    if (end <= start) {
        return;
    }
    ensure_known(name);
    ++own_edit_depth_;
    begin_batch();
    for (const ShapedRun& run : shaped_runs(start, end)) {
        if (run.run.tags.contains(name)) {
            continue;
        }
        QStringList tags = run.run.tags;
        tags.append(name);
        set_run_format(run, tags);
    }
    if (!index_dirty_) {
        index_.add_tag(name, start, end);
    }
    // A tag that now covers the first character of a line also brings its margins and spacing to
    // that line.
    update_block_formats(start, end);
    end_batch();
    --own_edit_depth_;
}

// The reverse of add_tag. The name keeps its style and priority even when no text carries it any
// more.
void TaggedTextView::remove_tag(const QString& name, int start, int end) {
    start = std::max(0, start);
    end = std::min(end, end_position());
    if (end <= start) {
        return;
    }
    ++own_edit_depth_;
    begin_batch();
    for (const ShapedRun& run : shaped_runs(start, end)) {
        if (!run.run.tags.contains(name)) {
            continue;
        }
        QStringList tags = run.run.tags;
        tags.removeAll(name);
        set_run_format(run, tags);
    }
    if (!index_dirty_) {
        index_.remove_tag(name, start, end);
    }
    update_block_formats(start, end);
    end_batch();
    --own_edit_depth_;
}

void TaggedTextView::delete_range(int start, int end) {
    start = std::max(0, start);
    end = std::min(end, end_position());
    if (end <= start) {
        return;
    }
    ++own_edit_depth_;
    edit_cursor_.setPosition(start);
    edit_cursor_.setPosition(end, QTextCursor::KeepAnchor);
    edit_cursor_.removeSelectedText();
    if (!index_dirty_) {
        index_.remove_text(start, end);
    }
    // Only a line that begins exactly at start can have a new first character. If start lies
    // inside a line, the line keeps its style and the loop finds nothing to do.
    update_block_formats(start, start);
    --own_edit_depth_;
}

// Styles, priorities and cached formats stay, so text added afterwards looks as before. The empty
// index matches the empty document, so it is marked current.
void TaggedTextView::clear_text() {
    ++own_edit_depth_;
    document()->clear();
    index_.clear();
    index_dirty_ = false;
    --own_edit_depth_;
}

// A line takes its style from its first character, so a line that begins before start is left
// alone and one that begins at end is still checked.
void TaggedTextView::update_block_formats(int start, int end) {
    const int last = end_position();
    QTextBlock block = document()->findBlock(start);
    if (block.isValid() && block.position() < start) {
        block = block.next();
    }
    for (; block.isValid() && block.position() <= end; block = block.next()) {
        // The empty last line has no character of its own yet; the next insertion styles it.
        if (block.position() >= last) {
            break;
        }
        // Keyed by the stored order, as an insertion at the end keys the line it begins.
        const QStringList tags = stored_tags_at(block.position());
        const QString key = tags_key(tags);
        // The same tags mean the same format, as a change of style or priority reaches its lines
        // through restyle_tag. Skipping them spares the layout work.
        if (block.blockFormat().property(TagsKeyProperty).toString() == key) {
            continue;
        }
        QTextCursor cursor(block);
        cursor.setBlockFormat(block_format_for(tags));
    }
}

// Asks for the ranges first, which may rebuild the index; a tag without text costs nothing
// further.
void TaggedTextView::restyle_tag(const QString& name, bool blocks_too) {
    const QList<TagRange> ranges = tag_ranges(name);
    if (!ranges.isEmpty()) {
        restyle_ranges(ranges, blocks_too);
    }
}

// The tag lists stay as they are and only the formats are worked out again, so the caches must
// have been cleared before.
void TaggedTextView::restyle_ranges(const QList<TagRange>& ranges, bool blocks_too) {
    ++own_edit_depth_;
    begin_batch();
    for (const TagRange& range : ranges) {
        for (const ShapedRun& run : shaped_runs(range.start, range.end)) {
            set_run_format(run, run.run.tags);
        }
        if (blocks_too) {
            for (QTextBlock block = document()->findBlock(range.start);
                 block.isValid() && block.position() < range.end; block = block.next()) {
                // A line that begins before the range is not styled by this tag's first character
                // here, and the empty last line is left to the next insertion.
                if (block.position() < range.start || block.position() >= end_position()) {
                    continue;
                }
                QTextCursor cursor(block);
                // Set without comparing keys: the tags are the same as before, but what they stand
                // for has changed.
                cursor.setBlockFormat(block_format_for(stored_tags_at(block.position())));
            }
        }
    }
    end_batch();
    --own_edit_depth_;
}

// ---- geometry and scrolling ---------------------------------------------------------------

namespace {
QPoint scroll_offset_of(const QAbstractScrollArea* area) {
    return QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}
}  // namespace

// The box is in viewport coordinates, so it is negative at the top for text scrolled out above. A
// position outside the text, or one without a laid-out line, gives a null rectangle.
QRect TaggedTextView::char_rect(int position) const {
    if (position < 0 || position > end_position()) {
        return {};
    }
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid()) {
        return {};
    }
    const QRectF block_box = document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    const int relative = position - block.position();
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid()) {
        return {};
    }
    const qreal x1 = line.cursorToX(relative);
    int next = layout->nextCursorPosition(relative);
    qreal x2 = x1;
    // At the end of a row there is no next stop on the same row, so the box keeps no width of its
    // own and marks only the place.
    if (next > relative && next <= line.textStart() + line.textLength()) {
        x2 = line.cursorToX(next);
    }
    // In right-to-left text the next stop lies to the left, hence the minimum and the absolute
    // value.
    QRectF box(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
    box.translate(block_box.topLeft());
    return box.toAlignedRect().translated(-scroll_offset_of(this));
}

// Qt returns the nearest gap between characters, not the character under the point. In the right
// half of character 4 it gives 5; the box of 4 contains the point, so 4 is returned. A line end is
// not accepted this way, and a point beside the text still gives the nearest position.
int TaggedTextView::position_at(const QPoint& viewport_point) const {
    const int fuzzy = cursorForPosition(viewport_point).position();
    if (fuzzy > 0 && char_rect(fuzzy - 1).contains(viewport_point)) {
        const QTextBlock block = document()->findBlock(fuzzy - 1);
        if (block.contains(fuzzy - 1) && fuzzy - 1 < block.position() + block.length() - 1) {
            return fuzzy - 1;
        }
    }
    return std::min(fuzzy, std::max(0, end_position()));
}

int TaggedTextView::top_left_position() const {
    const int pos = position_at(QPoint(0, 0));
    const QRect box = char_rect(pos);
    // The point can fall in the space between two lines and find the upper one, whose row is
    // already out of view. The next line is then the first one seen.
    if (!box.isNull() && box.top() + box.height() <= 0) {
        const QTextBlock next = document()->findBlock(pos).next();
        if (next.isValid()) {
            return std::min(next.position(), end_position());
        }
    }
    return pos;
}

// Scrolls only as far as needed, and not at all when the row is in view already.
void TaggedTextView::scroll_to(int position) {
    document()->documentLayout()->documentSize();  // finishes the layout, so the range is right
    const QRect box = char_rect(position);
    if (box.isNull() && box.height() == 0) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    if (box.top() < 0) {
        bar->setValue(bar->value() + box.top());
    } else if (box.bottom() >= height) {
        // In a view 400 high, a row from 410 to 429 moves by 30 and then ends at 399, the last
        // visible pixel row. The minimum keeps a row taller than the view from being pushed above
        // its top.
        bar->setValue(bar->value() + std::min(box.top(), box.bottom() - height + 1));
    }
}

// Scrolls even when the position is visible already. Near the end of the text the scroll bar's
// maximum can stop the row before it reaches the top.
void TaggedTextView::scroll_to_top_of(int position) {
    document()->documentLayout()->documentSize();
    position = std::clamp(position, 0, end_position());
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid()) {
        return;
    }
    qreal top = document()->documentLayout()->blockBoundingRect(block).top();
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (line.isValid()) {
        top += line.y();
    }
    // Rounded up, so the view's first pixel row lies inside the line, not above it.
    verticalScrollBar()->setValue(int(std::ceil(top)));
}

void TaggedTextView::scroll_to_end() {
    document()->documentLayout()->documentSize();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

TaggedTextView::LineColumn TaggedTextView::line_column(int position) const {
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, end_position()));
    return LineColumn{block.blockNumber(), position - block.position()};
}

// Values out of range are pulled in: a line past the last gives the end of the text, and column 10
// on "abc" gives 3, the place of its line end.
int TaggedTextView::position_of(LineColumn where) const {
    const int blocks = document()->blockCount();
    if (where.line >= blocks) {
        return end_position();
    }
    const QTextBlock block = document()->findBlockByNumber(std::max(0, where.line));
    const int column = std::clamp(where.column, 0, block.length() - 1);
    return std::min(block.position() + column, end_position());
}

// Counts lines of the text, not wrapped rows. A negative number goes up and stops at the first
// line; the column is kept as far as the target line is long enough.
int TaggedTextView::position_lines_below(int position, int lines) const {
    const LineColumn here = line_column(position);
    return position_of(LineColumn{here.line + lines, here.column});
}

// ---- pointer events -----------------------------------------------------------------------

void TaggedTextView::bind_tag_events(const QString& name) {
    // Only names registered here take part in the enter, leave and click signals, so other tags on
    // the same text stay silent.
    event_tags_.insert(name);
}

bool TaggedTextView::has_tag_events(const QString& name) const {
    return event_tags_.contains(name);
}

void TaggedTextView::set_pointer_hand(bool hand) {
    if (hand) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->setCursor(Qt::IBeamCursor);
    }
}

// Returns the bound tags lowest priority first. The position is written only when the point is on
// a character, so callers preset it to -1.
QStringList TaggedTextView::bound_tags_under(const QPoint& viewport_point, int* position) const {
    QStringList bound;
    if (event_tags_.isEmpty()) {
        return bound;
    }
    const int pos = position_at(viewport_point);
    // position_at also answers for points beside the text, so blank space next to a tagged word
    // has to be ruled out here.
    if (!char_rect(pos).contains(viewport_point)) {
        return bound;
    }
    for (const QString& tag : tags_at(pos)) {
        if (event_tags_.contains(tag)) {
            bound.append(tag);
        }
    }
    if (position) {
        *position = pos;
    }
    return bound;
}

void TaggedTextView::update_hover(const QPoint& viewport_point) {
    int pos = -1;
    const QStringList now = bound_tags_under(viewport_point, &pos);
    const QStringList before = hovered_tags_;
    // Stored before any signal goes out, so a slot that leads back here compares with the new
    // state. The loops run over local copies; all leave signals come before the enter signals.
    hovered_tags_ = now;
    for (const QString& tag : before) {
        if (!now.contains(tag)) {
            emit tag_left(tag);
        }
    }
    for (const QString& tag : now) {
        if (!before.contains(tag)) {
            emit tag_entered(tag, pos);
        }
    }
}

// Emptied before the signals for the same reason as in update_hover; a second call emits nothing.
void TaggedTextView::clear_hover() {
    const QStringList before = hovered_tags_;
    hovered_tags_.clear();
    for (const QString& tag : before) {
        emit tag_left(tag);
    }
}

void TaggedTextView::mouseMoveEvent(QMouseEvent* event) {
    update_hover(event->position().toPoint());
    QTextEdit::mouseMoveEvent(event);
}

void TaggedTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        int pos = -1;
        // Read once before the first signal, so a slot that edits or scrolls does not change which
        // tags are reported or the position they are given.
        const QStringList tags = bound_tags_under(event->position().toPoint(), &pos);
        for (const QString& tag : tags) {
            emit tag_clicked(tag, pos);
        }
    }
    // After the tag handlers, which may scroll on purpose (the loading marker).
    keeping_scroll_if_read_only([&] { QTextEdit::mousePressEvent(event); });
}

void TaggedTextView::mouseReleaseEvent(QMouseEvent* event) {
    keeping_scroll_if_read_only([&] { QTextEdit::mouseReleaseEvent(event); });
}

void TaggedTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    keeping_scroll_if_read_only([&] { QTextEdit::mouseDoubleClickEvent(event); });
}

void TaggedTextView::doSetTextCursor(const QTextCursor& cursor) {
    // Clearing the selection on a press would otherwise scroll back to where it was, and the
    // drag that follows would select other text than the one under the pointer.
    keeping_scroll_if_read_only([&] { QTextEdit::doSetTextCursor(cursor); });
}

// An editable view must be free to follow its caret. A read-only one gets both scroll bars put
// back after the action, whatever scrolling the base class did in it.
void TaggedTextView::keeping_scroll_if_read_only(const std::function<void()>& action) {
    if (!isReadOnly()) {
        action();
        return;
    }
    const QPoint kept = scroll_offset_of(this);
    action();
    horizontalScrollBar()->setValue(kept.x());
    verticalScrollBar()->setValue(kept.y());
}

bool TaggedTextView::viewportEvent(QEvent* event) {
    // No move event follows once the pointer is outside, so the hovered tags have to be released
    // here.
    if (event->type() == QEvent::Leave) {
        clear_hover();
    }
    return QTextEdit::viewportEvent(event);
}

// ---- painting -----------------------------------------------------------------------------

QRectF TaggedTextView::block_rect(const QTextBlock& block) const {
    const QTextBlockFormat format = block.blockFormat();
    QRectF box = document()->documentLayout()->blockBoundingRect(block);
    // The line's spacing above and below is added, so its background fills that space too.
    box.adjust(0, -format.topMargin(), 0, format.bottomMargin());
    return box;
}

void TaggedTextView::paint_line_fills(QPainter& painter, int from_y, int to_y) const {
    // Line fills: a tag with a background that starts a line paints the whole line between
    // its margins (or the line's margins when it has none), lowest priority first.
    if (styles_.isEmpty() || document()->characterCount() <= 1) {
        return;
    }
    const qreal margin = document()->documentMargin();
    const qreal width = document()->textWidth() > 0 ? document()->textWidth()
                                                    : viewport()->width();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int first = layout->hitTest(QPointF(horizontalScrollBar()->value(), from_y),
                                      Qt::FuzzyHit);
    QTextBlock block = document()->findBlock(first);
    // The block found is the first whose lines reach from_y; a fill also covers the margins
    // around the lines, so the blocks before whose bottom margin reaches it come first.
    while (block.previous().isValid() && block_rect(block.previous()).bottom() > from_y) {
        block = block.previous();
    }
    for (; block.isValid(); block = block.next()) {
        const QRectF box = block_rect(block);
        if (box.top() > to_y) {
            break;
        }
        const QStringList tags =
            sorted_by_priority(block.blockFormat().property(TagsProperty).toStringList());
        const QTextBlockFormat format = block.blockFormat();
        for (const QString& tag : tags) {
            auto style = styles_.constFind(tag);
            if (style == styles_.constEnd() || !style->background) {
                continue;
            }
            const qreal left = margin + (style->left_margin_wrapped
                                             ? *style->left_margin_wrapped
                                             : format.leftMargin());
            const qreal right = width - margin -
                                (style->right_margin ? *style->right_margin
                                                     : format.rightMargin());
            painter.fillRect(QRectF(left, box.top(), right - left, box.height()),
                             *style->background);
        }
    }
}

// Fills are drawn before the base class, so that text and selection lie on top. Nothing is drawn
// here when paints_fills_with_text_ is set.
void TaggedTextView::paintEvent(QPaintEvent* event) {
    if (!paints_fills_with_text_) {
        QPainter painter(viewport());
        const QPoint offset = scroll_offset_of(this);
        // Moves the painter to document coordinates, in which the layout gives its boxes. The
        // painter ends with this block, before QTextEdit opens its own on the same viewport.
        painter.translate(-offset);
        paint_line_fills(painter, offset.y(), offset.y() + viewport()->height());
    }
    QTextEdit::paintEvent(event);
}

}  // namespace tessomir::ui
