// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ranges of every tag of a text, kept current under inserts, deletions and tag changes
// without reading the text: what lets a tagged view answer "where is this tag" in O(ranges).
// An edit that moves text is logged, not applied to every tag; a tag's ranges catch up with
// the log when the tag is next read or changed, so an edit costs only the tags it touches.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessomir::ui {

struct TagRange {
    int start = 0;
    int end = 0;  // one past the last character
    bool operator==(const TagRange&) const = default;
};

class TagRangeIndex {
public:
    // Text of `length` characters carrying `tags` was inserted at `position`. Ranges after it
    // move, a range around it splits; `appended` says nothing stands after the position, so
    // nothing needs to move.
    void insert(int position, int length, const QStringList& tags, bool appended);
    // The characters in [start, end) were deleted: later ranges move up, emptied ones vanish.
    void remove_text(int start, int end);
    // The characters in [start, end) gained a tag.
    void add_tag(const QString& name, int start, int end);
    // The characters in [start, end) lost a tag.
    void remove_tag(const QString& name, int start, int end);
    // A run read in document order: extends each tag's last range when it touches it. For
    // building the index from a text read front to back.
    void append_run(int start, int end, const QStringList& tags);
    void clear();

    // Ranges of a tag in document order, adjacent ranges merged.
    QList<TagRange> ranges(const QString& name) const;
    QStringList tags() const;

private:
    // An insertion of `length` characters at `position`, or the removal of that many there.
    struct Move {
        int position;
        int length;
        bool removal;
    };
    struct Tag {
        QList<TagRange> ranges;
        std::size_t moves_seen = 0;  // how much of the log the ranges reflect
    };
    // The tag's entry with its ranges brought up to date; created (up to date) when new.
    Tag& current(const QString& name) const;
    void catch_up(Tag& tag) const;

    mutable QHash<QString, Tag> tags_;
    std::vector<Move> moves_;
};

}  // namespace tessomir::ui
