/*
 * Converts rectangles between absolute coordinates and values measured from a container's edges,
 * and aligns, snaps and edits them. Both conversions treat each axis as a Span. Its relative
 * functions first try the matching resolve function, so an edge that already lands in the right
 * place keeps its value.
 */
#include "framework/ui/graphics/rectangles.h"

namespace {

/// The two edges of a container along one axis.
struct Span {
    int near;
    int far;

    // In a container from 10 to 110, 5 gives 15 and -20 gives 90.
    int resolve_start(int value) const {
        if (value == just_outside)
            return near - 1;
        return value + (value < 0 ? far : near);
    }

    // Here 0 means the far edge, so the near one needs its own marker: from 10 to 110, 0 gives 110
    // and at_near_edge gives 10.
    int resolve_end(int value) const {
        if (value == just_outside)
            return far + 1;
        if (value == at_near_edge)
            return near;
        return value + (value <= 0 ? far : near);
    }

    int relative_start(int model, int absolute) const {
        if (resolve_start(model) == absolute)
            return model;
        if (absolute == near - 1)
            return just_outside;
        // A negative value keeps counting from the far edge only while the result stays negative;
        // at or beyond that edge it would be read as counting from the near one.
        return absolute - (model < 0 && absolute < far ? far : near);
    }

    int relative_end(int model, int absolute) const {
        if (resolve_end(model) == absolute)
            return model;
        if (model <= 0 && absolute <= far)
            return absolute - far;
        // A plain distance of 0 would resolve to the far edge.
        return absolute == near ? at_near_edge : absolute - near;
    }
};

int snapped(int distance, int cell, Snap snap) {
    // A cell of 0 or less leaves this axis unsnapped and avoids a division by zero.
    if (cell <= 0)
        return distance;
    const int half = snap == Snap::Nearest ? cell / 2 : 0;
    // Division cuts towards zero, so the half cell is added away from zero: with cells of 10, -7
    // becomes -12 and then -10, while TowardZero gives 0.
    return (distance + (distance < 0 ? -half : half)) / cell * cell;
}

} // namespace

Rect GXResolveRect(const Rect& relative, const Rect& container) {
    const Span across{container.left, container.right};
    const Span down{container.top, container.bottom};
    return {across.resolve_start(relative.left), down.resolve_start(relative.top), across.resolve_end(relative.right),
            down.resolve_end(relative.bottom)};
}

void GXRelativeRect(Rect& relative, const Rect& absolute, const Rect& container) {
    const Span across{container.left, container.right};
    const Span down{container.top, container.bottom};
    relative = {across.relative_start(relative.left, absolute.left), down.relative_start(relative.top, absolute.top),
                across.relative_end(relative.right, absolute.right),
                down.relative_end(relative.bottom, absolute.bottom)};
}

// Only the size of `source` counts. An axis without its flag is centred, then shifted by dx or dy.
Rect GXAlignRect(const Rect& source, const Rect& container, RectAlignment alignment, int dx, int dy) {
    Point corner = container.top_left() + Point{dx, dy};
    if (!has(alignment, RectAlignment::Top))
        corner.y += (container.height() - source.height()) / 2;
    if (!has(alignment, RectAlignment::Left))
        corner.x += (container.width() - source.width()) / 2;
    return Rect::at(corner, source.size());
}

Point GXSnapToGrid(Snap snap, Point grid_origin, int grid_width, int grid_height, Point point) {
    const Point distance = point - grid_origin;
    return grid_origin + Point{snapped(distance.x, grid_width, snap), snapped(distance.y, grid_height, snap)};
}

bool GXRectContains(const std::optional<Rect>& outer, const std::optional<Rect>& inner) {
    return outer && (!inner || outer->contains(*inner));
}

Point GXRectCorner(Corner corner, const Rect& rect) {
    const Point point = has(corner, Corner::TopLeft) ? rect.top_left() : rect.bottom_right();
    return has(corner, Corner::Negated) ? -point : point;
}

void GXSetRectCorner(Corner corner, Point point, Rect& rect) {
    // Undoes the negation of GXRectCorner, so a point read with the same flags can be written
    // back.
    if (has(corner, Corner::Negated))
        point = -point;
    if (has(corner, Corner::TopLeft))
        rect = {point.x, point.y, rect.right, rect.bottom};
    else
        rect = {rect.left, rect.top, point.x, point.y};
}
