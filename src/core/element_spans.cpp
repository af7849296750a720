#include "core/element_spans.h"

#include "core/run_in_parallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tessomir {
namespace {

// What one thread scans at a time: a buffer of this size when the bytes come from the file.
constexpr std::size_t kPiece = 1 << 20;
// Bytes looked at before and after a closing brace: "\n  " before it, ",", whitespace and "{"
// after. A longer run of whitespace leaves the objects around it in one span, which then fails
// to read as one object, and the document is read whole.
constexpr std::size_t kBefore = 3;
constexpr std::size_t kAfter = 64;
// The head and the tail of the document, looked at for "[" and the first "{", the last "}"
// and "]".
constexpr std::size_t kEdge = 1 << 16;

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where the next object starts, counted from `close`, when the '}' at `close` ends a line
// "  }" and is followed by a comma, whitespace and "{"; 0 otherwise. `lo`..`hi` are the bytes
// at hand around it.
std::size_t next_object_after(const char* lo, const char* close, const char* hi) {
    if (close - lo < 3 || close[-1] != ' ' || close[-2] != ' ' || close[-3] != '\n') {
        return 0;
    }
    const char* at = close + 1;
    if (at >= hi || *at != ',') {
        return 0;
    }
    ++at;
    while (at < hi && is_space(*at)) {
        ++at;
    }
    return at < hi && *at == '{' ? static_cast<std::size_t>(at - close) : 0;
}

}  // namespace

std::vector<ElementSpan> find_element_spans(const DocumentBytes& document, int threads) {
    const std::size_t size = document.size();
    std::vector<char> buffer;
    // "[" and the first "{".
    const std::size_t head_length = std::min(size, kEdge);
    const char* head = document.bytes(0, head_length, buffer);
    std::size_t first = 0;
    while (first < head_length && is_space(head[first])) {
        ++first;
    }
    if (first >= head_length || head[first] != '[') {
        return {};
    }
    ++first;
    while (first < head_length && is_space(head[first])) {
        ++first;
    }
    if (first >= head_length || head[first] != '{') {
        return {};
    }
    // The last "}" and "]".
    const std::size_t tail_offset = size - std::min(size - first, kEdge);
    const char* tail = document.bytes(tail_offset, size - tail_offset, buffer);
    std::size_t last = size - tail_offset;   // within the tail
    while (last > 0 && is_space(tail[last - 1])) {
        --last;
    }
    if (last == 0 || tail[last - 1] != ']') {
        return {};
    }
    --last;
    while (last > 0 && is_space(tail[last - 1])) {
        --last;
    }
    if (last == 0 || tail[last - 1] != '}') {
        return {};
    }
    last += tail_offset;
    if (last <= first + 1) {
        return {};
    }
    // The closing braces between, not the last one: every part of the bytes on a thread of
    // its own, each part keeping the braces that lie in it, in order, and where the next
    // object starts after each.
    struct Cut {
        std::size_t close;
        std::size_t next;
    };
    const int parts = std::max(threads, 1);
    std::vector<std::vector<Cut>> cuts(static_cast<std::size_t>(parts));
    std::atomic<bool> failed{false};
    const std::size_t from = first + 1;
    const std::size_t to = last - 1;
    run_in_parallel(parts, [&](int part) {
        const auto p = static_cast<std::size_t>(part);
        const auto n = static_cast<std::size_t>(parts);
        const std::size_t lo = from + (to - from) * p / n;
        const std::size_t hi = from + (to - from) * (p + 1) / n;
        std::vector<char> piece_buffer;
        try {
            for (std::size_t piece = lo; piece < hi; piece += kPiece) {
                const std::size_t piece_end = std::min(hi, piece + kPiece);
                // The piece with the bytes around it that the pattern looks at.
                const std::size_t begin = piece - std::min(piece, kBefore);
                const std::size_t end = std::min(size, piece_end + kAfter);
                const char* bytes = document.bytes(begin, end - begin, piece_buffer);
                const char* scan = bytes + (piece - begin);
                const char* scan_end = bytes + (piece_end - begin);
                while (scan < scan_end) {
                    const auto* close = static_cast<const char*>(std::memchr(scan, '}', static_cast<std::size_t>(scan_end - scan)));
                    if (close == nullptr) {
                        break;
                    }
                    if (const std::size_t ahead = next_object_after(bytes, close, bytes + (end - begin))) {
                        const std::size_t at = begin + static_cast<std::size_t>(close - bytes);
                        cuts[p].push_back({at, at + ahead});
                    }
                    scan = close + 1;
                }
            }
        } catch (...) {
            failed = true;
        }
    });
    if (failed) {
        return {};
    }
    std::vector<ElementSpan> spans;
    std::size_t begin = first;
    for (const auto& part : cuts) {
        for (const Cut& cut : part) {
            spans.push_back({begin, cut.close + 1});
            begin = cut.next;
        }
    }
    if (spans.empty()) {
        return {};
    }
    spans.push_back({begin, last});
    return spans;
}

}  // namespace tessomir
