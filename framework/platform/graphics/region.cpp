/*
 * Stores a plain rectangle as bounds alone and keeps a QRegion as well when the area needs
 * several. Most operations let Qt compute on QRegions and come back through the private
 * constructor, which restores the simple form where possible.
 */
#include "framework/platform/graphics/region.h"

#include "framework/platform/graphics/qt_types.h"

#include <QRegion>

// A null shape_ must mean that bounds_ is the exact area, which holds for at most one rectangle.
Region::Region(const QRegion& shape) : Region(from_qt(shape.boundingRect())) {
    if (shape.rectCount() > 1)
        shape_ = std::make_shared<const QRegion>(shape);
}

QRegion Region::qt_region() const { return shape_ ? *shape_ : QRegion(to_qt(bounds_)); }

std::vector<Rect> Region::rects() const {
    std::vector<Rect> rects;
    for (const QRect& rect : qt_region())
        rects.push_back(from_qt(rect));
    return rects;
}

bool Region::contains(Point point) const { return shape_ ? shape_->contains(to_qt(point)) : bounds_.contains(point); }

Region Region::moved(Point by) const {
    return shape_ ? Region(shape_->translated(to_qt(by))) : Region(bounds_.moved(by));
}

Region Region::intersected(const Region& other) const {
    // Two rectangles meet in one, so no QRegion is needed.
    if (is_rectangle() && other.is_rectangle())
        return bounds_.intersected(other.bounds_);
    return Region(qt_region().intersected(other.qt_region()));
}

Region Region::united(const Region& other) const { return Region(qt_region().united(other.qt_region())); }

Region Region::subtracted(const Region& other) const { return Region(qt_region().subtracted(other.qt_region())); }
