// The record of each window. Only for the sources of the windows and of the event loop.
#pragma once

#include "framework/ui/graphics/port.h"
#include "framework/ui/windows/windows.h"

#include <memory>

namespace window_list {

struct Window {
    WindowId id = WindowId::None;
    WindowData data;
    std::shared_ptr<const WindowProc> procedure;
    ActivationProc activation;
    WindowId owner = WindowId::None; ///< of a pop-up window

    std::shared_ptr<Surface> surface;
    std::optional<Port> port;
    Size known_size; ///< as the procedure last heard it
    Region invalid;
    std::optional<Region> being_painted;
    std::vector<ScrollBar*> scroll_bars;

    bool has_close_box = false;
    bool visible = false;
    bool painted = false;
    bool ever_shown = false;

    bool is(WindowFlags flags) const { return has(data.flags, flags); }
    bool is_document() const { return !is(WindowFlags::Floating | WindowFlags::PopUp); }
};

/// Holding one keeps the record, and the procedure with it, after the window has closed.
using WindowPtr = std::shared_ptr<Window>;

WindowPtr find(WindowId id);
/// In the order in which they were last raised, the latest first.
const std::vector<WindowPtr>& all();

/// Brings a document window to the front and makes it the active one, without asking its activation procedure.
void activate(WindowId id);
/// Ctrl+F6: `step` is 1 or -1.
void activate_next(int step);
/// Tells every pop-up window but `except` to close.
void dismiss_pop_ups(WindowId except = WindowId::None);
/// Sends Resize if the window's size is not what its procedure last heard.
void notice_size(WindowId id);
/// As WMCallWindow, in a port with no origin and no clip whatever the code under the event loop has set.
int deliver(WindowId id, WindowEvent event, Arg a = {}, Arg b = {});
/// Frees every window without telling anyone.
void discard_all();

/// Sends Update to those that wait for one, or only to `only`. True when there was one.
bool update_windows(WindowId only = WindowId::None);
bool any_needs_update();
/// True when the press was on a scroll bar, which has then followed the mouse until its release.
bool track_scroll_bar(WindowId id, Point where);

/// Makes a window's port current, in client coordinates and unclipped, and puts everything back.
class [[nodiscard]] PlainPort {
public:
    explicit PlainPort(WindowId id) : port_(id) {
        current_port().state.origin = {};
        current_port().state.clip.reset();
    }

private:
    PortScope port_;
    PortStateScope state_;
};

} // namespace window_list
