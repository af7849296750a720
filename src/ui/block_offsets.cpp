// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/block_offsets.h"

#include <algorithm>
#include <iterator>

namespace tessomir::ui {

namespace {
// Blocks per chunk: a replacement rewrites a chunk or two, and the index of the chunks is
// rewritten from the first changed one; both stay small for any transcript length.
constexpr std::size_t CHUNK = 512;
}  // namespace

// 1000 blocks become chunks of 512 and 488; an empty vector leaves no chunk at all.
void BlockOffsets::assign(std::vector<BlockExtent> blocks) {
    chunks_.clear();
    size_ = blocks.size();
    for (std::size_t at = 0; at < blocks.size(); at += CHUNK) {
        Chunk chunk;
        const std::size_t end = std::min(blocks.size(), at + CHUNK);
        chunk.blocks.assign(blocks.begin() + std::ptrdiff_t(at), blocks.begin() + std::ptrdiff_t(end));
        chunks_.push_back(std::move(chunk));
    }
    // Measuring waits until all chunks exist, because the gap under a chunk's last block depends
    // on the first block of the next chunk.
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        measure(c);
    }
    index_from(0);
}

// Needs a current index and at least one chunk. With first_ = {0, 512}, block 600 gives chunk 1,
// place 88.
std::pair<std::size_t, std::size_t> BlockOffsets::locate(std::size_t i) const {
    const auto c = std::size_t(std::upper_bound(first_.begin(), first_.end(), i) - first_.begin()) - 1;
    return {c, i - first_[c]};
}

const BlockExtent& BlockOffsets::at(std::size_t i) const {
    const auto [c, k] = locate(i);
    return chunks_[c].blocks[k];
}

// The next chunk's front is read unchecked, so no empty chunk may stand among others.
const BlockExtent* BlockOffsets::next_block_after(std::size_t c) const {
    return c + 1 < chunks_.size() ? &chunks_[c + 1].blocks.front() : nullptr;
}

void BlockOffsets::measure(std::size_t c, std::size_t from) {
    Chunk& chunk = chunks_[c];
    const BlockExtent* after = next_block_after(c);
    chunk.offsets.resize(chunk.blocks.size());
    if (from >= chunk.blocks.size()) {
        from = 0;
    }
    double y = from > 0 ? chunk.offsets[from] : 0;
    for (std::size_t k = from; k < chunk.blocks.size(); ++k) {
        chunk.offsets[k] = y;
        const BlockExtent& block = chunk.blocks[k];
        const BlockExtent* next = k + 1 < chunk.blocks.size() ? &chunk.blocks[k + 1] : after;
        // Adjacent margins overlap: the larger of the two stands between the blocks.
        y += block.height + (next ? std::max(block.bottom_margin, next->top_margin) : 0);
    }
    chunk.advance = y;
}

// Each entry is summed from the one before, so those below c must already be right.
void BlockOffsets::index_from(std::size_t c) {
    first_.resize(chunks_.size());
    top_.resize(chunks_.size());
    for (; c < chunks_.size(); ++c) {
        first_[c] = c == 0 ? 0 : first_[c - 1] + chunks_[c - 1].blocks.size();
        top_[c] = c == 0 ? 0 : top_[c - 1] + chunks_[c - 1].advance;
    }
}

void BlockOffsets::replace(std::size_t first, std::size_t old_count,
                           const std::vector<BlockExtent>& blocks) {
    if (chunks_.empty() || size_ == 0) {
        assign(blocks);
        return;
    }
    // The chunks the old blocks are in (the one before the end when they end the list) are
    // taken apart and put together again with the new blocks in their place.
    const std::size_t from = locate(std::min(first, size_ - 1)).first;
    const std::size_t last = first + old_count == 0
                                 ? from
                                 : locate(std::min(first + old_count, size_) - 1).first;
    const std::size_t to = std::max(from, last) + 1;
    if (to == from + 1 && replace_in_chunk(from, first, old_count, blocks)) {
        return;
    }
    std::vector<BlockExtent> span;
    for (std::size_t c = from; c < to; ++c) {
        span.insert(span.end(), chunks_[c].blocks.begin(), chunks_[c].blocks.end());
    }
    const std::size_t at = first - first_[from];
    span.erase(span.begin() + std::ptrdiff_t(at), span.begin() + std::ptrdiff_t(at + old_count));
    span.insert(span.begin() + std::ptrdiff_t(at), blocks.begin(), blocks.end());
    size_ = size_ - old_count + blocks.size();

    std::vector<Chunk> rebuilt;
    const std::size_t pieces = std::max<std::size_t>(1, (span.size() + CHUNK - 1) / CHUNK);
    for (std::size_t p = 0; p < pieces; ++p) {
        const std::size_t begin = span.size() * p / pieces;
        const std::size_t end = span.size() * (p + 1) / pieces;
        Chunk chunk;
        chunk.blocks.assign(span.begin() + std::ptrdiff_t(begin), span.begin() + std::ptrdiff_t(end));
        rebuilt.push_back(std::move(chunk));
    }
    if (span.empty() && chunks_.size() > 1) {
        rebuilt.clear();  // no empty chunk stays in the list
    }
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(from), chunks_.begin() + std::ptrdiff_t(to));
    chunks_.insert(chunks_.begin() + std::ptrdiff_t(from), std::make_move_iterator(rebuilt.begin()),
                   std::make_move_iterator(rebuilt.end()));
    // The chunk before owns the gap above the first new block.
    const std::size_t remeasure_from = from > 0 ? from - 1 : 0;
    const std::size_t remeasure_to = std::min(chunks_.size(), from + rebuilt.size());
    for (std::size_t c = remeasure_from; c < remeasure_to; ++c) {
        measure(c);
    }
    index_from(remeasure_from);
}

bool BlockOffsets::replace_in_chunk(std::size_t c, std::size_t first, std::size_t old_count,
                                    const std::vector<BlockExtent>& blocks) {
    Chunk& chunk = chunks_[c];
    const std::size_t count = chunk.blocks.size() - old_count + blocks.size();
    if (count == 0 || count > 2 * CHUNK) {
        return false;  // the chunk goes, or is split
    }
    const std::size_t at = first - first_[c];
    chunk.blocks.erase(chunk.blocks.begin() + std::ptrdiff_t(at),
                       chunk.blocks.begin() + std::ptrdiff_t(at + old_count));
    chunk.blocks.insert(chunk.blocks.begin() + std::ptrdiff_t(at), blocks.begin(), blocks.end());
    size_ = size_ - old_count + blocks.size();
    // The blocks before the edit keep their offsets; the gap above the first new block
    // belongs to the block before it, in this chunk or at the end of the one before.
    measure(c, at > 0 ? at - 1 : 0);
    if (at == 0 && c > 0) {
        measure(c - 1, chunks_[c - 1].blocks.size() - 1);
    }
    index_from(c);
    return true;
}

double BlockOffsets::offset(std::size_t i) const {
    if (size_ == 0) {
        return 0;
    }
    if (i >= size_) {
        return top_.back() + chunks_.back().advance;
    }
    const auto [c, k] = locate(i);
    return top_[c] + chunks_[c].offsets[k];
}

// A y inside a gap gives the block above it, and one past the end gives the last block. Among
// blocks sharing a top, the last wins.
std::size_t BlockOffsets::last_starting_at_or_before(double offset) const {
    if (size_ == 0 || offset < 0) {
        return 0;
    }
    const auto c = std::size_t(std::upper_bound(top_.begin(), top_.end(), offset) - top_.begin());
    if (c == 0) {
        return 0;
    }
    const Chunk& chunk = chunks_[c - 1];
    const double rest = offset - top_[c - 1];
    // With offsets {0, 20, 50} and rest 30 the search stops at 2, so the block is number 1 of the
    // chunk.
    const auto k = std::size_t(std::upper_bound(chunk.offsets.begin(), chunk.offsets.end(), rest) -
                               chunk.offsets.begin());
    return first_[c - 1] + (k > 0 ? k - 1 : 0);
}

}  // namespace tessomir::ui
