#pragma once
// PNG files decoded with libpng directly: usable on any thread before the QApplication exists,
// where QImageReader is not (it asks the application for its plugin paths).
#include <QByteArray>
#include <QImage>

namespace tessomir::ui {

// The picture, premultiplied as pixmaps keep it; a null image when `bytes` is not a PNG.
QImage decode_png(const QByteArray& bytes);

}  // namespace tessomir::ui
