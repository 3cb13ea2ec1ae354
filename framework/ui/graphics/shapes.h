// Filled and framed shapes, lines and bevels, in the logical coordinates of the current port.
#pragma once

#include "framework/runtime/bytes.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/pens.h"

void GXFillRect(const Rect& rect, Color color);
void GXFillRgn(const Region& region, Color color);
/// With the port's background colour.
void GXEraseRect(const Rect& rect);
void GXEraseRgn(const Region& region);
/// With the port's brush.
void GXPaintRect(const Rect& rect);
void GXPaintRoundRect(const Rect& rect, int corner_width, int corner_height);
void GXPaintPattern(const Rect& rect, const Pattern& pattern);
void GXInvertRect(const Rect& rect);

/// Frames lie inside their shape, in the port's brush, as thick as its pen.
void GXFrameRect(const Rect& rect);
void GXFrameRoundRect(const Rect& rect, int corner_width, int corner_height);
void GXFrameRgn(const Region& region);

/// From the pen, which moves to the end. The last point is left out.
void GXLineTo(Point end);
void GXDrawLine(Point from, Point to, Color color);
void GXDrawDottedLine(int x1, int y1, int x2, int y2);

/// An image of one bit per pixel, with rows padded to two bytes, at the rectangle's top-left corner. Set bits take the
/// background colour, clear bits the text colour. A negative width or height is the rectangle's.
void GXCopyMonoBits(ByteView bits, const Rect& rect, int width, int height, bool inverted = false);

/// Fills as much of the window as its clip leaves. WindowId::None is the current port.
void GXFillWindowColor(WindowId window, ColorNumber color);
/// Fills a rectangle the size of the window in red, on the current port.
void GXMarkWindow(WindowId window);

enum class BevelFlags {
    Raised = 0,
    Sunken = 1,
    Thin = 2,
    Patterned = 4, ///< with NoColor
    NoColor = 8,
    FromBackground = 0x10,
    Etched = 0x20,
};
FLAG_ENUM(BevelFlags);

void GXDrawBevel(const Rect& rect, BevelFlags flags, std::optional<Color> shadow = {});

/// Greys out what is drawn there. Doing it again changes nothing.
void GXDimRect(const Rect& rect);
void GXDimRgn(const Region& region);
