// The progress bar. It draws in the logical coordinates of its window's port.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"

#include <functional>
#include <memory>
#include <optional>

enum class GaugeFlags {
    None = 0,
    Ticks = 0x02,
    NoErase = 0x08,
    Solid = 0x10,    ///< in the gauge's colour, not in a pattern
    WholeBar = 0x40, ///< every change draws all of the bar again
    FixedBase = 0x80,
    Green = 0x100, ///< the colour of level_gauge_proc; red with neither
    Blue = 0x200,
};
FLAG_ENUM(GaugeFlags);

enum class GaugeMessage { Start, End, DrawEmpty, DrawFilled, DrawFrame };

struct Gauge;
/// DrawEmpty without a rectangle means the whole gauge.
using GaugeProc = std::function<void(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect)>;

/// The look of the other controls; the one for dialogs.
void system_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect);
void shaded_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect);
void level_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect);

struct Gauge {
    WindowId window = WindowId::None;
    Rect rect;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
    GaugeFlags flags = GaugeFlags::None;
    Color color;
    /// None: plain drawing.
    GaugeProc procedure;

    Rect filled_part() const;
    Rect empty_part() const;
};

std::unique_ptr<Gauge> GXNewGauge(WindowId window, const Rect& rect, Color color = {},
                                  GaugeFlags flags = GaugeFlags::None, GaugeProc procedure = system_gauge_proc);
/// Also erases it.
void GXDisposeGauge(std::unique_ptr<Gauge>& gauge);

/// The value is kept between the bounds.
void GXSetGauge(Gauge& gauge, std::int32_t value, std::int32_t minimum, std::int32_t maximum, bool redraw);
void GXSetGaugeMin(Gauge& gauge, std::int32_t minimum, bool redraw);
void GXSetGaugeMax(Gauge& gauge, std::int32_t maximum, bool redraw);
/// Draws what changed. Cheap enough to call for every record.
void GXSetGaugeValue(Gauge& gauge, std::int32_t value);

void GXDrawGauge(Gauge& gauge);
void GXDrawGaugeOnce(WindowId window, const Rect& rect, std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                     GaugeFlags flags);

/// Sets component 0 (red) to 2 (blue) to level 0 (dark) to 3; with `fixed_base` the other two become level 0.
ErrorCode GXLevelColor(Color& color, int component, int level, bool fixed_base);
