// The event pump, for code that keeps control for a while: long operations, modal windows, mouse tracking.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/input.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/flags.h"
#include "framework/ui/windows/window_events.h"

#include <functional>
#include <optional>

enum class EventKinds {
    All = 0,
    Mouse = 1,
    Keyboard = 2,
    Paint = 4,
    Activation = 8,
    Nested = 0x4000000 ///< leaves out the idle step and the pre-dispatch procedure
};
FLAG_ENUM(EventKinds);

/// Handles what is pending of those kinds, and leaves the rest queued. Cheap enough to call for every record.
void SHFlushEvents(EventKinds kinds = EventKinds::All);
void SHFlushWindowEvents(WindowId window, EventKinds kinds = EventKinds::All);

/// Forgets the presses and keys that wait: what was typed ahead was not meant for a question that the user has not
/// seen yet.
void SHDropTypedAhead();

/// Handles one event, waiting for it if need be. False, at once, when the program has agreed to quit.
bool SHDispatchEvent(bool nested = false);
/// The loop of a modal window. False when it ended because the program has agreed to quit.
bool SHDispatchUntil(const std::function<bool()>& done);

/// The window is disposed of when the event being handled has returned.
void SHDeferWindowDisposal(WindowId window);

/// The event being handled, or the last one.
ShellEvent& current_event();
/// The keys that were held at the event being handled.
ModifierKeys WMGetModifiers();
/// In the logical coordinates of the current port.
Point GXGetMouse();
/// Whether the left button is down now. To follow it, use WMTrackMouse.
bool WMStillDown();
/// After a press: `while (WMTrackMouse()) follow(GXGetMouse());`. Waits for the mouse to move, or for a tick, and is
/// false once the button is up; the pointer may have moved then too. No other input is handled meanwhile.
bool WMTrackMouse();
/// Whether input of those kinds waits; of the mouse, only presses count.
bool WMEventAvail(EventKinds kinds);
bool WMIsAppInBackground();

void SHBeep();

/// While `holds` answers true, as it does while an operation must not be joined by other work, input reaches only the
/// windows that `lets_through` names: presses, keys, wheels and close boxes meant for any other are dropped with a
/// beep. Painting, ticks and timer tasks go on; the idle step, the idle tasks and the windows' idle events wait.
struct InputFilter {
    std::function<bool()> holds;
    std::function<bool(WindowId window)> lets_through;
};
/// An empty filter lets everything through.
void SHSetInputFilter(InputFilter filter);

/// Waits while a menu or a dialog of the toolkit is open. Timer tasks and updates go on; input and the idle step do
/// not.
enum class SystemWait { Menu, Dialog };
void wait_for_system(SystemWait what, const std::function<bool()>& done);
