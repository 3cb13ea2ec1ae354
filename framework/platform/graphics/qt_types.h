// Between our geometry and colours and Qt's. Only for the sources of the platform.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <QColor>
#include <QRect>

// Converts points, sizes, rectangles and colours field by field in both directions; a colour's
// alpha is dropped on the way from Qt.
inline QPoint to_qt(Point point) { return {point.x, point.y}; }
inline QSize to_qt(Size size) { return {size.width, size.height}; }
inline QRect to_qt(const Rect& rect) { return {rect.left, rect.top, rect.width(), rect.height()}; }
inline QColor to_qt(Color color) { return {color.red, color.green, color.blue}; }

inline Point from_qt(QPoint point) { return {point.x(), point.y()}; }
inline Size from_qt(QSize size) { return {size.width(), size.height()}; }
// Goes by size because QRect::right() is the last column inside: left 10 and width 20 give 29
// there, but 30 in a Rect.
inline Rect from_qt(const QRect& rect) { return Rect::at(from_qt(rect.topLeft()), from_qt(rect.size())); }
inline Color from_qt(const QColor& color) {
    return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
            static_cast<std::uint8_t>(color.blue())};
}
