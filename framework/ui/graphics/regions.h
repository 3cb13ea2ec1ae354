// Regions and the clip of the current port. A clip is in the coordinates of the surface, whatever the origin.
#pragma once

#include "framework/ui/graphics/port.h"

/// Empty with no rectangle; `wide_rect` gives the whole plane.
inline Region GXNewRgn(const Rect& rect = {}) { return rect; }
inline void GXSetRectRgn(Region& region, const Rect& rect = {}) { region = rect; }
inline bool GXEmptyRgn(const Region& region) { return region.is_empty(); }
inline Region GXDupRgn(const Region& region) { return region; }
/// Keeps the points whose neighbours at those distances are in the region too.
void GXInsetRgn(Region& region, int dx, int dy);

/// An empty rectangle clips everything away.
void GXClipRect(const Rect& rect);
void GXSetClip(const Clip& clip);

/// In these three, WindowId::None is the current port, and a port with no clip counts as having an empty one.
Region GXGetClip(WindowId window = WindowId::None);
bool GXClipIntersectsRgn(WindowId window, const Region& region, Region* common = nullptr);
inline bool GXClipIntersectsRect(WindowId window, const Rect& rect, Region* common = nullptr) {
    return GXClipIntersectsRgn(window, rect, common);
}

/// The bounds of what drawing on the current port can reach, in logical coordinates: what lies outside can be skipped.
Rect drawable_bounds();
