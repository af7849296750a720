/*
 * Decodes a PNG in two passes over the same bytes: the first reads the header for the size, the
 * second fills the rows of an image allocated in between. The read position travels by value, so
 * each pass starts at the first byte. A libpng error jumps back into the pass that was running,
 * which reports failure, and the caller gets a null image.
 */
#include "ui/png_image.h"

#include <QSysInfo>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace tessomir::ui {

namespace {

struct Source {
    const unsigned char* data;
    std::size_t size;
    std::size_t read = 0;
};

void read_source(png_structp png, png_bytep out, std::size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with what is left avoids overflow in read + count. png_error does not return, so
    // the copy is never reached with too few bytes.
    if (count > source->size - source->read) png_error(png, "truncated");
    std::memcpy(out, source->data + source->read, count);
    source->read += count;
}

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// 8-bit colour with alpha last, in the byte order of QImage::Format_ARGB32's 32-bit pixels, as
// Qt's reader converts: palettes, grey and transparency expanded, 16 bits rounded to 8.
void ask_for_argb32(png_structp png, png_infop info) {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    const bool little_endian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (little_endian) png_set_bgr(png);
    // Opaque pictures get a filler byte of 0xFF as alpha, so that each pixel takes 4 bytes: B, G,
    // R, A on little-endian machines and A, R, G, B on big-endian ones.
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xFF, little_endian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    } else if (!little_endian) {
        png_set_swap_alpha(png);
    }
    png_set_interlace_handling(png);
    // Comes after all the conversion requests, since it makes png_get_rowbytes report the
    // converted row size.
    png_read_update_info(png, info);
}

// libpng reports errors by a long jump, so this holds nothing that needs destroying between its
// setjmp and libpng's calls. Gives the size; with `rows`, also the pixels into them.
bool read_png(Source source, png_uint_32* width, png_uint_32* height, png_bytep* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, read_source);
        png_read_info(png, info);
        ask_for_argb32(png, info);
        *width = png_get_image_width(png, info);
        *height = png_get_image_height(png, info);
        if (rows != nullptr) {
            png_read_image(png, rows);
            png_read_end(png, nullptr);
        }
        // The first pass already checks this, before libpng writes into any scan line: a width of
        // 100 must give 400 bytes.
        ok = png_get_rowbytes(png, info) == std::size_t(*width) * 4;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

QImage decode_png(const QByteArray& bytes) {
    const Source source{reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
    if (source.size < 8 || png_sig_cmp(source.data, 0, 8) != 0) return {};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The cap of 8192 a side limits the pixel data to 256 MiB at 4 bytes a pixel.
    if (!read_png(source, &width, &height, nullptr) || width == 0 || height == 0 || width > 8192 || height > 8192) {
        return {};
    }
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) return {};
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.scanLine(int(y));
    // Damaged pixel data shows up only in this pass; the partly filled image is then dropped.
    if (!read_png(source, &width, &height, rows.data())) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace tessomir::ui
