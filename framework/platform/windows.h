// The frame, and the windows on its desk. Each shows a surface that the framework draws into.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"

#include <memory>
#include <string>

class Surface;

namespace platform {

/// The layers of the desk, from the bottom up.
enum class WindowKind { Document, Floating, PopUp };

struct WindowStyle {
    WindowKind kind = WindowKind::Document;
    bool title_bar = true;
    bool close_box = false;
    bool size_boxes = false;
    bool resizable = false;
    bool modal = false; ///< while it is active the mouse cannot move or size the others
};

/// Hidden at first. Needs an Application.
void create_frame(std::string_view title);
/// Takes every window with it.
void destroy_frame();
/// The client area of the frame: where the windows lie.
Rect desk_rect();
int menu_bar_height();

/// Hidden at first. `client` is on the desk, and is moved and shrunk as far as needed to lie inside it.
WindowId create_window(const WindowStyle& style, const Rect& client);
void destroy_window(WindowId window);

// All of these take the frame too, and do nothing for a window that has closed.

/// None when there is no such window.
std::shared_ptr<Surface> window_surface(WindowId window);
/// From (0, 0).
Rect client_rect(WindowId window);
Rect client_rect_on_desk(WindowId window);
Point client_to_screen(WindowId window, Point point);
Point screen_to_client(WindowId window, Point point);
void place_window(WindowId window, const Rect& client_on_desk);
void set_window_title(WindowId window, std::string_view title);
std::string window_title(WindowId window);
void show_window(WindowId window, bool visible);
void maximize_window(WindowId window);
void set_smallest_client(WindowId window, Size size);
/// To the top of its layer, and out of its minimised state.
void raise_window(WindowId window);
void place_behind(WindowId window, WindowId other);
/// The window that looks active; None for none.
void mark_active_window(WindowId window);

/// Shows at once what was drawn into the surfaces, which otherwise waits for the toolkit's next turn.
void present_surfaces();

} // namespace platform
