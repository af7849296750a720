#pragma once
// Where the objects of a store document's top-level array lie, found without parsing it, so
// that several threads can read them at once; and the document's bytes for those threads,
// in memory or read from the file piece by piece.
#include <cstddef>
#include <vector>

namespace tessomir {

// Readable bytes after any piece handed out: the JSON parser reads ahead in blocks.
inline constexpr std::size_t kSpareBytes = 64;

// A document's bytes. bytes() may be called from several threads at once, each with its own
// buffer; it throws Error when the bytes cannot be read.
class DocumentBytes {
public:
    virtual ~DocumentBytes() = default;
    virtual std::size_t size() const = 0;
    // `length` bytes from `offset` (within size()), followed by kSpareBytes readable bytes;
    // valid until the buffer is used again.
    virtual const char* bytes(std::size_t offset, std::size_t length, std::vector<char>& buffer) const = 0;
};

// Bytes in memory with at least kSpareBytes readable after their end.
class BytesInMemory : public DocumentBytes {
public:
    BytesInMemory(const char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t size() const override { return size_; }
    const char* bytes(std::size_t offset, std::size_t, std::vector<char>&) const override { return data_ + offset; }

private:
    const char* data_;
    std::size_t size_;
};

// One top-level object: from its '{' to one past its '}'.
struct ElementSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const ElementSpan&) const = default;
};

// The objects of a document laid out as the stores write it: "[", then objects of which every
// one but the last closes on a line "  }" followed by a comma, whitespace and the next "{",
// then "]". A line break never stands inside a JSON string, so in a well-formed document of
// that layout every such line closes a top-level object. For any other document the spans are
// a guess the parser confirms: it reads each as one whole object, and the commas, brackets and
// whitespace between them are all that lies outside them.
// Empty unless there are two objects or more. The bytes are scanned on `threads` threads.
std::vector<ElementSpan> find_element_spans(const DocumentBytes& document, int threads);

}  // namespace tessomir
