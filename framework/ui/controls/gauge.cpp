#include "framework/ui/controls/gauge.h"

#include "framework/ui/graphics/control_look.h"
#include "framework/ui/graphics/shapes.h"
#include "framework/ui/windows/update.h"

namespace {

using enum GaugeMessage;

void draw_black_frame(const Gauge& gauge) {
    const PenScope pen(black_color);
    GXFrameRect(gauge.rect);
}

void draw_ticks(const Rect& rect) {
    const int third = rect.height() / 3;
    for (int mark = 1; mark <= 9; ++mark) {
        const int x = rect.left + mark * (rect.width() / 10);
        GXFillRect({x, rect.bottom - (mark == 5 ? 2 * third : third), x + 1, rect.bottom}, black_color);
    }
}

void plain_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect) {
    if (message == DrawEmpty && rect) {
        GXEraseRect(*rect);
        if (has(gauge.flags, GaugeFlags::Ticks))
            WMInvalRect(gauge.window, rect, InvalFlags::Invalidate | InvalFlags::Logical);
    } else if (message == DrawEmpty) {
        if (!has(gauge.flags, GaugeFlags::NoErase))
            GXEraseRect(gauge.rect);
        if (has(gauge.flags, GaugeFlags::Ticks))
            draw_ticks(gauge.rect);
    } else if (message == DrawFilled && has(gauge.flags, GaugeFlags::Solid)) {
        GXFillRect(rect.value(), gauge.color);
    } else if (message == DrawFilled) {
        GXPaintPattern(rect.value(), GXPatternBits(StockPattern::Half));
    } else if (message == DrawFrame) {
        draw_black_frame(gauge);
    }
}

void send(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect = {}) {
    const PortScope port(gauge.window);
    const PortStateScope state;
    if (gauge.procedure)
        gauge.procedure(gauge, message, rect);
    else
        plain_gauge_proc(gauge, message, rect);
}

std::int32_t limited(const Gauge& gauge, std::int32_t value) {
    return std::max(std::min(value, gauge.maximum), gauge.minimum);
}

/// A piece of a bar that is drawn once the bar is that wide.
struct Shade {
    int least_width;
    Rect rect;
    Color color;
};

void draw_shades(const Rect& bar, std::initializer_list<Shade> shades) {
    for (const Shade& shade : shades)
        if (bar.width() >= shade.least_width)
            GXFillRect(shade.rect, shade.color);
}

void draw_groove(const Rect& rect, int right_wall) {
    const auto [left, top, right, bottom] = rect;
    const Color dark = GXGetGrey(GreyLevel::Dark);
    const Color light = GXGetGrey(GreyLevel::Light);
    draw_shades(rect, {{4, {left + 1, top + 1, right - right_wall, bottom - 1}, GXGetGrey(GreyLevel::Medium)},
                       {1, {left, top, left + 1, bottom - right_wall}, dark},
                       {2, {left, top, right - 2 * right_wall, top + 1}, dark},
                       {2, {left + 1, bottom - 1, right - 1, bottom}, light},
                       {2, {right - right_wall, top, right, bottom - 1}, light}});
}

void draw_shaded_bar(const Rect& rect) {
    constexpr Color blues[] = {{0, 0, 82}, {49, 49, 156}, {99, 99, 206}, {156, 156, 255}, {206, 206, 255}};
    const auto [left, top, right, bottom] = rect;
    // From the darkest to the lightest, each inside the one before.
    for (int ring = 0; ring < std::ssize(blues); ++ring)
        draw_shades(rect, {{5, {left + 2, top + std::max(ring - 1, 0), right - 3, bottom - ring}, blues[ring]}});
    draw_shades(rect, {{1, {right - 1, top, right, top + 1}, blues[1]},
                       {1, {right - 1, top + 1, right, bottom - 1}, blues[0]},
                       {2, {right - 2, top, right - 1, bottom - 2}, blues[1]},
                       {2, {right - 2, top + 1, right - 1, top + 2}, blues[2]},
                       {3, {left, top, left + 1, bottom - 1}, blues[2]},
                       {4, {left + 1, top, left + 2, top + 1}, blues[2]},
                       {4, {left + 1, top + 1, left + 2, top + 2}, blues[3]},
                       {4, {left + 1, top + 2, left + 2, top + 3}, blues[4]},
                       {4, {left + 1, top + 3, left + 2, bottom - 5}, white_color},
                       {5, {right - 3, top + 4, right - 2, bottom - 5}, blues[4]},
                       {6, {left + 2, top + 4, right - 3, bottom - 5}, white_color}});
}

void draw_level_bar(const Gauge& gauge, const Rect& rect) {
    const auto shade = [&](int level) {
        const int component = to_underlying(gauge.flags & (GaugeFlags::Green | GaugeFlags::Blue)) >> 8;
        Color color = gauge.color;
        return GXLevelColor(color, component, level, has(gauge.flags, GaugeFlags::FixedBase)).failed() ? gauge.color
                                                                                                       : color;
    };
    const auto [left, top, right, bottom] = rect;
    draw_shades(rect, {{1, {right - 1, top, right, top + 1}, shade(3)},
                       {1, {right - 1, top + 1, right, bottom}, shade(1)},
                       {2, {left, top, left + 1, bottom - 1}, shade(3)},
                       {2, {left, top, right - 1, top + 1}, shade(3)},
                       {2, {left + 1, bottom - 1, right - 1, bottom}, shade(1)},
                       {3, rect.inset(1, 1), shade(2)}});
}

} // namespace

void system_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect) {
    if (message == Start)
        gauge.flags |= GaugeFlags::WholeBar;
    else if (message == DrawFilled)
        draw_progress_bar(gauge.rect, rect->is_empty() ? 0 : rect->width() + 2);
}

void shaded_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect) {
    switch (message) {
        case Start: gauge.flags |= GaugeFlags::WholeBar; break;
        case DrawEmpty: draw_groove(rect.value_or(gauge.rect), 1); break;
        case DrawFilled: draw_shaded_bar(rect.value()); break;
        case DrawFrame: draw_black_frame(gauge); break;
        case End: break;
    }
}

void level_gauge_proc(Gauge& gauge, GaugeMessage message, std::optional<Rect> rect) {
    switch (message) {
        case Start: gauge.flags |= GaugeFlags::WholeBar; break;
        case DrawEmpty: draw_groove(rect.value_or(gauge.rect), 0); break;
        case DrawFilled: draw_level_bar(gauge, rect.value()); break;
        case DrawFrame: draw_black_frame(gauge); break;
        case End: break;
    }
}

Rect Gauge::filled_part() const {
    Rect bar = rect.inset(1, 1);
    const std::int64_t range = std::int64_t{maximum} - minimum;
    const std::int64_t done = std::int64_t{limited(*this, value)} - minimum;
    bar.right = bar.left + (range > 0 ? static_cast<int>(bar.width() * done / range) : 0);
    return bar;
}

Rect Gauge::empty_part() const {
    Rect rest = rect.inset(1, 1);
    rest.left = filled_part().right;
    return rest;
}

std::unique_ptr<Gauge> GXNewGauge(WindowId window, const Rect& rect, Color color, GaugeFlags flags,
                                  GaugeProc procedure) {
    auto gauge = std::make_unique<Gauge>(
        Gauge{.window = window, .rect = rect, .flags = flags, .color = color, .procedure = std::move(procedure)});
    send(*gauge, Start);
    return gauge;
}

void GXDisposeGauge(std::unique_ptr<Gauge>& gauge) {
    if (!gauge)
        return;
    const PortScope port(gauge->window);
    send(*gauge, End);
    GXEraseRect(gauge->rect);
    gauge.reset();
}

void GXSetGauge(Gauge& gauge, std::int32_t value, std::int32_t minimum, std::int32_t maximum, bool redraw) {
    gauge.minimum = minimum;
    gauge.maximum = maximum;
    gauge.value = limited(gauge, value);
    if (redraw)
        GXDrawGauge(gauge);
}

void GXSetGaugeMin(Gauge& gauge, std::int32_t minimum, bool redraw) {
    gauge.minimum = minimum;
    if (redraw)
        GXDrawGauge(gauge);
}

void GXSetGaugeMax(Gauge& gauge, std::int32_t maximum, bool redraw) {
    gauge.maximum = maximum;
    if (redraw)
        GXDrawGauge(gauge);
}

void GXSetGaugeValue(Gauge& gauge, std::int32_t value) {
    const int old_end = gauge.filled_part().right;
    gauge.value = limited(gauge, value);
    const Rect bar = gauge.filled_part();
    if (bar.right == old_end)
        return;

    if (has(gauge.flags, GaugeFlags::WholeBar)) {
        send(gauge, DrawFilled, bar);
        if (!gauge.empty_part().is_empty())
            send(gauge, DrawEmpty, gauge.empty_part());
    } else {
        const Rect strip{std::min(old_end, bar.right), bar.top, std::max(old_end, bar.right), bar.bottom};
        send(gauge, bar.right > old_end ? DrawFilled : DrawEmpty, strip);
    }
}

void GXDrawGauge(Gauge& gauge) {
    send(gauge, DrawEmpty, gauge.procedure ? std::optional(gauge.empty_part()) : std::nullopt);
    send(gauge, DrawFilled, gauge.filled_part());
    send(gauge, DrawFrame);
}

void GXDrawGaugeOnce(WindowId window, const Rect& rect, std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                     GaugeFlags flags) {
    Gauge gauge{.window = window, .rect = rect, .flags = flags, .color = system_color(SystemColor::Selection)};
    GXSetGauge(gauge, value, minimum, maximum, true);
}

ErrorCode GXLevelColor(Color& color, int component, int level, bool fixed_base) {
    constexpr std::uint8_t levels[] = {0x31, 0x63, 0x9C, 0xCE};
    constexpr std::uint8_t Color::*components[] = {&Color::red, &Color::green, &Color::blue};
    if (component < 0 || component >= std::ssize(components) || level < 0 || level >= std::ssize(levels))
        return ER_PARAM;
    if (fixed_base)
        color = {levels[0], levels[0], levels[0]};
    color.*components[component] = levels[level];
    return ok;
}
