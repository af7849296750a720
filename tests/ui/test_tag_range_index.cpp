// SPDX-License-Identifier: GPL-3.0-or-later
// The tag-range index on its own: inserts, deletions and tag edits, read back as ranges.
#include "ui/tag_range_index.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <random>
#include <vector>
#include <map>

namespace tessomir::ui {
namespace {

using Ranges = QList<TagRange>;

// One row of the table: edits run on a fresh index, which is then compared with expected. A row
// states the whole result and not just a part of it, because the test also compares the list of
// known tags, so a tag that should have vanished makes its row fail.
struct IndexCase {
    // Also becomes the suffix of the test's name, and GoogleTest wants such suffixes unique and
    // made of ASCII letters, digits and underscores.
    const char* name;
    std::function<void(TagRangeIndex&)> edits;
    std::map<QString, Ranges> expected;  // every tag the index must know, and only these
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing case
// would be shown as raw bytes.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class TagRangeIndexTable : public testing::TestWithParam<IndexCase> {};

TEST_P(TagRangeIndexTable, RangesAfterEdits) {
    TagRangeIndex index;
    GetParam().edits(index);
    QStringList known = index.tags();
    // Sorting drops any dependence on the order tags() returns, and it matches the key order in
    // which the map is walked below.
    known.sort();
    QStringList wanted;
    for (const auto& [tag, ranges] : GetParam().expected) {
        wanted.append(tag);
        EXPECT_EQ(index.ranges(tag), ranges) << tag.toStdString();
    }
    // Catches a tag that lingers after its last range has gone, which comparing ranges per
    // expected tag cannot see.
    EXPECT_EQ(known, wanted);
}

const QString A = QStringLiteral("a");
const QString B = QStringLiteral("b");

// Ranges are half open, so {0, 5} covers characters 0 to 4. The last argument of insert is true
// just where the position is the current end of the text, and a new row has to keep to that.
INSTANTIATE_TEST_SUITE_P(
    Edits, TagRangeIndexTable,
    testing::Values(
        IndexCase{"AppendsThatTouchMerge",
                  [](TagRangeIndex& i) {
                      i.insert(0, 3, {A}, true);
                      i.insert(3, 2, {A, B}, true);
                      // Tag a gets 0..3 and 3..5, which touch and become 0..5; b gets 3..5 and
                      // 5..6, which become 3..6.
                      i.insert(5, 1, {B}, true);
                  },
                  {{A, {{0, 5}}}, {B, {{3, 6}}}}},
        IndexCase{"AppendAfterAGapStartsANewRange",
                  [](TagRangeIndex& i) {
                      i.insert(0, 2, {A}, true);
                      // Untagged text still takes up positions: the next a starts at 4, two past
                      // the end of 0..2, so the two cannot merge.
                      i.insert(2, 2, {}, true);
                      i.insert(4, 2, {A}, true);
                  },
                  {{A, {{0, 2}, {4, 6}}}}},
        IndexCase{"InsertInsideARangeSplitsItAndShiftsTheRest",
                  [](TagRangeIndex& i) {
                      i.insert(0, 10, {A}, true);
                      i.insert(10, 5, {B}, true);
                      // Three characters go in at 4: a's 0..10 is cut into 0..4 and 4..10, and the
                      // second piece moves to 7..13. The b at 10..15 moves to 13..18, apart from
                      // the new b at 4..7.
                      i.insert(4, 3, {B}, false);
                  },
                  {{A, {{0, 4}, {7, 13}}}, {B, {{4, 7}, {13, 18}}}}},
        IndexCase{"InsertAtARangeStartShiftsItWhole",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {A}, true);
                      i.insert(4, 4, {B}, true);
                      // Position 4 is both the end of a and the start of b. The new text belongs
                      // to neither, so a does not grow and b moves as a whole.
                      i.insert(4, 2, {}, false);
                  },
                  {{A, {{0, 4}}}, {B, {{6, 10}}}}},
        IndexCase{"InsertWithTheNeighboursTagJoinsThem",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {A}, true);
                      i.insert(4, 4, {A}, true);
                      // The two appends have already merged into 0..8. The insert opens a gap at
                      // 4..6 and fills it with the same tag, so one range must come out and not
                      // three that touch.
                      i.insert(4, 2, {A}, false);
                  },
                  {{A, {{0, 10}}}}},
        IndexCase{"EmptyInsertChangesNothing",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {A}, true);
                      // With length 0 there is nothing to carry b, so a must not be split and b
                      // must not become a known tag.
                      i.insert(2, 0, {B}, false);
                  },
                  {{A, {{0, 4}}}}},
        IndexCase{"DeletionShrinksMovesAndDropsRanges",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {A}, true);
                      i.insert(4, 2, {B}, true);
                      i.insert(6, 4, {A}, true);
                      // The first a keeps 0..3, and what is left of the second, 7..10, moves back
                      // by four to 3..6.
                      i.remove_text(3, 7);  // b wholly inside: gone; the two a's now touch
                  },
                  {{A, {{0, 6}}}}},
        IndexCase{"DeletionBeforeARangeMovesIt",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {}, true);
                      i.insert(4, 3, {A}, true);
                      // Two characters go, 1 and 2, so 4..7 moves to 2..5.
                      i.remove_text(1, 3);
                  },
                  {{A, {{2, 5}}}}},
        IndexCase{"AddTagOverlappingEarlierRangesMergesInOrder",
                  [](TagRangeIndex& i) {
                      // No text was inserted first: add_tag takes the positions as given, so these
                      // rows need no insert.
                      i.add_tag(A, 10, 12);
                      i.add_tag(A, 2, 4);
                      // 3..11 overlaps the tail of 2..4 and the head of 10..12, so all three
                      // collapse into 2..12.
                      i.add_tag(A, 3, 11);
                  },
                  {{A, {{2, 12}}}}},
        IndexCase{"AddTagBeforeTheLastKeepsBothSorted",
                  [](TagRangeIndex& i) {
                      i.add_tag(A, 10, 12);
                      i.add_tag(A, 2, 4);
                  },
                  {{A, {{2, 4}, {10, 12}}}}},
        IndexCase{"AddTagBridgingTwoRangesItTouchesJoinsThemAndKeepsTheRest",
                  [](TagRangeIndex& i) {
                      i.add_tag(A, 0, 2);
                      i.add_tag(A, 6, 8);
                      i.add_tag(A, 10, 12);
                      // 2..6 overlaps nothing but touches 0..2 at one end and 6..8 at the other,
                      // which is enough to join them; 10..12 is out of reach and stays.
                      i.add_tag(A, 2, 6);
                  },
                  {{A, {{0, 8}, {10, 12}}}}},
        IndexCase{"RemoveTagCutsAHoleAndKeepsTheEnds",
                  [](TagRangeIndex& i) {
                      i.add_tag(A, 0, 10);
                      i.remove_tag(A, 3, 5);
                  },
                  {{A, {{0, 3}, {5, 10}}}}},
        IndexCase{"RemoveTagOverEverythingForgetsTheTag",
                  [](TagRangeIndex& i) {
                      i.add_tag(A, 2, 4);
                      i.add_tag(B, 0, 1);
                      // The removed span is wider than the tag's only range at both ends, and b,
                      // which lies within the span too, is left alone.
                      i.remove_tag(A, 0, 10);
                  },
                  {{B, {{0, 1}}}}},
        IndexCase{"RunsReadFrontToBackJoinWhereTheyTouch",
                  [](TagRangeIndex& i) {
                      // append_run takes a start and an end, where insert takes a position and a
                      // length.
                      i.append_run(0, 2, {A});
                      i.append_run(2, 5, {A, B});
                      i.append_run(5, 6, {});
                      i.append_run(6, 7, {B});
                  },
                  {{A, {{0, 5}}}, {B, {{2, 5}, {6, 7}}}}},
        IndexCase{"ClearForgetsEverything",
                  [](TagRangeIndex& i) {
                      i.insert(0, 4, {A, B}, true);
                      i.clear();
                  },
                  {}}),
    [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// The index against the plainest model of a tagged text, one tag set per character, under a
// long run of random edits of every kind; each tag is read back every `read_every` steps.
void follow_model_through_random_edits(int read_every) {
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::vector<QSet<QString>> chars;  // the model
    TagRangeIndex index;
    // A fixed seed gives the same engine output on each run, so a failing step can be reached
    // again.
    std::mt19937 random(7);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto some_tags = [&] {
        QStringList tags;
        for (const QString& n : names) {
            // Each tag is taken with a chance of one in three, so text with no tag and text with
            // several both turn up often.
            if (pick(0, 2) == 0) tags << n;
        }
        return tags;
    };
    for (int step = 0; step < 3000; ++step) {
        const int size = int(chars.size());
        // Empty text allows only an append, since the other edits need at least one character to
        // act on.
        const int kind = size == 0 ? 0 : pick(0, 4);
        if (kind <= 1) {  // insert, at the end or anywhere
            // The upper bound is inclusive, so an insert "anywhere" may also land at the end; that
            // is why the flag passed to the index below is worked out from the position and not
            // from kind.
            const int at = kind == 0 ? size : pick(0, size);
            const int length = pick(1, 4);
            const QStringList tags = some_tags();
            const QSet<QString> set(tags.begin(), tags.end());
            chars.insert(chars.begin() + at, size_t(length), set);
            index.insert(at, length, tags, at == size);
        } else {
            const int start = pick(0, size - 1);
            // The span is never empty and covers at most six characters, cut off at the end of the
            // text.
            const int end = pick(start + 1, std::min(size, start + 6));
            const QString& tag = names[pick(0, 2)];
            if (kind == 2) {
                chars.erase(chars.begin() + start, chars.begin() + end);
                index.remove_text(start, end);
            } else if (kind == 3) {
                for (int k = start; k < end; ++k) chars[size_t(k)].insert(tag);
                index.add_tag(tag, start, end);
            } else {
                for (int k = start; k < end; ++k) chars[size_t(k)].remove(tag);
                index.remove_tag(tag, start, end);
            }
        }
        for (const QString& tag : names) {
            // The character code staggers the reads. With 37, c is read at step 12, b at 13 and a
            // at 14, then again every 37 steps, so the tags lag behind by different edits. With 1,
            // no step is skipped.
            if ((step + int(tag[0].unicode())) % read_every != 0) continue;
            Ranges expected;
            for (int k = 0; k < int(chars.size()); ++k) {
                if (!chars[size_t(k)].contains(tag)) continue;
                // A character that continues the last range extends it: tagged characters 0, 1 and
                // 3 give 0..2 and 3..4. The model thus yields sorted ranges that never touch, the
                // form the index must return.
                if (!expected.isEmpty() && expected.last().end == k) {
                    expected.last().end = k + 1;
                } else {
                    expected.append({k, k + 1});
                }
            }
            // Stops the run at the first mismatch, as the index and the model would go on
            // differing after it and bury the step that matters.
            ASSERT_EQ(index.ranges(tag), expected) << "tag " << tag.toStdString() << ", step " << step;
        }
        // Both are emptied together, so clear() is also tried in the middle of a run, with edits
        // following it.
        if (chars.size() > 200) {  // keep it small enough to check every step
            chars.clear();
            index.clear();
        }
    }
}

TEST(TagRangeIndex, FollowsAPerCharacterModelThroughRandomEdits) {
    follow_model_through_random_edits(1);
}

// Edits that move text are applied to a tag only when it is next read or changed: a tag left
// alone through many of them still reads back right.
TEST(TagRangeIndex, ATagReadRarelyCatchesUpWithEveryEditSinceItsLastRead) {
    follow_model_through_random_edits(37);
}

}  // namespace
}  // namespace tessomir::ui
