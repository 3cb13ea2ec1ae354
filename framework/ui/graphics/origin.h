// Drawing in coordinates of one's own, inside an area of one's own: moves the origin and the clip, and puts them back.
#pragma once

#include "framework/runtime/flags.h"
#include "framework/ui/graphics/port.h"

#include <variant>

struct OriginSave {
    Clip clip;
    Point origin;
    Point brush_origin;
};

enum class OriginFrom {
    Present,
    Saved,      ///< the origin in the save record
    RectCorner, ///< the rectangle's top-left corner becomes (0, 0)
};
using NewOrigin = std::variant<Point, OriginFrom>;

/// In place of a region. Without the Nested flags it also forces the origin to (0, 0), and removes the clip.
struct NoClip {};
using NewClipRegion = std::variant<std::monostate, NoClip, Region>;

/// The region and the rectangle are in the surface's coordinates unless a flag says otherwise.
enum class OriginFlags : std::uint32_t {
    None = 0,

    // With only these, a call with neither region nor rectangle clips everything away.
    Intersect = 0x01,
    RegionInOldCoordinates = 0x02,
    RectInOldCoordinates = 0x04,
    RelativeOrigin = 0x08,
    RegionMovedByOrigin = 0x20,
    RectMovedByOrigin = 0x40,

    // With any of these, it leaves no clip of its own.
    Nested = 0x10000, ///< inside the present clip
    NestedHidden = 0x800000,
    NestedRectInNewCoordinates = 0x2000000,
    NestedRectInOldCoordinates = 0x4000000,
    NestedRegionInNewCoordinates = 0x8000000,
    NestedRegionInOldCoordinates = 0x10000000,
    NestedRelativeOrigin = 0x40000000,
};
FLAG_ENUM(OriginFlags);

void GXPushOrigin(OriginSave& save, const NewOrigin& origin, const NewClipRegion& region, std::optional<Rect> rect,
                  OriginFlags flags);
/// As GXPushOrigin, starting from the clip in the record, which does not change.
void GXReapplyOrigin(const OriginSave& save, const NewOrigin& origin, const NewClipRegion& region,
                     std::optional<Rect> rect, OriginFlags flags);
void GXSaveOrigin(OriginSave& save);
void GXApplyOrigin(const OriginSave& save);
inline void GXPopOrigin(const OriginSave& save) { GXApplyOrigin(save); }
inline void GXDisposeOrigin(OriginSave& save) { save.clip.reset(); }
/// Adds the distance to the record's origins and gives them to the port.
void GXShiftOrigin(OriginSave& save, int dx, int dy, bool move_clip);
/// With no offset, by minus the origin.
void GXOffsetClip(std::optional<Point> offset = {});

/// Changes the origin and the clip while it lives.
class [[nodiscard]] OriginScope {
public:
    /// The window's own coordinates, with no clip.
    OriginScope() : OriginScope(Point{}, NoClip{}, {}, OriginFlags::None) {}
    OriginScope(const NewOrigin& origin, const NewClipRegion& region, std::optional<Rect> rect, OriginFlags flags);
    ~OriginScope();
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    PortId port_;
    OriginSave save_;
};

/// Narrows the clip to a rectangle in logical coordinates while it lives.
class [[nodiscard]] ClipScope : OriginScope {
public:
    explicit ClipScope(const Rect& rect)
        : OriginScope(OriginFrom::Present, {}, rect, OriginFlags::Nested | OriginFlags::NestedRectInOldCoordinates) {}
};

/// A port with its origin and clip, to come back to later.
struct FrameSave {
    PortSaveRecord port;
    OriginSave origin;
};

void GXSaveFrame(FrameSave& frame);
/// Switches to the port, origin and clip that GXSaveFrame put in `other`.
void GXEnterFrame(FrameSave& frame, const FrameSave& other);
void GXEnterWindowFrame(FrameSave& frame, WindowId window, const OriginSave& origin);
/// Undoes either of the two.
void GXLeaveWindowFrame(const FrameSave& frame);
