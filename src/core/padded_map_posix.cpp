// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/padded_map.h"

#include <sys/mman.h>
#include <unistd.h>

#ifndef MAP_POPULATE   // Linux's; elsewhere the pages are mapped as they are first read
#define MAP_POPULATE 0
#endif

namespace tessomir {

PaddedMap::PaddedMap(const QFile& file, size_t padding) {
    const size_t size = static_cast<size_t>(file.size());
    if (size == 0) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t length = (size + padding + page - 1) / page * page;
    // Zero pages for the whole span, then the file over its start, its pages mapped at once
    // rather than one fault at a time (every byte is read).
    void* span = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (span == MAP_FAILED) return;
    void* mapped = mmap(span, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, file.handle(), 0);
    if (mapped == MAP_FAILED) {
        munmap(span, length);
        return;
    }
    data_ = static_cast<const char*>(span);
    length_ = length;
}

void PaddedMap::release_before(const char* position) {
    constexpr size_t kStep = 4u << 20;
    if (data_ == nullptr || position < data_ + released_ + kStep || position > data_ + length_) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t end = static_cast<size_t>(position - data_) / page * page;
    // The file's pages are private and never written: dropped, they read the file again.
    if (madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED) == 0) {
        released_ = end;
    }
}

PaddedMap::~PaddedMap() {
    if (data_ != nullptr) munmap(const_cast<char*>(data_), length_);
}

}  // namespace tessomir
