/*
 * Keeps the list of living ports and the choice of the current and the base one, all in the object
 * behind ports(). A port enters the list in its constructor and leaves it in its destructor.
 * switch_to notes the previous port and the state of the new one, and GXRestorePort undoes both.
 * Where no port fits, the blind port stands in, so callers always get a reference they can draw
 * on.
 */
#include "framework/ui/graphics/port.h"

#include "framework/platform/graphics/style.h"
#include "framework/ui/graphics/colors.h"
#include "framework/ui/graphics/fonts.h"

namespace {

struct Ports {
    // Not owned: the destructor of each port takes its pointer out.
    std::vector<Port*> all;
    Port* base = nullptr;
    Port* current = nullptr;
    // Raised before use, so the first port gets 1 and PortId::None stays free.
    std::uint32_t last_id = 0;
};

/// Never destroyed, so that a port may end at any time during exit.
Ports& ports() {
    static auto& instance = *new Ports;
    return instance;
}

Port& blind_port() {
    static auto& port = *new Port(*new Surface);
    return port;
}

Port* port_with_id(PortId id) {
    const auto found = std::ranges::find(ports().all, id, &Port::id);
    return found != ports().all.end() ? *found : nullptr;
}

Port& port_of(WindowId window) {
    Port* const port = find_port(window);
    return port ? *port : blind_port();
}

void switch_to(Port& port, PortSaveRecord& save) {
    save = {.previous = GXGetPort()};
    // The state stays empty, which tells GXRestorePort to do nothing; changes made to the port
    // meanwhile remain.
    if (&port == &current_port())
        return;
    save.switched_to = port.id();
    // The state saved is that of the port being entered, not of the one being left.
    save.state = port.state;
    ports().current = &port;
}

Point screen_position() {
    const Port& port = current_port();
    return port.screen_position ? port.screen_position() : Point{};
}

} // namespace

Port::Port(WindowId window, Surface& surface)
    : background(surface.is_page() ? white_color : system_color(SystemColor::Window)), id_(PortId{++ports().last_id}),
      window_(window), surface_(surface) {
    state.text_color = surface.is_page() ? black_color : system_color(SystemColor::Text);
    state.font = default_font(surface);
    ports().all.push_back(this);
}

Port::~Port() {
    Ports& known = ports();
    std::erase(known.all, this);
    // The base is cleared first, so that a port which is both base and current does not leave a
    // dangling pointer as current.
    if (known.base == this)
        known.base = nullptr;
    if (known.current == this)
        known.current = known.base;
}

Color Port::shown_background(Color color) const {
    const bool window_grey = color == GXGetColor(ColorNumber::LightGrey) || color == GXGetColor(ColorNumber::WarmGrey);
    return window_grey && !surface_.is_page() ? system_color(SystemColor::Window) : color;
}

Ink Port::ink(const Brush& brush) const {
    if (!brush.pattern)
        return {brush.color, state.mode};
    // The brush's own colour is ignored here; both colours of a pattern come from the port.
    return {state.text_color, state.mode, brush.pattern, shown_background(back_color()), state.brush_origin};
}

Port& current_port() { return ports().current ? *ports().current : blind_port(); }

Port* find_port(WindowId window) {
    const auto found = std::ranges::find(ports().all, window, &Port::window);
    return window != WindowId::None && found != ports().all.end() ? *found : nullptr;
}

void GXSetPort(WindowId window) {
    Port& port = port_of(window);
    // Must come before the switch, while GXGetOrigin still reads the old port.
    port.state.origin = GXGetOrigin();
    ports().base = ports().current = &port;
}

void GXSetPort(WindowId window, PortSaveRecord& save) { switch_to(port_of(window), save); }

void GXRestorePort(const PortSaveRecord& save) {
    if (!save.state)
        return;
    // Looked up by id, because the port may have been destroyed since the save.
    if (Port* const port = port_with_id(save.switched_to))
        port->state = *save.state;
    GXSetPortFrom(save.previous);
}

void GXSavePort(PortSaveRecord& save) { save = {GXGetPort(), GXGetPort(), current_port().state}; }

PortId GXGetPort() { return current_port().id(); }

void GXSetPortFrom(PortId id) {
    Port* const port = port_with_id(id);
    // Falls back on the base port if the named one is gone.
    ports().current = port ? port : ports().base;
}

void GXSetPortDC(WindowId window, Port* port) { ports().current = port ? port : &port_of(window); }

PortScope::PortScope(WindowId window) : PortScope(window == WindowId::None ? current_port() : port_of(window)) {}

PortScope::PortScope(Port& port) { switch_to(port, save_); }

Point GXGetOrigin() { return current_port().state.origin; }

Rect GXGetScreenRect() { return current_port().surface().bounds(); }

Rect GXRectToScreen(const Rect& rect) { return rect.moved(screen_position()); }

Rect GXRectToClient(const Rect& rect) { return rect.moved(-screen_position()); }
