#include "ui/font_reading/font_file_reading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessomir::ui {

namespace {

// A file stream that serves reads from the last 16 KB it read: FreeType's parsers read a table
// field by field, and each field would otherwise be a system call.
struct WindowedFile {
    static constexpr unsigned long kWindow = 16 * 1024;

    FT_StreamRec stream{};   // first, so FreeType's FT_Stream is this object
    int fd = -1;
    unsigned long window_start = 0;
    unsigned long window_size = 0;
    unsigned char window[kWindow];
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

unsigned long read_stream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* file = reinterpret_cast<WindowedFile*>(stream);
    if (count == 0) {
        // A seek: FreeType leaves the bounds check to the reader (non-zero means failure); the
        // position just past the end is a valid one.
        return offset > stream->size ? 1 : 0;
    }
    if (count > WindowedFile::kWindow) return read_at(file->fd, offset, buffer, count);
    if (offset < file->window_start || offset + count > file->window_start + file->window_size) {
        file->window_start = offset;
        file->window_size = read_at(file->fd, offset, file->window, WindowedFile::kWindow);
    }
    const unsigned long available = file->window_start + file->window_size - offset;
    const unsigned long n = count < available ? count : available;
    std::memcpy(buffer, file->window + (offset - file->window_start), n);
    return n;
}

// FreeType calls this once when the face is done with, or when opening it failed.
void close_stream(FT_Stream stream) {
    auto* file = reinterpret_cast<WindowedFile*>(stream);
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
    auto* file = new WindowedFile;
    file->fd = fd;
    file->stream.size = static_cast<unsigned long>(status.st_size);
    file->stream.descriptor.value = fd;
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
