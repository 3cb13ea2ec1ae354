// The coordinates in which a grid is drawn, and its rulers, markers and guides.
#include "framework/ui/controls/scroll_grid.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/graphics/text.h"
#include "framework/ui/shell/event_loop.h"

namespace {

constexpr int tick_distance = 10;
/// A number reaches this far beyond its tick.
constexpr int ruler_overhang = 3 * grid_ruler_size;
constexpr FontSpec ruler_font{FontNumber::Monaco, FontStyle::Plain, 9};

/// The port shows the frame's coordinates moved by `shift`, in no more than `area` of the frame.
void narrow_port(const ScrollGrid& grid, OriginSave& save, Point shift, const Region& area) {
    GXPushOrigin(save, shift - grid.window_offset, area.moved(grid.window_offset), grid.window_clip,
                 OriginFlags::Nested);
}

Region part_of(const Rect& rect, const std::optional<Region>& area) {
    return area ? area->intersected(rect) : Region(rect);
}

void send(ScrollGrid& grid, GridMessage message, const Rect& rect, Point shift, const Region& area) {
    if (area.is_empty() || !grid.procedure)
        return;
    const PortStateScope state;
    OriginSave save;
    narrow_port(grid, save, shift, area.intersected(grid.frame));
    grid.procedure(grid, message, rect);
}

/// A ruler is as long as the content or the view, whichever reaches further.
Rect top_ruler_extent(const ScrollGrid& grid) {
    Rect extent = grid.top_ruler;
    extent.right = grid.view.left + std::max(grid.content.right, grid.scroll.x + grid.view.width());
    return extent;
}

Rect left_ruler_extent(const ScrollGrid& grid) {
    Rect extent = grid.left_ruler;
    extent.bottom = grid.view.top + std::max(grid.content.bottom, grid.scroll.y + grid.view.height());
    return extent;
}

/// Has the procedure move one of the four marks, if it is not there already.
void move_mark(ScrollGrid& grid, GridMessage which, GridMark& mark, std::optional<int> position) {
    if (mark.shown == position)
        return;
    mark.pending = position;
    const Point across{grid.scroll.x, 0};
    const Point down{0, grid.scroll.y};
    switch (which) {
        case GridMessage::TopMarker: return send(grid, which, top_ruler_extent(grid), across, grid.top_ruler);
        case GridMessage::LeftMarker: return send(grid, which, grid.view, down, grid.left_ruler);
        case GridMessage::VerticalGuide: return send(grid, which, grid.view, across, grid.view);
        default: return send(grid, which, grid.view, down, grid.view);
    }
}

void move_marks(ScrollGrid& grid, std::optional<int> x, std::optional<int> y) {
    if (has(grid.flags, GridFlags::TopMarker))
        move_mark(grid, GridMessage::TopMarker, grid.top_marker, x);
    if (has(grid.flags, GridFlags::LeftMarker))
        move_mark(grid, GridMessage::LeftMarker, grid.left_marker, y);
    if (has(grid.flags, GridFlags::VerticalGuide))
        move_mark(grid, GridMessage::VerticalGuide, grid.vertical_guide, x);
    if (has(grid.flags, GridFlags::HorizontalGuide))
        move_mark(grid, GridMessage::HorizontalGuide, grid.horizontal_guide, y);
}

int tick_length(int number) {
    if (number % 10 == 1)
        return grid_ruler_size;
    return number % 5 == 1 ? grid_ruler_size / 2 : grid_ruler_size / 3;
}

void draw_ruler(const ScrollGrid& grid, Axis axis, const Rect& rect) {
    const FontScope font(ruler_font);
    GXEraseRect(rect);
    const bool vertical = axis == Axis::Vertical;
    const int start = vertical ? rect.top : rect.left + grid.content.left + tick_distance;
    const int end = (vertical ? rect.bottom : rect.right) + ruler_overhang;
    for (int number = 1; start + number * tick_distance <= end; ++number) {
        const int at = start + number * tick_distance;
        const int length = tick_length(number);
        GXMoveTo(vertical ? Point{rect.left, at} : Point{at, rect.top});
        GXLineTo(vertical ? Point{rect.left + length, at} : Point{at, rect.top + length});
        if (length != grid_ruler_size)
            continue;
        GXMoveTo(vertical ? Point{rect.right - 2, at + 2} : Point{at + 2, rect.bottom});
        GXDrawString(std::to_string(number), vertical ? TextAnchor::Right | TextAnchor::Top : TextAnchor::Bottom);
    }
}

/// Drawing a mark a second time removes it.
void draw_mark(GridMark& mark, Axis axis, const Rect& across) {
    const PortStateScope state;
    GXSetPenMode(RasterMode::Xor);
    for (const std::optional<int> at : {mark.shown, mark.pending}) {
        if (at && axis == Axis::Vertical)
            GXDrawDottedLine(across.left + *at, across.top, across.left + *at, across.bottom);
        else if (at)
            GXDrawDottedLine(across.left, across.top + *at, across.right, across.top + *at);
    }
    mark.shown = mark.pending;
}

} // namespace

void LSShiftPortOrigin(Port& port, int dx, int dy) {
    const Point origin = port.state.origin + Point{dx, dy};
    port.state.origin = origin;
    port.state.brush_origin = {origin.x & 7, origin.y & 7};
}

void LSGridEnter(const ScrollGrid& grid, OriginSave& save, const std::optional<Region>& area, bool erase) {
    narrow_port(grid, save, LSGridPointToContent(grid, {}), part_of(grid.view, area));
    if (erase)
        GXEraseRect(LSGridRectToContent(grid, grid.view));
}

void LSGridApplyContext(const ScrollGrid& grid) {
    current_port().state.clip.reset();
    OriginSave discarded;
    LSGridEnter(grid, discarded);
}

GridScope::GridScope(const ScrollGrid& grid, const std::optional<Region>& area, bool erase) : PortScope(grid.window) {
    OriginSave kept_by_base;
    LSGridEnter(grid, kept_by_base, area, erase);
}

void LSGridDraw(ScrollGrid& grid, const std::optional<Region>& area, bool erase) {
    const PortScope port(grid.window);
    move_marks(grid, {}, {});
    if (grid.procedure) {
        const GridScope content(grid, area, erase);
        grid.procedure(grid, GridMessage::Content, grid.view);
    }

    const auto draw = [&](GridMessage message, const Rect& place) {
        send(grid, message, place, {}, part_of(place, area));
    };
    send(grid, GridMessage::TopRuler, top_ruler_extent(grid), {grid.scroll.x, 0}, part_of(grid.top_ruler, area));
    draw(GridMessage::AfterTopRuler, grid.top_ruler);
    send(grid, GridMessage::LeftRuler, left_ruler_extent(grid), {0, grid.scroll.y}, part_of(grid.left_ruler, area));
    draw(GridMessage::AfterLeftRuler, grid.left_ruler);
    draw(GridMessage::RulerCorner, grid.ruler_corner);
    draw(GridMessage::BarCorner, grid.bar_corner);
}

void LSGridDrawStandard(ScrollGrid& grid, GridMessage messages, const Rect& rect) {
    using enum GridMessage;
    const PenScope pen(black_color);
    if (has(messages, TopRuler))
        draw_ruler(grid, Axis::Horizontal, rect);
    if (has(messages, LeftRuler))
        draw_ruler(grid, Axis::Vertical, rect);
    if (has(messages, Frame) || has(messages, AfterTopRuler) || has(messages, AfterLeftRuler))
        GXFrameRect(rect);
    if (has(messages, TopMarker))
        draw_mark(grid.top_marker, Axis::Vertical, grid.top_ruler);
    if (has(messages, LeftMarker))
        draw_mark(grid.left_marker, Axis::Horizontal, grid.left_ruler);
    if (has(messages, VerticalGuide))
        draw_mark(grid.vertical_guide, Axis::Vertical, grid.view);
    if (has(messages, HorizontalGuide))
        draw_mark(grid.horizontal_guide, Axis::Horizontal, grid.view);
}

void LSGridTrackMouse(ScrollGrid& grid, bool announce) {
    if (!grid.procedure)
        return;
    const PortScope port(grid.window);
    Point mouse;
    {
        const GridScope content(grid);
        if (announce)
            grid.procedure(grid, GridMessage::TrackingStarts, grid.view);
        mouse = GXGetMouse();
    }
    if (grid.view.contains(LSGridPointToWindow(grid, mouse)))
        move_marks(grid, mouse.x, mouse.y);
    else
        move_marks(grid, {}, {});
}
