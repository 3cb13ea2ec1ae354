// The queue between the toolkit and the program. Toolkit handlers only post here, so none of them runs application
// code, and nothing unwinds through the toolkit.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/input.h"
#include "framework/platform/window_id.h"

#include <functional>
#include <optional>

namespace platform {

enum class EventKind {
    Character,  ///< value: Windows-1252, or one of the key_ characters
    EditingKey, ///< value: an EditKey
    NextWindow, ///< value: 1 forwards, -1 backwards
    MouseDown,  ///< value: 1, or 2 for the second press of a double click
    MouseMove,  ///< only while the button is down
    MouseUp,
    Wheel,        ///< value: whole notches, positive towards the user
    BorderPress,  ///< on a window's title bar or border, or (no window) on the bare desk
    CloseRequest, ///< the close box of a window or of the frame; no window stands for the active one
    Resized,
    MenuOpening,
    MenuCommand, ///< value: the command number
    Refused,     ///< a key that gives no character of ours
    Tick
};

struct Event {
    EventKind kind = EventKind::Tick;
    WindowId window = WindowId::None;
    int value = 0;
    Point where; ///< in the window's client coordinates
    ModifierKeys modifiers = ModifierKeys::None;
};

using EventFilter = std::function<bool(const Event&)>;

/// A tick or a resize that is already waiting is not posted again, and a move replaces the move just before it.
void post_event(const Event& event);
/// The first event that the filter accepts; the others stay queued.
std::optional<Event> take_event(const EventFilter& accepts);
bool has_event(const EventFilter& accepts);
std::size_t queued_event_count();
void drop_events(const EventFilter& accepts);

struct InputState {
    Point pointer; ///< on the screen
    bool button_down = false;
    ModifierKeys modifiers = ModifierKeys::None;
    bool in_background = false;
};

/// As of the last thing that the toolkit saw, which may still be in the queue.
const InputState& input_state();
/// The longest time between the two presses of a double click, as the desktop is set.
int double_click_milliseconds();

} // namespace platform
