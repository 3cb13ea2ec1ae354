// A picture in memory that does not change: a bitmap, an icon, a screenshot.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/bytes.h"

#include <memory>
#include <optional>
#include <span>

class QImage;

/// A value, cheap to copy.
class Image {
public:
    /// The pixels are width x height colours, top row first.
    Image(Size size, std::span<const Color> pixels);
    explicit Image(const QImage& image);

    /// From the bytes of a PNG or BMP file; transparency is kept.
    static std::optional<Image> decode(ByteView file);

    Size size() const;
    Color pixel(Point point) const;
    ByteVector to_png() const;

    const QImage& qt_image() const { return *image_; }

private:
    std::shared_ptr<const QImage> image_;
};
