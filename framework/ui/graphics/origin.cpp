/*
 * Works out a new origin and clip for the current port and writes them into its state. A push
 * resolves the origin asked for, saves what the port has, and hands both to place, which picks the
 * plain or the nested rules by the flags and applies the result. Subtracting the origin turns a
 * logical point into a surface point, and clips are kept in surface coordinates. The records hold
 * full copies, so putting one back undoes whatever happened to the origin and clip in between,
 * provided that the same port is current.
 */
#include "framework/ui/graphics/origin.h"

namespace {

using enum OriginFlags;

struct Placement {
    Point origin;
    // No clip means unlimited drawing; an empty region means that nothing is drawn.
    Clip clip;
};

/// What the caller asked for, and what the port had.
struct Request {
    Point origin;
    // Only a reference, so a Request must not outlive the call that builds it.
    const NewClipRegion& region;
    std::optional<Rect> rect;
    OriginFlags flags;
    Placement before;
    /// Where the old coordinates of the plain flags start: the origin in the record.
    Point saved_origin;
};

// A missing clip counts as unlimited, so the first area becomes the clip and later ones cut it
// down.
void narrow(Clip& clip, const Region& to) { clip = clip ? clip->intersected(to) : to; }

/// The region and the rectangle, each moved into the surface's coordinates; none when there is neither.
Clip common_area(const Request& request, Point region_offset, Point rect_offset) {
    Clip clip;
    if (const Region* region = std::get_if<Region>(&request.region))
        narrow(clip, region->moved(region_offset));
    if (request.rect)
        narrow(clip, request.rect->moved(rect_offset));
    return clip;
}

Placement plain_placement(const Request& request) {
    const bool unclipped = std::holds_alternative<NoClip>(request.region);
    const Point origin = unclipped ? Point{} : request.origin;
    // The flag for old coordinates wins when both are given.
    const auto offset = [&](OriginFlags old_coordinates, OriginFlags moved) {
        if (has(request.flags, old_coordinates))
            return -request.saved_origin;
        return has(request.flags, moved) ? origin : Point{};
    };
    // With neither region nor rectangle, the empty region takes the place of a missing clip and
    // hides everything.
    Clip clip = common_area(request, offset(RegionInOldCoordinates, RegionMovedByOrigin),
                            offset(RectInOldCoordinates, RectMovedByOrigin))
                    .value_or(Region());

    if (unclipped && !has(request.flags, Intersect))
        clip.reset();
    if (!unclipped && has(request.flags, Intersect) && request.before.clip)
        narrow(clip, *request.before.clip);
    return {has(request.flags, RelativeOrigin) ? origin + request.before.origin : origin, clip};
}

Placement nested_placement(const Request& request) {
    // Hiding keeps the origin and ignores the region, the rectangle and the other flags.
    if (has(request.flags, NestedHidden))
        return {request.before.origin, Region(Rect::at(wide_rect.top_left(), {1, 1}))};

    const Point origin = request.origin + (has(request.flags, NestedRelativeOrigin) ? request.before.origin : Point{});
    const auto offset = [&](OriginFlags old_coordinates, OriginFlags new_coordinates) {
        if (has(request.flags, old_coordinates))
            return -request.before.origin;
        return has(request.flags, new_coordinates) ? -origin : Point{};
    };
    // Unlike the plain rules, this leaves the clip missing when there is neither region nor
    // rectangle. NoClip counts as no region here and does not reset the origin.
    Clip clip = common_area(request, offset(NestedRegionInOldCoordinates, NestedRegionInNewCoordinates),
                            offset(NestedRectInOldCoordinates, NestedRectInNewCoordinates));
    // The port's clip limits the result only with the Nested flag itself; the other nested flags
    // alone replace it.
    if (has(request.flags, Nested) && request.before.clip)
        narrow(clip, *request.before.clip);
    return {origin, clip};
}

Point resolve(const NewOrigin& origin, const OriginSave& save, const std::optional<Rect>& rect) {
    if (const Point* point = std::get_if<Point>(&origin))
        return *point;
    switch (std::get<OriginFrom>(origin)) {
        case OriginFrom::Present: break;
        case OriginFrom::Saved: return save.origin;
        // A rectangle at (30, 20) gives the origin (-30, -20), so logical (0, 0) falls on its
        // corner. Without a rectangle the origin is (0, 0).
        case OriginFrom::RectCorner: return -rect.value_or(Rect{}).top_left();
    }
    return GXGetOrigin();
}

void place(const Request& request) {
    // The plain flags together stay below 0x10000, so one comparison finds any nested flag.
    const Placement placement = request.flags >= Nested ? nested_placement(request) : plain_placement(request);
    // A pattern repeats every 8 pixels, so only the remainder matters; the mask keeps it from 0 to
    // 7 for negative origins too: -30 gives 2.
    GXApplyOrigin({placement.clip, placement.origin, {placement.origin.x & 7, placement.origin.y & 7}});
}

} // namespace

void GXPushOrigin(OriginSave& save, const NewOrigin& origin, const NewClipRegion& region, std::optional<Rect> rect,
                  OriginFlags flags) {
    // This has to come before the save, because OriginFrom::Saved reads the origin that the record
    // held until now.
    const Point asked = resolve(origin, save, rect);
    GXSaveOrigin(save);
    place({asked, region, rect, flags, {save.origin, save.clip}, save.origin});
}

void GXReapplyOrigin(const OriginSave& save, const NewOrigin& origin, const NewClipRegion& region,
                     std::optional<Rect> rect, OriginFlags flags) {
    // The clip starts from the record each time, so repeated calls do not narrow it further.
    // Relative origins do add up, as they start from the port's present origin.
    place({resolve(origin, save, rect), region, rect, flags, {GXGetOrigin(), save.clip}, save.origin});
}

void GXSaveOrigin(OriginSave& save) {
    const PortState& state = current_port().state;
    save = {state.clip, state.origin, state.brush_origin};
}

void GXApplyOrigin(const OriginSave& save) {
    PortState& state = current_port().state;
    state.clip = save.clip;
    state.origin = save.origin;
    state.brush_origin = save.brush_origin;
}

void GXShiftOrigin(OriginSave& save, int dx, int dy, bool move_clip) {
    const Point distance{dx, dy};
    if (move_clip)
        GXOffsetClip(distance);
    PortState& state = current_port().state;
    // The sum starts from the record, so an origin that the port was given in between is replaced.
    // The record's clip does not move along.
    state.origin = save.origin = save.origin + distance;
    state.brush_origin = save.brush_origin = save.brush_origin + distance;
}

void GXOffsetClip(std::optional<Point> offset) {
    PortState& state = current_port().state;
    if (state.clip)
        state.clip = state.clip->moved(offset.value_or(-state.origin));
}

OriginScope::OriginScope(const NewOrigin& origin, const NewClipRegion& region, std::optional<Rect> rect,
                         OriginFlags flags)
    : port_(GXGetPort()) {
    GXPushOrigin(save_, origin, region, rect, flags);
}

OriginScope::~OriginScope() {
    // The window may have closed meanwhile, and its origin is not for the port that took its place.
    const PortId current = GXGetPort();
    // GXPopOrigin writes to whichever port is current, so the scope's own port has to be made
    // current first.
    GXSetPortFrom(port_);
    if (GXGetPort() == port_)
        GXPopOrigin(save_);
    GXSetPortFrom(current);
}

void GXSaveFrame(FrameSave& frame) {
    frame.port = {.previous = GXGetPort()};
    GXSaveOrigin(frame.origin);
}

void GXEnterFrame(FrameSave& frame, const FrameSave& other) {
    // This overwrites the record before the other one is read, so the two must be different
    // objects.
    GXSaveFrame(frame);
    GXSetPortFrom(other.port.previous);
    frame.port.switched_to = GXGetPort();
    // The state is copied before GXApplyOrigin changes the origin and clip of the port just
    // entered.
    frame.port.state = current_port().state;
    GXApplyOrigin(other.origin);
}

void GXEnterWindowFrame(FrameSave& frame, WindowId window, const OriginSave& origin) {
    // The origin belongs to the port being left, so it is saved before the switch.
    GXSaveOrigin(frame.origin);
    GXSetPort(window, frame.port);
    GXApplyOrigin(origin);
}

void GXLeaveWindowFrame(const FrameSave& frame) {
    GXRestorePort(frame.port);
    // The saved origin is for the earlier port only, so it is dropped if that port did not become
    // current again.
    if (GXGetPort() == frame.port.previous)
        GXPopOrigin(frame.origin);
}
