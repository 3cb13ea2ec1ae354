// Rectangles placed relative to a container, and small helpers for rectangles and points.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/stored.h"

#include <optional>

/// As a right or bottom edge: the container's left or top.
inline constexpr int at_near_edge = 32000;
/// As any edge: one pixel outside the container.
inline constexpr int just_outside = 32001;

/// Values count from the container's top or left. Negative ones, and 0 as a right or bottom, count from its far edge.
Rect GXResolveRect(const Rect& relative, const Rect& container);
/// The inverse: each edge keeps the way in which `relative` expressed it.
void GXRelativeRect(Rect& relative, const Rect& absolute, const Rect& container);

enum class RectAlignment { Centered = 0, Top = 1, Left = 2 };
FLAG_ENUM(RectAlignment);

Rect GXAlignRect(const Rect& source, const Rect& container, RectAlignment alignment = RectAlignment::Centered,
                 int dx = 0, int dy = 0);

enum class Snap { TowardZero = 0, Nearest = 1 };

/// Returns the snapped point.
Point GXSnapToGrid(Snap snap, Point grid_origin, int grid_width, int grid_height, Point point);

/// No outer rectangle contains nothing; no inner one is always contained.
bool GXRectContains(const std::optional<Rect>& outer, const std::optional<Rect>& inner);

enum class Corner { BottomRight = 0, TopLeft = 1, Negated = 4 };
FLAG_ENUM(Corner);

Point GXRectCorner(Corner corner, const Rect& rect);
void GXSetRectCorner(Corner corner, Point point, Rect& rect);

constexpr void GXAddPoint(int dx, int dy, Point& point) { point = point + Point{dx, dy}; }
constexpr void GXSubPoint(int dx, int dy, Point& point) { point = point - Point{dx, dy}; }
constexpr int GXMin(int a, int b) { return std::min(a, b); }

constexpr Rect GXRectFromPoints(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

/// A rectangle as resources store it.
struct ShortRect {
    Int16 top;
    Int16 left;
    Int16 bottom;
    Int16 right;
};

constexpr Rect GXRectFromShortRect(const ShortRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
