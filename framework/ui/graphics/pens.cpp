/*
 * Keeps the pen, brush and raster mode in the state of the current port and lets callers change
 * them for a while. GXMakePen picks a starting pen, lays the chosen parts of a pattern over it,
 * and gives the result to the port as both pen and brush. GXPushPen saves the whole drawing state
 * before that, and GXPopPen writes it back, so the pairs must nest on the same port.
 */
#include "framework/ui/graphics/pens.h"

#include <utility>

namespace {

// Each byte is one row of eight pixels, and a set bit shows the background: 0x88 and 0x22 set two
// bits of eight, a quarter.
constexpr Pattern alternating(std::uint8_t even, std::uint8_t odd) {
    return {even, odd, even, odd, even, odd, even, odd};
}

// The flags are tried in a fixed order, so black wins over the port and the port over the record.
// With none of them, the width starts at 0.
Pen starting_pen(const PenRecord& record, PenFlags flags) {
    if (has(flags, PenFlags::FromBlack))
        return {};
    // The colour and pattern come from the port's brush, not from its pen.
    if (has(flags, PenFlags::FromPort))
        return {GXPenWidth(), current_port().state.brush};
    return has(flags, PenFlags::FromRecord) ? record.pen : Pen{.width = 0};
}

} // namespace

Pattern GXPatternBits(StockPattern pattern) {
    switch (pattern) {
        case StockPattern::Foreground: break;
        case StockPattern::Quarter: return alternating(0x88, 0x22);
        case StockPattern::Half: return alternating(0x55, 0xAA);
        case StockPattern::ThreeQuarters: return alternating(0x77, 0xDD);
        case StockPattern::Background: return alternating(0xFF, 0xFF);
    }
    return {};
}

bool GXMakePen(PenRecord& record, PenFlags flags, const std::optional<PenPattern>& pattern) {
    // Refused before the record or the port is touched.
    if (!pattern && has(flags, PenFlags::FromRecord) && !has(flags, PenFlags::FromBlack | PenFlags::FromPort))
        return false;

    Pen pen = starting_pen(record, flags);
    if (pattern) {
        if (has(flags, PenFlags::Width))
            pen.width = pattern->width;
        if (has(flags, PenFlags::Pattern))
            pen.brush.pattern = pattern->pattern;
        if (has(flags, PenFlags::Color))
            pen.brush.color = pattern->color;
        // The mode goes to the port at once and is not part of the pen.
        if (has(flags, PenFlags::Mode))
            record.previous_mode = GXSetPenMode(pattern->mode);
    }
    PortState& state = current_port().state;
    // The record keeps a copy by which GXFreePen can recognise the pen later.
    record.pen = state.pen = pen;
    state.brush = pen.brush;
    return true;
}

void GXFreePen(const PenRecord& record) {
    PortState& state = current_port().state;
    // Pen and brush are tested apart, since either may have been replaced in the meantime.
    if (state.pen == record.pen)
        state.pen = {};
    if (state.brush == record.pen.brush)
        state.brush = {};
}

void GXSaveDrawState(DrawState& saved) {
    // The pen position is not saved, so moves made before the restore remain.
    const PortState& state = current_port().state;
    saved = {state.pen, state.brush, state.back_color, state.mode};
}

void GXRestoreDrawState(const DrawState& saved) {
    PortState& state = current_port().state;
    state.pen = saved.pen;
    state.brush = saved.brush;
    state.back_color = saved.back_color;
    state.mode = saved.mode;
}

void GXPushPen(PenState& state, PenFlags flags, const std::optional<PenPattern>& pattern) {
    GXSaveDrawState(state.saved);
    // If the pen is refused, the port keeps its state and GXPopPen still has a valid record to put
    // back.
    GXMakePen(state.record, flags, pattern);
}

void GXPopPen(const PenState& state) { GXRestoreDrawState(state.saved); }

RasterMode GXSetPenMode(RasterMode mode) { return std::exchange(current_port().state.mode, mode); }

// A width of 0 still draws one pixel.
int GXPenWidth(const Pen& pen) { return std::max(pen.width, 1); }

int GXPenWidth() { return GXPenWidth(current_port().state.pen); }

Point GXGetPen() { return current_port().state.pen_position; }

void GXMoveTo(Point position) { current_port().state.pen_position = position; }

void GXMove(int dx, int dy) { GXMoveTo(GXGetPen() + Point{dx, dy}); }
