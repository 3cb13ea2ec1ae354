// Which parts of a window wait for an Update event. Drawing is legal at any time, and shows without one.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/graphics/region.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/flags.h"

#include <optional>

enum class InvalFlags {
    Validate = 0, ///< the area counts as painted
    Invalidate = 1,
    Erase = 2,  ///< changes nothing: an update always erases first
    Logical = 4 ///< the area is in the logical coordinates of the window's port
};
FLAG_ENUM(InvalFlags);

/// No window: that of the current port. No rectangle: the whole client area.
void WMInvalRect(WindowId window, std::optional<Rect> area = {}, InvalFlags flags = InvalFlags::Invalidate);
void WMInvalRgn(WindowId window, const Region& area, InvalFlags flags = InvalFlags::Invalidate);

/// During an Update the area being repainted, otherwise the one that waits. No window: that of the current port.
Rect WMGetUpdateRect(WindowId window);
Region WMGetUpdateRgn(WindowId window);
/// The whole plane, since a window's image is never covered; empty for no window.
Region WMGetVisibleRgn(WindowId window);

/// Sends the window its pending Update now.
void WMUpdateWindow(WindowId window);
