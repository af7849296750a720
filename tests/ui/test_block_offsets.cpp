// SPDX-License-Identifier: GPL-3.0-or-later
// The block offsets against a plain list of blocks summed from the top, through random
// replacements of every size anywhere in a list many chunks long.
#include "ui/block_offsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tessomir::ui {
namespace {

// The offset of every block's top and the end, the plain way.
std::vector<double> summed(const std::vector<BlockExtent>& blocks) {
    std::vector<double> out;
    double y = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        out.push_back(y);
        y += blocks[i].height;
        if (i + 1 < blocks.size()) y += std::max(blocks[i].bottom_margin, blocks[i + 1].top_margin);
    }
    out.push_back(y);
    return out;
}

std::string first_difference(const BlockOffsets& offsets, const std::vector<BlockExtent>& model) {
    if (offsets.size() != model.size()) return "size";
    const std::vector<double> tops = summed(model);
    for (std::size_t i = 0; i <= model.size(); ++i) {
        if (offsets.offset(i) != tops[i]) return "offset of " + std::to_string(i);
        if (i < model.size() && !(offsets.at(i) == model[i])) return "block " + std::to_string(i);
    }
    // Points at each top, just above and below it, and in the middle of each block.
    for (std::size_t i = 0; i < model.size(); ++i) {
        for (double y : {tops[i], tops[i] - 0.5, tops[i] + 0.25, (tops[i] + tops[i + 1]) / 2}) {
            const auto above = std::upper_bound(tops.begin(), tops.begin() + std::ptrdiff_t(model.size()), y);
            const std::size_t wanted = above == tops.begin() ? 0 : std::size_t(above - tops.begin()) - 1;
            if (offsets.last_starting_at_or_before(y) != wanted) return "block at " + std::to_string(y);
        }
    }
    return {};
}

TEST(BlockOffsets, FollowsThePlainSumThroughRandomReplacements) {
    std::mt19937 random(11);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto some_blocks = [&](int count) {
        std::vector<BlockExtent> out;
        for (int k = 0; k < count; ++k) {
            out.push_back({double(pick(1, 40)), double(pick(0, 300)), double(pick(0, 6)) / 4,
                           double(pick(0, 12)) / 2});
        }
        return out;
    };
    std::vector<BlockExtent> model = some_blocks(3000);
    BlockOffsets offsets;
    offsets.assign(model);
    ASSERT_EQ(first_difference(offsets, model), "");
    for (int step = 0; step < 120; ++step) {
        // Mostly small edits anywhere; now and then a large one, and some at both ends.
        const int size = int(model.size());
        const int kind = pick(0, 9);
        const int first = kind == 0 ? 0 : kind == 1 ? size : pick(0, size);
        const int old_count = std::min(size - first, kind == 2 ? pick(0, 1500) : pick(0, 4));
        const std::vector<BlockExtent> fresh = some_blocks(kind == 3 ? pick(0, 1500) : pick(0, 5));
        if (size - old_count + int(fresh.size()) == 0) continue;  // a document keeps a block
        model.erase(model.begin() + first, model.begin() + first + old_count);
        model.insert(model.begin() + first, fresh.begin(), fresh.end());
        offsets.replace(std::size_t(first), std::size_t(old_count), fresh);
        ASSERT_EQ(first_difference(offsets, model), "") << "step " << step;
    }
}

TEST(BlockOffsets, CardsAppendedOneAfterAnotherAsATranscriptGrows) {
    // Each card replaces the empty last line by its lines and a new empty last line, the way
    // an appended card reaches the layout; the chunks grow in place and split when full.
    const std::vector<BlockExtent> card = {{20, 300, 4, 0}, {18, 250, 0, 0}, {40, 900, 0, 2},
                                           {6, 10, 0, 0}, {0, 0, 0, 0}};
    std::vector<BlockExtent> model = {{0, 0, 0, 0}};
    BlockOffsets offsets;
    offsets.assign(model);
    for (int n = 0; n < 700; ++n) {
        std::vector<BlockExtent> fresh(card.begin(), card.begin() + 1 + n % 5);
        fresh.back().top_margin = double(n % 3);
        const std::size_t first = model.size() - 1;
        model.erase(model.begin() + std::ptrdiff_t(first), model.end());
        model.insert(model.end(), fresh.begin(), fresh.end());
        offsets.replace(first, 1, fresh);
        if (n % 37 == 0 || n > 690) {
            ASSERT_EQ(first_difference(offsets, model), "") << "card " << n;
        } else {
            ASSERT_EQ(offsets.offset(model.size()), summed(model).back()) << "card " << n;
        }
    }
}

TEST(BlockOffsets, ATopMarginChangedAnywhereMovesEveryBlockBelowIt) {
    // Wherever the changed block stands (first of a chunk or not), the gap above it changes.
    std::vector<BlockExtent> model;
    for (int k = 0; k < 1400; ++k) model.push_back({double(1 + k % 7), 10, double(k % 3), double(k % 5)});
    BlockOffsets offsets;
    offsets.assign(model);
    for (std::size_t i = 0; i < model.size(); ++i) {
        model[i].top_margin = 30 + double(i % 4);
        offsets.replace(i, 1, {model[i]});
        ASSERT_EQ(offsets.offset(model.size()), summed(model).back()) << "block " << i;
    }
    EXPECT_EQ(first_difference(offsets, model), "");
}

TEST(BlockOffsets, ALoneBlockReplacedByNoneAndThenSome) {
    BlockOffsets offsets;
    offsets.assign({{10, 5, 1, 2}});
    offsets.replace(0, 1, {});
    EXPECT_EQ(offsets.size(), 0u);
    EXPECT_EQ(offsets.offset(0), 0);
    offsets.replace(0, 0, {{7, 1, 3, 4}, {9, 1, 6, 0}});
    EXPECT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets.offset(1), 7 + 6);
    EXPECT_EQ(offsets.offset(2), 7 + 6 + 9);
}

}  // namespace
}  // namespace tessomir::ui
