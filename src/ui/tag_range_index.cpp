// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tag_range_index.h"

#include <algorithm>

namespace tessomir::ui {

namespace {

// Merges a sorted list of ranges in place, joining overlapping and touching ones.
void normalise(QList<TagRange>& ranges) {
    QList<TagRange> merged;
    merged.reserve(ranges.size());
    for (const TagRange& r : ranges) {
        if (r.end <= r.start) {
            continue;
        }
        if (!merged.isEmpty() && r.start <= merged.last().end) {
            merged.last().end = std::max(merged.last().end, r.end);
        } else {
            merged.append(r);
        }
    }
    ranges = std::move(merged);
}

}  // namespace

TagRangeIndex::Tag& TagRangeIndex::current(const QString& name) const {
    auto it = tags_.find(name);
    if (it == tags_.end()) {
        it = tags_.insert(name, Tag{{}, moves_.size()});
    } else {
        catch_up(*it);
    }
    return *it;
}

void TagRangeIndex::add_tag(const QString& name, int start, int end) {
    if (end <= start) {
        return;
    }
    QList<TagRange>& list = current(name).ranges;
    // The common cases, appending at or after the end, stay constant-time.
    if (list.isEmpty() || start > list.last().end) {
        list.append(TagRange{start, end});
        return;
    }
    if (start == list.last().end) {
        list.last().end = end;
        return;
    }
    // In the middle: put it in its place and merge it with the neighbours it overlaps or
    // touches; the rest of the list stays as it is.
    qsizetype first = std::lower_bound(list.begin(), list.end(), start,
                                       [](const TagRange& r, int p) { return r.end < p; }) -
                      list.begin();
    qsizetype last = first;
    TagRange merged{start, end};
    while (last < list.size() && list[last].start <= end) {
        merged.start = std::min(merged.start, list[last].start);
        merged.end = std::max(merged.end, list[last].end);
        ++last;
    }
    list.remove(first, last - first);
    list.insert(first, merged);
}

namespace {
// The first range that ends after a position: ranges before it are untouched by an edit there.
qsizetype first_ending_after(const QList<TagRange>& list, int position) {
    return std::upper_bound(list.begin(), list.end(), position,
                            [](int p, const TagRange& r) { return p < r.end; }) -
           list.begin();
}

// Text of `length` characters went in at `position`: the ranges after it move, a range
// around it splits.
void shift_for_insert(QList<TagRange>& list, int position, int length) {
    qsizetype k = first_ending_after(list, position);
    if (k == list.size()) {
        return;
    }
    if (list[k].start < position) {  // the range around the position splits
        const TagRange tail{position + length, list[k].end + length};
        list[k].end = position;
        list.insert(++k, tail);
        ++k;
    }
    for (; k < list.size(); ++k) {
        list[k].start += length;
        list[k].end += length;
    }
}

// The characters in [start, end) went: later ranges move up, emptied ones vanish.
void shift_for_removal(QList<TagRange>& list, int start, int end) {
    const int length = end - start;
    auto map = [&](int x) { return x < start ? x : (x >= end ? x - length : start); };
    qsizetype k = first_ending_after(list, start);
    if (k >= list.size()) {
        return;
    }
    const qsizetype first = k;
    for (; k < list.size(); ++k) {
        list[k] = TagRange{map(list[k].start), map(list[k].end)};
    }
    // Only where the deletion was can ranges have emptied or come to touch.
    const qsizetype from = first > 0 ? first - 1 : 0;
    qsizetype to = from;
    while (to < list.size() && list[to].start <= start) {
        ++to;
    }
    to = std::min(list.size(), to + 1);
    QList<TagRange> middle = list.mid(from, to - from);
    normalise(middle);
    list.remove(from, to - from);
    for (qsizetype m = 0; m < middle.size(); ++m) {
        list.insert(from + m, middle[m]);
    }
}

}  // namespace

void TagRangeIndex::catch_up(Tag& tag) const {
    for (; tag.moves_seen < moves_.size(); ++tag.moves_seen) {
        const Move& move = moves_[tag.moves_seen];
        if (move.removal) {
            shift_for_removal(tag.ranges, move.position, move.position + move.length);
        } else {
            shift_for_insert(tag.ranges, move.position, move.length);
        }
    }
}

void TagRangeIndex::insert(int position, int length, const QStringList& tags, bool appended) {
    if (length <= 0) {
        return;
    }
    // Nothing stands after an appended text, so nothing moves.
    if (!appended) {
        moves_.push_back(Move{position, length, false});
    }
    for (const QString& tag : tags) {
        add_tag(tag, position, position + length);
    }
}

void TagRangeIndex::remove_text(int start, int end) {
    if (end <= start) {
        return;
    }
    moves_.push_back(Move{start, end - start, true});
}

void TagRangeIndex::remove_tag(const QString& name, int start, int end) {
    auto it = tags_.find(name);
    if (it == tags_.end() || end <= start) {
        return;
    }
    catch_up(*it);
    QList<TagRange> kept;
    for (const TagRange& r : it->ranges) {
        if (r.end <= start || r.start >= end) {
            kept.append(r);
            continue;
        }
        if (r.start < start) kept.append(TagRange{r.start, start});
        if (r.end > end) kept.append(TagRange{end, r.end});
    }
    if (kept.isEmpty()) {
        tags_.erase(it);
    } else {
        it->ranges = std::move(kept);
    }
}

void TagRangeIndex::append_run(int start, int end, const QStringList& tags) {
    if (end <= start) {
        return;
    }
    for (const QString& tag : tags) {
        QList<TagRange>& list = current(tag).ranges;
        if (!list.isEmpty() && list.last().end == start) {
            list.last().end = end;
        } else {
            list.append(TagRange{start, end});
        }
    }
}

void TagRangeIndex::clear() {
    tags_.clear();
    moves_.clear();
}

QList<TagRange> TagRangeIndex::ranges(const QString& name) const {
    auto it = tags_.find(name);
    if (it == tags_.end()) {
        return {};
    }
    catch_up(*it);
    return it->ranges;
}

QStringList TagRangeIndex::tags() const {
    // Tags whose every range was deleted are known no more.
    QStringList out;
    for (auto it = tags_.begin(); it != tags_.end();) {
        catch_up(*it);
        if (it->ranges.isEmpty()) {
            it = tags_.erase(it);
        } else {
            out.append(it.key());
            ++it;
        }
    }
    return out;
}

}  // namespace tessomir::ui
