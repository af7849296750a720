#include "ui/font_reading/font_file_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace tessomir::ui {

namespace {

// A file stream that serves small reads from the file's pages it read last: for each glyph
// FreeType reads its advance, its offsets and its outline field by field from places far apart
// (the metrics tables are read, not kept), and each field would otherwise be a system call.
// Large reads (whole tables) go to the file.
struct CachedFile {
    static constexpr unsigned long kPage = 4096;
    // At most 256 KB per face, allocated as read. A window's start reads about 250 pages of a
    // CJK face, some dozens of times (its metrics tables and glyph offsets): 64 pages read 1000
    // times in all, 256 pages 300 times, at no time measured to tell them apart and 0.5 MB more.
    static constexpr std::size_t kSlots = 64;
    static constexpr unsigned long kDirect = 2 * kPage;   // reads this long bypass the pages

    struct Slot {
        unsigned long page = 0;
        unsigned long size = 0;   // bytes read (less than a page at the end of the file)
        unsigned long last_use = 0;
        std::unique_ptr<unsigned char[]> bytes;
    };

    FT_StreamRec stream{};   // its descriptor points back here
    int fd = -1;
    unsigned long uses = 0;
    std::vector<Slot> slots;   // grows to kSlots, so a face read a little keeps a little
    std::unordered_map<unsigned long, std::size_t> slot_of_page;
};

// Reads up to `count` bytes at `offset`, as many as the file has there.
unsigned long read_at(int fd, unsigned long offset, unsigned char* buffer, unsigned long count) {
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

// The slot holding `page`, read into a new slot or the least recently used one when none does.
const CachedFile::Slot& page_slot(CachedFile& file, unsigned long page) {
    if (const auto found = file.slot_of_page.find(page); found != file.slot_of_page.end()) {
        CachedFile::Slot& slot = file.slots[found->second];
        slot.last_use = ++file.uses;
        return slot;
    }
    std::size_t index = file.slots.size();
    if (index < CachedFile::kSlots) {
        file.slots.push_back({0, 0, 0, std::make_unique<unsigned char[]>(CachedFile::kPage)});
    } else {
        const auto oldest = std::min_element(file.slots.begin(), file.slots.end(), [](const auto& a, const auto& b) {
            return a.last_use < b.last_use;
        });
        index = std::size_t(oldest - file.slots.begin());
        file.slot_of_page.erase(oldest->page);
    }
    CachedFile::Slot& slot = file.slots[index];
    slot.page = page;
    slot.size = read_at(file.fd, page * CachedFile::kPage, slot.bytes.get(), CachedFile::kPage);
    slot.last_use = ++file.uses;
    file.slot_of_page.emplace(page, index);
    return slot;
}

CachedFile* file_of(FT_Stream stream) { return static_cast<CachedFile*>(stream->descriptor.pointer); }

unsigned long read_stream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    CachedFile* file = file_of(stream);
    if (count == 0) {
        // A seek: FreeType leaves the bounds check to the reader (non-zero means failure); the
        // position just past the end is a valid one.
        return offset > stream->size ? 1 : 0;
    }
    if (count >= CachedFile::kDirect) return read_at(file->fd, offset, buffer, count);
    unsigned long done = 0;
    while (done < count) {
        const unsigned long at = offset + done;
        const CachedFile::Slot& slot = page_slot(*file, at / CachedFile::kPage);
        const unsigned long in_page = at % CachedFile::kPage;
        if (in_page >= slot.size) break;   // past the end of the file
        const unsigned long n = std::min(count - done, slot.size - in_page);
        std::memcpy(buffer + done, slot.bytes.get() + in_page, n);
        done += n;
    }
    return done;
}

// FreeType calls this once when the face is done with, or when opening it failed.
void close_stream(FT_Stream stream) {
    CachedFile* file = file_of(stream);
    ::close(file->fd);
    delete file;
}

}  // namespace

FT_Error open_font_face_by_reading(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    if (path == nullptr) return FT_Err_Invalid_Argument;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FT_Err_Cannot_Open_Resource;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        ::close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    // An empty file, or something other than a file: refused with the error FreeType's own
    // open gives them.
    if (!S_ISREG(status.st_mode) || status.st_size <= 0) {
        ::close(fd);
        return FT_Err_Unknown_File_Format;
    }
    auto* file = new CachedFile;
    file->fd = fd;
    file->stream.size = static_cast<unsigned long>(status.st_size);
    file->stream.descriptor.pointer = file;
    file->stream.read = read_stream;
    file->stream.close = close_stream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &file->stream;
    // From here FreeType owns the stream: it calls close_stream on failure and at FT_Done_Face.
    return FT_Open_Face(library, &args, index, face);
}

}  // namespace tessomir::ui

// Qt's font engine and fontconfig open font files through FT_New_Face; the program defines it
// (and exports it, see the build) so their calls come here, before FreeType's own.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface) {
    return tessomir::ui::open_font_face_by_reading(library, filepathname, face_index, aface);
}
