// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only file mapped into memory with zeroed spare bytes after it, for a parser that reads
// past the end: no copy of the file and no fresh pages to clear. Where the system cannot map it
// so (Windows maps only whole files, without room after them), `data` stays null and the caller
// reads the file instead.
#include <QFile>

#include <cstddef>

namespace tessomir {

class PaddedMap {
public:
    // Maps the open `file` with at least `padding` zero bytes after its end.
    PaddedMap(const QFile& file, size_t padding);
    ~PaddedMap();
    PaddedMap(const PaddedMap&) = delete;
    PaddedMap& operator=(const PaddedMap&) = delete;

    const char* data() const { return data_; }
    size_t length() const { return length_; }   // the file's bytes and the spare ones

    // The reader is done with the bytes before `position`: their pages leave the process's
    // memory (a later read maps them from the file again), in steps of a few MB.
    void release_before(const char* position);

private:
    const char* data_ = nullptr;
    size_t length_ = 0;
    size_t released_ = 0;   // bytes from data_ given back
};

}  // namespace tessomir
