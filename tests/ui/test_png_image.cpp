// PNG pictures decoded with libpng come out as Qt's own reader gives them, premultiplied.
#include "ui/png_image.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

// The picture is encoded into memory through a QBuffer, so both readers get the same bytes and no
// file is needed.
QByteArray png_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Red runs 0 to 216, green 0 to 240 and alpha 40 to 220, so before conversion every pixel is
// partly transparent and premultiplying changes its stored colour.
QImage sample(QImage::Format format) {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(x * 36, y * 60, 200, 40 + x * 30));
        }
    }
    return image.convertToFormat(format);
}

TEST(PngImage, DecodesAsQtsReaderDoes) {
    for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_Grayscale8,
                                  QImage::Format_Indexed8, QImage::Format_RGBA64}) {
        SCOPED_TRACE(int(format));
        const QByteArray bytes = png_bytes(sample(format));
        // Qt's reader is the reference; its picture is converted because the decoder promises
        // premultiplied pixels for every source format.
        const QImage expected =
            QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage decoded = decode_png(bytes);
        ASSERT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied);
        // The loops below take their bounds from the expected picture, so a size mismatch has to
        // end the test first.
        ASSERT_EQ(decoded.size(), expected.size());
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                EXPECT_EQ(decoded.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST(PngImage, WhatIsNotAWholePngIsNull) {
    const QByteArray whole = png_bytes(sample(QImage::Format_ARGB32));
    EXPECT_TRUE(decode_png(QByteArray()).isNull());
    EXPECT_TRUE(decode_png(QByteArray("not a picture")).isNull());
    // Half a file still begins with the PNG signature, so looking at the opening bytes alone would
    // not reject it.
    EXPECT_TRUE(decode_png(whole.left(whole.size() / 2)).isNull());
}

}  // namespace
}  // namespace tessomir::ui
