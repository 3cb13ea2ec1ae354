/*
 * Draws shapes, mono bitmaps and bevels on the current port. The public functions mostly choose a
 * region and an ink and leave the drawing to fill, line or round_rect. These turn logical
 * coordinates into surface ones by the port's origin, but pass the clip on as it is, since it is
 * already in surface coordinates.
 */
#include "framework/ui/graphics/shapes.h"

#include "framework/ui/graphics/regions.h"

namespace {

void fill(const Region& region, const Ink& ink) {
    Port& port = current_port();
    port.surface().fill(port.state.clip, region.moved(-port.state.origin), ink);
}

Ink brush_ink() { return current_port().ink(current_port().state.brush); }

// The brush needs no colour, as Port::ink does not use it when there is a pattern.
Ink pattern_ink(const Pattern& pattern) { return current_port().ink({.pattern = pattern}); }

Color shown_back_color() { return shown_background(GXGetBackColor()); }

// No thickness paints the whole shape; a number draws only an outline that wide.
void round_rect(const Rect& rect, Size corner, std::optional<int> thickness) {
    Port& port = current_port();
    port.surface().draw_round_rect(port.state.clip, port.to_surface(rect), corner, thickness, brush_ink());
}

void line(Point from, Point to, int width, const Ink& ink) {
    Port& port = current_port();
    port.surface().draw_line(port.state.clip, port.to_surface(from), port.to_surface(to), width, ink);
}

Region frame_of(const Rect& rect, int width) { return Region(rect).subtracted(rect.inset(width, width)); }

/// A frame whose bottom and right edges run their whole length, as a shadow does.
void two_tone_frame(const Rect& rect, int width, const Ink& top_left, const Ink& bottom_right) {
    // One ring for each step, from the outside in. In a ring of 10 by 10 the top-left ink gets 17
    // points, and the other gets 19, with the top-right and bottom-left corners among them.
    for (int step = 0; step < width; ++step) {
        const Rect ring = rect.inset(step, step);
        const Rect lit{ring.left, ring.top, ring.right - 1, ring.bottom - 1};
        fill(frame_of(ring, 1).intersected(lit), top_left);
        fill(Region(ring).subtracted(lit), bottom_right);
    }
}

// `change` must return 0 to 255, because the result is cut to eight bits.
Color channel_by_channel(Color color, int (*change)(int)) {
    const auto changed = [&](int value) { return static_cast<std::uint8_t>(change(value)); };
    return {changed(color.red), changed(color.green), changed(color.blue)};
}

} // namespace

void GXFillRect(const Rect& rect, Color color) { GXFillRgn(rect, color); }

void GXFillRgn(const Region& region, Color color) { fill(region, current_port().ink({color})); }

void GXEraseRect(const Rect& rect) { GXEraseRgn(rect); }

// The ink is built without Port::ink, so the port's raster mode plays no part in erasing.
void GXEraseRgn(const Region& region) { fill(region, {shown_back_color()}); }

void GXPaintRect(const Rect& rect) { fill(rect, brush_ink()); }

void GXPaintRoundRect(const Rect& rect, int corner_width, int corner_height) {
    round_rect(rect, {corner_width, corner_height}, std::nullopt);
}

void GXPaintPattern(const Rect& rect, const Pattern& pattern) { fill(rect, pattern_ink(pattern)); }

// Xor with white flips every colour bit, so a second call on the same rectangle restores it.
void GXInvertRect(const Rect& rect) { fill(rect, {white_color, RasterMode::Xor}); }

// The width comes from the pen, but the colour from the brush.
void GXFrameRect(const Rect& rect) { fill(frame_of(rect, GXPenWidth()), brush_ink()); }

void GXFrameRoundRect(const Rect& rect, int corner_width, int corner_height) {
    round_rect(rect, {corner_width, corner_height}, GXPenWidth());
}

void GXFrameRgn(const Region& region) {
    Region inside = region;
    GXInsetRgn(inside, GXPenWidth(), GXPenWidth());
    fill(region.subtracted(inside), brush_ink());
}

void GXLineTo(Point end) {
    line(GXGetPen(), end, GXPenWidth(), current_port().ink(current_port().state.pen.brush));
    // The next GXLineTo starts here, which lets calls be chained into a path.
    GXMoveTo(end);
}

void GXDrawLine(Point from, Point to, Color color) { line(from, to, 1, current_port().ink({color})); }

void GXDrawDottedLine(int x1, int y1, int x2, int y2) {
    if (x1 == x2 || y1 == y2)
        return line({x1, y1}, {x2, y2}, 1, pattern_ink(GXPatternBits(StockPattern::Half)));
    // The parity of x + y decides which points are drawn, not the distance from the start, so
    // where a line begins does not shift the dots.
    for (const Point point : line_points({x1, y1}, {x2, y2}))
        if ((point.x + point.y) % 2 != 0)
            fill(Rect::at(point, {1, 1}), {black_color});
}

void GXCopyMonoBits(ByteView bits, const Rect& rect, int width, int height, bool inverted) {
    // A negative width or height stands for that of the rectangle.
    width = width < 0 ? rect.width() : width;
    height = height < 0 ? rect.height() : height;
    // Also keeps row_bytes from being 0 in the division below.
    if (width <= 0)
        return;
    // Rows are padded to 16 bits: a width of 17 takes 4 bytes.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    // Rows that the data does not hold in full are left out: 10 bytes at 4 to a row give 2 rows.
    height = std::min(height, static_cast<int>(bits.size() / row_bytes));

    const Color set_color = shown_back_color();
    const Color clear_color = GXGetTextColor();
    std::vector<Color> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The highest bit of a byte is its leftmost pixel: x = 10 tests 0x20 in the row's
            // second byte.
            const bool set = bits[y * row_bytes + x / 8] & 0x80 >> x % 8;
            pixels.push_back(set != inverted ? set_color : clear_color);
        }
    }
    Port& port = current_port();
    const Size size{width, height};
    if (!pixels.empty())
        port.surface().draw_image(port.state.clip, port.to_surface(Rect::at(rect.top_left(), size)),
                                  Image(size, pixels), Rect::at({}, size));
}

void GXFillWindowColor(WindowId window, ColorNumber color) {
    const PortScope scope(window);
    // The bounds are those of the scope's port, so the scope must be in place first.
    GXFillRect(drawable_bounds(), shown_background(GXGetColor(color)));
}

void GXMarkWindow(WindowId window) {
    if (const Port* const port = window == WindowId::None ? &current_port() : find_port(window))
        GXFillRect(port->surface().bounds(), GXGetColor(ColorNumber::Red));
}

void GXDrawBevel(const Rect& rect, BevelFlags flags, std::optional<Color> shadow) {
    const int width = has(flags, BevelFlags::Thin) ? 1 : 2;
    Ink dark{shadow.value_or(GXGetGrey(GreyLevel::Medium))};
    Ink light{GXGetGrey(GreyLevel::White)};

    if (has(flags, BevelFlags::NoColor)) {
        // Without colour, only a patterned bevel that is not etched keeps two tones; the others
        // become a plain black frame.
        if (!has(flags, BevelFlags::Patterned) || has(flags, BevelFlags::Etched))
            return fill(frame_of(rect, width), {black_color});
        dark = pattern_ink(GXPatternBits(StockPattern::Foreground));
        light = pattern_ink(GXPatternBits(StockPattern::Half));
    } else if (has(flags, BevelFlags::Etched)) {
        // Two nested frames with their tones swapped look like a groove. Together they are twice
        // `width` thick, and Sunken has no effect.
        two_tone_frame(rect, width, dark, light);
        return two_tone_frame(rect.inset(width, width), width, light, dark);
    } else if (has(flags, BevelFlags::FromBackground)) {
        // Replaces any `shadow` passed in. A channel of 200 gives 50 for the dark tone and 177 for
        // the light one.
        dark.color = channel_by_channel(shown_back_color(), [](int value) { return value / 4; });
        light.color = channel_by_channel(shown_back_color(), [](int value) { return (value / 2 + 255) / 2; });
    }

    // Sunken puts the dark tone at the top left, as if the light fell from there into a hollow.
    if (has(flags, BevelFlags::Sunken))
        two_tone_frame(rect, width, dark, light);
    else
        two_tone_frame(rect, width, light, dark);
}

void GXDimRect(const Rect& rect) { GXDimRgn(rect); }

void GXDimRgn(const Region& region) {
    Port& port = current_port();
    // The region is moved to surface coordinates to match the clip, as in fill.
    port.surface().dim(port.state.clip, region.moved(-port.state.origin));
}
