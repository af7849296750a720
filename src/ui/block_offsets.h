// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heights and margins of a document's blocks in order, with the offset of each block's top:
// kept in chunks, so replacing a few blocks anywhere costs the chunks they are in, not the rest.
#include <cstddef>
#include <vector>

namespace tessomir::ui {

struct BlockExtent {
    double height = 0;  // of its lines
    double width = 0;   // of its lines' bounding box
    double top_margin = 0;
    double bottom_margin = 0;
    bool operator==(const BlockExtent&) const = default;
};

class BlockOffsets {
public:
    void assign(std::vector<BlockExtent> blocks);
    // Replaces the blocks [first, first + old_count) by `blocks`.
    void replace(std::size_t first, std::size_t old_count, const std::vector<BlockExtent>& blocks);

    std::size_t size() const { return size_; }
    const BlockExtent& at(std::size_t i) const;
    // From the top of the first block to the top of block i (the end of the last for size()):
    // the heights before it, and between two blocks the larger of their facing margins.
    double offset(std::size_t i) const;
    // The last block whose top offset is at or above `offset` (0 when none is).
    std::size_t last_starting_at_or_before(double offset) const;

private:
    struct Chunk {
        std::vector<BlockExtent> blocks;
        std::vector<double> offsets;  // within the chunk, of each block's top
        double advance = 0;           // from its first block's top to the next chunk's
    };
    // Chunk and place in it of block i.
    std::pair<std::size_t, std::size_t> locate(std::size_t i) const;
    // The top margin of the block after the last of chunk c, if any.
    const BlockExtent* next_block_after(std::size_t c) const;
    // The offsets of chunk c's blocks from its block `from` on (those before stay), and its
    // advance.
    void measure(std::size_t c, std::size_t from = 0);
    // An edit within chunk c made in place, when the chunk stays a fitting size; false, with
    // nothing changed, when it would not.
    bool replace_in_chunk(std::size_t c, std::size_t first, std::size_t old_count,
                          const std::vector<BlockExtent>& blocks);
    void index_from(std::size_t c);

    std::vector<Chunk> chunks_;
    std::vector<std::size_t> first_;  // block number of each chunk's first block
    std::vector<double> top_;         // offset of each chunk's first block
    std::size_t size_ = 0;
};

}  // namespace tessomir::ui
