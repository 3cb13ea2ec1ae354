/*
 * Wraps a QImage behind a shared pointer to const, so copies of an Image share one picture. Pixel
 * arrays, Qt images and file bytes all end up in that form.
 */
#include "framework/platform/graphics/image.h"

#include "framework/platform/graphics/qt_types.h"

#include <QBuffer>
#include <QImage>

namespace {

QImage image_of(Size size, std::span<const Color> pixels) {
    static_assert(sizeof(Color) == 3);
    // This QImage borrows the caller's pixels; the conversion below copies them. The stride is
    // given because Qt otherwise expects rows padded to four bytes: width 5 takes 15 bytes here,
    // not 16.
    const QImage borrowed(reinterpret_cast<const uchar*>(pixels.data()), size.width, size.height,
                          qsizetype{size.width} * 3, QImage::Format_RGB888);
    return borrowed.convertToFormat(QImage::Format_RGB32);
}

} // namespace

Image::Image(Size size, std::span<const Color> pixels) : Image(image_of(size, pixels)) {}

Image::Image(const QImage& image) : image_(std::make_shared<const QImage>(image)) {}

std::optional<Image> Image::decode(ByteView file) {
    for (const char* format : {"PNG", "BMP"})
        if (const QImage image = QImage::fromData(QByteArrayView(file.data(), file.size()), format); !image.isNull())
            return Image(image);
    return std::nullopt;
}

Size Image::size() const { return from_qt(image_->size()); }

Color Image::pixel(Point point) const { return from_qt(image_->pixelColor(to_qt(point))); }

ByteVector Image::to_png() const {
    QBuffer buffer;
    image_->save(&buffer, "PNG");
    return {buffer.data().begin(), buffer.data().end()};
}
