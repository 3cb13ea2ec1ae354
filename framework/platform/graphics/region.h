// An area of any shape.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <memory>
#include <vector>

class QRegion;

/// A value: cheap to copy, and with no allocation while it is one rectangle.
class Region {
public:
    Region() = default;
    Region(const Rect& rect) : bounds_(rect.is_empty() ? Rect{} : rect) {}

    bool is_empty() const { return bounds_.is_empty(); }
    bool is_rectangle() const { return !shape_; }
    const Rect& bounds() const { return bounds_; }
    /// They do not overlap.
    std::vector<Rect> rects() const;
    bool contains(Point point) const;

    Region moved(Point by) const;
    Region intersected(const Region& other) const;
    Region united(const Region& other) const;
    Region subtracted(const Region& other) const;

    friend bool operator==(const Region& a, const Region& b) { return a.rects() == b.rects(); }

    QRegion qt_region() const;

private:
    explicit Region(const QRegion& shape);

    Rect bounds_;
    std::shared_ptr<const QRegion> shape_;
};
