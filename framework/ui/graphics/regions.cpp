#include "framework/ui/graphics/regions.h"

void GXInsetRgn(Region& region, int dx, int dy) {
    // Only the neighbours across and up and down count, so an inner corner takes no more than its own points.
    Region inside = region;
    for (const Point step : {Point{dx, 0}, Point{-dx, 0}, Point{0, dy}, Point{0, -dy}})
        inside = inside.intersected(region.moved(step));
    region = inside;
}

void GXClipRect(const Rect& rect) { GXSetClip(Region(rect)); }

void GXSetClip(const Clip& clip) { current_port().state.clip = clip; }

Region GXGetClip(WindowId window) {
    const PortScope scope(window);
    return current_port().state.clip.value_or(Region());
}

bool GXClipIntersectsRgn(WindowId window, const Region& region, Region* common) {
    const Region shared = GXGetClip(window).intersected(region);
    if (common)
        *common = shared;
    return !shared.is_empty();
}

Rect drawable_bounds() {
    const Port& port = current_port();
    const Rect whole = port.surface().bounds();
    return (port.state.clip ? port.state.clip->bounds().intersected(whole) : whole).moved(port.state.origin);
}
