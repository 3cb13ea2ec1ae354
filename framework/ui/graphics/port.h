// The current drawing port: every GX call draws on it, in its coordinates and with its pen, font and colours.
#pragma once

#include "framework/platform/graphics/surface.h"
#include "framework/platform/window_id.h"

struct Brush {
    Color color;
    /// Painted in place of the colour: set bits in the port's background colour, clear bits in its text colour.
    std::optional<Pattern> pattern;

    friend bool operator==(const Brush&, const Brush&) = default;
};

struct Pen {
    int width = 1;
    Brush brush;

    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class FontNumber : std::uint8_t;

/// A font of the font table.
struct PortFont {
    FontNumber number{};
    Font font;
};

/// All that a port switch puts back.
struct PortState {
    /// The logical point that lies at the surface's top-left corner.
    Point origin;
    Point brush_origin;
    /// In the surface's coordinates: it does not move with the origin.
    Clip clip;
    Point pen_position;
    Pen pen;
    Brush brush;
    RasterMode mode = RasterMode::Copy;
    Color text_color;
    /// None: the port's own background.
    std::optional<Color> back_color;
    PortFont font;
    int character_spacing = 0;
};

/// Names a port, and none once the port is gone.
enum class PortId : std::uint32_t { None = 0 };

/// A surface and the state of drawing on it. If the current port is destroyed, the base port takes its place.
class Port {
public:
    /// GXSetPort finds it by its window. A page or an image of no window is made current with PortScope.
    Port(WindowId window, Surface& surface);
    explicit Port(Surface& surface) : Port(WindowId::None, surface) {}
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    PortId id() const { return id_; }
    WindowId window() const { return window_; }
    Surface& surface() const { return surface_; }

    Color back_color() const { return state.back_color.value_or(background); }
    Color shown_background(Color color) const;
    Point to_surface(Point logical) const { return logical - state.origin; }
    Rect to_surface(const Rect& logical) const { return logical.moved(-state.origin); }
    Ink ink(const Brush& brush) const;

    PortState state;
    /// The window's own colour, which no port switch undoes.
    Color background;
    /// Where the surface's corner is on the screen.
    std::function<Point()> screen_position;

private:
    PortId id_;
    WindowId window_;
    Surface& surface_;
};

/// Before there is a base port, one that measures text and shows nothing.
Port& current_port();
Port* find_port(WindowId window);

struct PortSaveRecord {
    PortId previous = PortId::None;
    /// The port whose state is to be put back, if any.
    PortId switched_to = PortId::None;
    std::optional<PortState> state;
};

/// Makes the frame's port the base port; it takes over the origin of the current one.
void GXSetPort(WindowId window);
/// Nothing is saved when the window's port is already current. A closed window gets a port that shows nothing.
void GXSetPort(WindowId window, PortSaveRecord& save);
void GXRestorePort(const PortSaveRecord& save);
/// Records the current port and its state for GXRestorePort.
void GXSavePort(PortSaveRecord& save);

PortId GXGetPort();
void GXSetPortFrom(PortId port);
/// Makes a page's port current, or with none the window's own, and saves nothing.
void GXSetPortDC(WindowId window, Port* port);

/// Draws on another port while it lives. WindowId::None stays on the current one.
class [[nodiscard]] PortScope {
public:
    explicit PortScope(WindowId window);
    explicit PortScope(Port& port);
    ~PortScope() { GXRestorePort(save_); }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    PortSaveRecord save_;
};

/// Puts back all of the current port's state at its end: colours, pen, font, origin and clip.
class [[nodiscard]] PortStateScope {
public:
    PortStateScope() { GXSavePort(save_); }
    ~PortStateScope() { GXRestorePort(save_); }
    PortStateScope(const PortStateScope&) = delete;
    PortStateScope& operator=(const PortStateScope&) = delete;

private:
    PortSaveRecord save_;
};

Point GXGetOrigin();
/// The whole of the port's surface.
Rect GXGetScreenRect();
/// Between the coordinates of the port's surface and those of the screen.
Rect GXRectToScreen(const Rect& rect);
Rect GXRectToClient(const Rect& rect);
