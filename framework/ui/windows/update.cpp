#include "framework/ui/windows/update.h"

#include "framework/ui/graphics/shapes.h"
#include "framework/ui/windows/simple_controls.h"
#include "framework/ui/windows/window_list.h"

#include <utility>

using window_list::WindowPtr;

namespace {

bool needs_update(const WindowPtr& window) { return window->visible && !window->invalid.is_empty(); }

WindowId or_current(WindowId id) { return id == WindowId::None ? current_port().window() : id; }

void paint(window_list::Window& window) {
    const Region area = std::exchange(window.invalid, {});
    const std::optional<Region> outer_area = std::exchange(window.being_painted, area);
    {
        const window_list::PlainPort port(window.id);
        current_port().state.clip = area;
        current_port().state.back_color.reset();
        GXEraseRect(area.bounds());
        WMCallWindow(window.id, WindowEvent::Update, area.bounds());
    }
    window.being_painted = outer_area;

    for (const ScrollBar* bar : window.scroll_bars)
        if (bar->shown_rect().intersects(area.bounds()))
            bar->draw();
    if (window.is(WindowFlags::SizeBox))
        WMDrawSizeBox(window.id);
}

} // namespace

void WMUpdateWindow(WindowId id) {
    const WindowPtr window = window_list::find(id);
    if (!window || !needs_update(window))
        return;
    paint(*window);
    // Its items exist only by now, and so hear of the activation a second time.
    const bool first = !std::exchange(window->painted, true);
    if (first && (!window->is_document() || id == WMGetActiveWindow()) && !window->is(WindowFlags::PopUp))
        window_list::deliver(id, WindowEvent::Activate, 1, 1);
}

bool window_list::any_needs_update() { return std::ranges::any_of(all(), needs_update); }

bool window_list::update_windows(WindowId only) {
    if (!any_needs_update())
        return false;
    for (const WindowId id : only == WindowId::None ? WMGetWindows() : std::vector{only})
        WMUpdateWindow(id);
    return true;
}

void WMInvalRect(WindowId id, std::optional<Rect> area, InvalFlags flags) {
    WMInvalRgn(id, area.value_or(wide_rect), area ? flags : flags & ~InvalFlags::Logical);
}

void WMInvalRgn(WindowId id, const Region& area, InvalFlags flags) {
    const WindowPtr window = window_list::find(or_current(id));
    if (!window)
        return;
    const Point origin = has(flags, InvalFlags::Logical) ? window->port->state.origin : Point{};
    const Region inside = area.moved(-origin).intersected(window->surface->bounds());
    window->invalid =
        has(flags, InvalFlags::Invalidate) ? window->invalid.united(inside) : window->invalid.subtracted(inside);
}

Region WMGetUpdateRgn(WindowId id) {
    const WindowPtr window = window_list::find(or_current(id));
    return window ? window->being_painted.value_or(window->invalid) : Region();
}

Rect WMGetUpdateRect(WindowId id) { return WMGetUpdateRgn(id).bounds(); }
Region WMGetVisibleRgn(WindowId id) { return id != WindowId::None ? Region(wide_rect) : Region(); }
