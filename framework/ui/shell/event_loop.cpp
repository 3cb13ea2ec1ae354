#include "framework/ui/shell/event_loop.h"

#include "framework/platform/application.h"
#include "framework/platform/events.h"
#include "framework/platform/menus.h"
#include "framework/platform/windows.h"
#include "framework/runtime/tasks/timer_tasks.h"
#include "framework/runtime/text_tools.h"
#include "framework/ui/shell/idle_tasks.h"
#include "framework/ui/shell/shell_link.h"
#include "framework/ui/windows/window_list.h"

#include <algorithm>
#include <utility>

using platform::Event;
using platform::EventKind;
using window_list::deliver;

namespace {

struct LoopState {
    ShellEvent event;
    ModifierKeys keys = ModifierKeys::None;
    Point pointer; ///< on the screen
    /// The window whose press was delivered: it gets the moves and the release.
    WindowId pressed = WindowId::None;
    int depth = 0; ///< of events handled inside events
    /// Each with the depth of the event that has put it off.
    std::vector<std::pair<WindowId, int>> to_dispose;
};

LoopState loop;
InputFilter input_filter;

bool filter_holds() { return input_filter.holds && input_filter.holds(); }

struct InsideEvent {
    InsideEvent() { ++loop.depth; }
    ~InsideEvent() { --loop.depth; }
};

/// What an outer event has put off waits until that one has returned.
void dispose_deferred_windows() {
    while (!loop.to_dispose.empty() && (loop.depth == 0 || loop.to_dispose.back().second > loop.depth)) {
        const WindowId window = loop.to_dispose.back().first;
        loop.to_dispose.pop_back();
        WMDisposeWindow(window);
    }
}

/// All stands for the events that no flush by kind takes.
EventKinds kinds_of(EventKind kind) {
    switch (kind) {
        case EventKind::Character:
        case EventKind::EditingKey:
        case EventKind::NextWindow:
        case EventKind::Refused: return EventKinds::Keyboard;
        case EventKind::MouseDown:
        case EventKind::MouseMove:
        case EventKind::MouseUp:
        case EventKind::Wheel:
        case EventKind::BorderPress: return EventKinds::Mouse;
        case EventKind::Resized: return EventKinds::Paint | EventKinds::Activation;
        default: return EventKinds::All;
    }
}

bool is_input(const Event& event) { return has(kinds_of(event.kind), EventKinds::Mouse | EventKinds::Keyboard); }
bool is_background(const Event& event) { return event.kind == EventKind::Tick || event.kind == EventKind::Resized; }
bool any_event(const Event&) { return true; }

void call_hook(ShellHook hook) {
    if (hook)
        hook();
}

void run_timer_tasks() {
    if (timers_started())
        SHRunTimerTasks(TaskEvents::Loop | TaskEvents::Work);
}

Modifiers modifier_word(ModifierKeys keys) {
    Modifiers word = Modifiers::None;
    set_bits(word, Modifiers::Shift, has(keys, ModifierKeys::Shift));
    set_bits(word, Modifiers::Control, has(keys, ModifierKeys::Control));
    if (has(keys, ModifierKeys::Alt))
        word |= has(keys, ModifierKeys::RightAlt) ? Modifiers::Command : Modifiers::Alt;
    return word;
}

/// Makes it the event being handled. Its point is given in the coordinates of `window`.
void make_current(const Event& event, WindowId window) {
    const bool has_point = event.kind != EventKind::BorderPress && kinds_of(event.kind) == EventKinds::Mouse;
    loop.keys = event.modifiers;
    loop.pointer = has_point ? platform::client_to_screen(event.window, event.where) : platform::input_state().pointer;
    const Point where = platform::screen_to_client(window, loop.pointer);
    loop.event = {.when = static_cast<std::uint32_t>(monotonic_milliseconds()),
                  .where = where,
                  .modifiers = modifier_word(event.modifiers),
                  .local_where = where,
                  .double_click = event.kind == EventKind::MouseDown && event.value == 2};
}

/// The procedure gets a copy, which the events of a loop that it runs cannot change.
void deliver_pointer_event(WindowId window, WindowEvent kind, Arg first) {
    ShellEvent event = loop.event;
    deliver(window, kind, first, &event);
}

void run_idle_step(const Event& tick) {
    // Nothing may join the operation that holds the input; the step comes at the next tick after it.
    if (filter_holds())
        return;
    // A long operation that flushes events still sees the keys of the event that started it.
    const ShellEvent outer_event = loop.event;
    const ModifierKeys outer_keys = loop.keys;
    make_current(tick, WMGetActiveWindow());
    shell_link::send_selector(MainSelector::Idle);
    if (!quit_agreed()) {
        run_idle_tasks();
        make_current(tick, WMGetActiveWindow());
        deliver_pointer_event(WMGetActiveWindow(), WindowEvent::Null, 0);
    }
    loop.event = outer_event;
    loop.keys = outer_keys;
}

void run_command(int number) {
    ShellGlobals& shell = shell_globals();
    if (!shell.menu_bar || !is_command_available(*shell.menu_bar, number))
        return;
    shell.menu_command = number;
    window_list::dismiss_pop_ups();
    shell_link::send_selector(MainSelector::MenuCommand);
}

bool is_key_of(const Accelerator& accelerator, char character) {
    return TXToUpper(accelerator.key) == TXToUpper(character);
}

bool is_shortcut(char character, ModifierKeys keys) {
    if (!has(keys, ModifierKeys::Control) || has(keys, ModifierKeys::Shift | ModifierKeys::Alt))
        return false;
    return std::ranges::any_of(shell_globals().active_accelerators, [character](const Accelerator& accelerator) {
        return is_key_of(accelerator, character);
    });
}

/// That of a disabled item does nothing.
void run_shortcut(char character) {
    // A modal window is answered before any command runs, as the menu bar stays shut under it.
    if (WMIsModalWindow(WMGetActiveWindow()))
        return;
    // The items are set up as for a menu that opens, and the set-up may rebuild the bar.
    shell_link::send_selector(MainSelector::MenuSetUp);
    const ShellGlobals& shell = shell_globals();
    for (const Accelerator& accelerator : shell.active_accelerators) {
        if (is_key_of(accelerator, character) && shell.menu_bar &&
            is_command_available(*shell.menu_bar, accelerator.command_number)) {
            run_command(accelerator.command_number);
            break;
        }
    }
}

WindowId key_window() {
    if (const WindowId active = WMGetActiveWindow(); active != WindowId::None)
        return active;
    const std::vector<WindowId> windows = WMGetWindows();
    const auto topmost = std::ranges::find_if(windows, WMIsWindowVisible);
    return topmost != windows.end() ? *topmost : WindowId::None;
}

void handle_character(const Event& event) {
    const char character = static_cast<char>(event.value);
    if (has(loop.event.modifiers, Modifiers::Control))
        loop.event.modifiers = Modifiers::Command;
    const std::int32_t key = key_value(character, loop.event.modifiers);
    // The focused field has the first refusal of a shortcut that it has a use for, as a code field has of its lookup.
    if (is_shortcut(character, event.modifiers)) {
        if (deliver(key_window(), WindowEvent::ShortcutKey, 0, key) != 1)
            run_shortcut(character);
        return;
    }
    deliver(key_window(), WindowEvent::Key, 0, key);
}

bool is_blocked_by_modal(WindowId window) {
    const WindowId active = WMGetActiveWindow();
    return window != active && WMIsModalWindow(active) && !has(WMGetWindowFlags(window), WindowFlags::PopUp);
}

/// A press on any part of a window brings it forward. False when the press is refused.
bool select_by_press(WindowId window) {
    window_list::dismiss_pop_ups(window);
    if (is_blocked_by_modal(window)) {
        SHBeep();
        return false;
    }
    const window_list::WindowPtr record = window_list::find(window);
    if (!record)
        return false;
    if (window != WMGetActiveWindow())
        WMSelectWindow(window);
    return !record->is_document() || window == WMGetActiveWindow();
}

void handle_press(const Event& event) {
    loop.pressed = WindowId::None;
    if (!select_by_press(event.window))
        return;
    loop.pressed = event.window;
    if (!window_list::track_scroll_bar(event.window, event.where))
        deliver_pointer_event(event.window, WindowEvent::MouseDown, loop.event.modifiers);
}

void handle_move_or_release(const Event& event) {
    if (event.window != loop.pressed)
        return;
    const bool released = event.kind == EventKind::MouseUp;
    if (released)
        loop.pressed = WindowId::None;
    deliver_pointer_event(event.window, released ? WindowEvent::MouseUp : WindowEvent::MouseMove, loop.event.modifiers);
}

void handle_wheel(const Event& event) {
    const bool over_pop_up = has(WMGetWindowFlags(event.window), WindowFlags::PopUp);
    const WindowId window = over_pop_up ? event.window : key_window();
    make_current(event, window);
    deliver(window, WindowEvent::Wheel, 0, event.value);
}

void handle_close_request(WindowId window) {
    if (window == WindowId::Frame) {
        const auto& menu_bar = shell_globals().menu_bar;
        return menu_bar && !menu_bar->close_box_enabled ? SHBeep() : SHRequestQuit(0);
    }
    if (window == WindowId::None) {
        // The key does only what the close box would.
        const window_list::WindowPtr active = window_list::find(WMGetActiveWindow());
        if (!active || !active->has_close_box)
            return;
        window = active->id;
    }
    if (is_blocked_by_modal(window))
        return SHBeep();
    WMCloseWindow(window);
}

void handle(const Event& event, bool nested) {
    if (!is_background(event))
        make_current(event, event.window != WindowId::None ? event.window : key_window());
    switch (event.kind) {
        case EventKind::Character: return handle_character(event);
        case EventKind::EditingKey:
            deliver(key_window(), WindowEvent::EditKey, 0, key_value(EditKey(event.value), loop.event.modifiers));
            return;
        case EventKind::NextWindow: return window_list::activate_next(event.value);
        case EventKind::MouseDown: return handle_press(event);
        case EventKind::MouseMove:
        case EventKind::MouseUp: return handle_move_or_release(event);
        case EventKind::Wheel: return handle_wheel(event);
        case EventKind::BorderPress: select_by_press(event.window); return;
        case EventKind::CloseRequest: return handle_close_request(event.window);
        case EventKind::Resized: return window_list::notice_size(event.window);
        case EventKind::MenuOpening: return shell_link::send_selector(MainSelector::MenuSetUp);
        case EventKind::MenuCommand: return run_command(event.value);
        case EventKind::Refused: return SHBeep();
        case EventKind::Tick:
            if (platform::menu_is_open())
                call_hook(shell_link::hooks().menu_idle);
            else if (!nested)
                run_idle_step(event);
            return;
    }
}

/// The window that an event of input is for; None for an event that is no input.
std::optional<WindowId> input_target(const Event& event) {
    switch (event.kind) {
        case EventKind::Character:
        case EventKind::EditingKey:
        case EventKind::NextWindow: return key_window();
        case EventKind::MouseDown:
        case EventKind::MouseMove:
        case EventKind::MouseUp:
        case EventKind::BorderPress: return event.window;
        case EventKind::Wheel:
            return has(WMGetWindowFlags(event.window), WindowFlags::PopUp) ? event.window : key_window();
        case EventKind::CloseRequest: return event.window != WindowId::None ? event.window : key_window();
        default: return std::nullopt;
    }
}

/// True when the filter drops the event.
bool is_held_back(const Event& event) {
    if (!filter_holds())
        return false;
    const std::optional<WindowId> target = input_target(event);
    if (!target || (input_filter.lets_through && input_filter.lets_through(*target)))
        return false;
    // A press that came before the hold gets its release.
    const bool follows_press = event.kind == EventKind::MouseMove || event.kind == EventKind::MouseUp;
    if (follows_press && event.window == loop.pressed)
        return false;
    if (event.kind == EventKind::MouseDown || event.kind == EventKind::Character ||
        event.kind == EventKind::CloseRequest)
        SHBeep();
    return true;
}

void dispatch(const Event& event, bool nested) {
    run_timer_tasks();
    if (is_held_back(event))
        return;
    if (!nested)
        call_hook(shell_link::hooks().pre_dispatch);

    {
        const InsideEvent inside;
        handle(event, nested);
    }
    dispose_deferred_windows();
}

bool dispatch_next(const platform::EventFilter& accepts, bool nested) {
    const std::optional<Event> event = quit_agreed() ? std::nullopt : platform::take_event(accepts);
    if (event)
        dispatch(*event, nested);
    return event.has_value();
}

bool update_windows(WindowId only = WindowId::None) { return !quit_agreed() && window_list::update_windows(only); }

/// For the loops that take no input: a tick runs only the timer tasks.
void handle_background(const Event& event) {
    run_timer_tasks();
    if (event.kind == EventKind::Resized && !quit_agreed())
        window_list::notice_size(event.window);
}

} // namespace

void shell_link::reset_event_loop() {
    loop = {};
    input_filter = {};
}

void SHSetInputFilter(InputFilter filter) { input_filter = std::move(filter); }

void SHFlushEvents(EventKinds kinds) { SHFlushWindowEvents(WindowId::None, kinds); }

void SHFlushWindowEvents(WindowId window, EventKinds kinds) {
    const bool nested = has(kinds, EventKinds::Nested);
    kinds &= ~EventKinds::Nested;
    const auto accepts = [window, kinds](const Event& event) {
        const WindowId target = kinds_of(event.kind) == EventKinds::Keyboard ? key_window() : event.window;
        return (window == WindowId::None || window == target) &&
               (kinds == EventKinds::All || has(kinds, kinds_of(event.kind)));
    };

    platform::host().poll();
    while (platform::queued_event_count() != 0 && dispatch_next(accepts, nested)) {
    }
    if ((kinds == EventKinds::All || has(kinds, EventKinds::Paint)) && update_windows(window))
        platform::present_surfaces();
}

bool SHDispatchEvent(bool nested) {
    if (quit_agreed())
        return false;
    // Updates come first, so that keys typed ahead find a new window as keys typed slowly do.
    const bool painted = update_windows();
    if (dispatch_next(any_event, nested))
        return true;
    if (!painted) {
        platform::host().wait();
        if (!window_list::any_needs_update())
            dispatch_next(any_event, nested);
    } else if (window_list::any_needs_update()) {
        // A window that never stops asking for updates must not lock the user out.
        platform::host().poll();
    }
    return true;
}

bool SHDispatchUntil(const std::function<bool()>& done) {
    while (!done())
        if (!SHDispatchEvent())
            return false;
    return true;
}

void SHDropTypedAhead() {
    platform::host().poll();
    platform::drop_events(is_input);
    loop.pressed = WindowId::None;
}

void wait_for_system(SystemWait what, const std::function<bool()>& done) {
    SHDropTypedAhead();
    while (!done()) {
        update_windows();
        if (const std::optional<Event> event = platform::take_event(is_background)) {
            handle_background(*event);
            call_hook(what == SystemWait::Menu ? shell_link::hooks().menu_idle : shell_link::hooks().dialog_idle);
        } else {
            platform::host().wait();
        }
    }
}

bool WMTrackMouse() {
    const auto accepts = [](const Event& event) {
        return event.kind == EventKind::MouseMove || event.kind == EventKind::MouseUp || is_background(event);
    };
    while (!quit_agreed() && WMWindowExists(loop.pressed)) {
        update_windows();
        if (const std::optional<Event> event = platform::take_event(accepts)) {
            if (is_background(*event))
                handle_background(*event);
            else
                make_current(*event, loop.pressed);
            if (event->kind == EventKind::MouseUp)
                break;
            // Without a move or a release in the queue, the button's present state is the one that counts.
            if (event->kind == EventKind::MouseMove || platform::input_state().button_down)
                return true;
        } else if (platform::input_state().button_down) {
            platform::host().wait();
        } else {
            break;
        }
    }
    loop.pressed = WindowId::None;
    return false;
}

void SHDeferWindowDisposal(WindowId window) { loop.to_dispose.emplace_back(window, loop.depth); }

ShellEvent& current_event() { return loop.event; }
ModifierKeys WMGetModifiers() { return loop.keys; }
Point GXGetMouse() { return platform::screen_to_client(current_port().window(), loop.pointer) + GXGetOrigin(); }

bool WMStillDown() {
    platform::host().poll();
    loop.pointer = platform::input_state().pointer;
    return platform::input_state().button_down;
}

bool WMEventAvail(EventKinds kinds) {
    platform::host().poll();
    if (has(kinds, EventKinds::Paint) && window_list::any_needs_update())
        return true;
    return platform::has_event([kinds](const Event& event) {
        const bool is_press = event.kind == EventKind::MouseDown;
        return has(kinds, kinds_of(event.kind)) && (is_press || kinds_of(event.kind) != EventKinds::Mouse);
    });
}

bool WMIsAppInBackground() { return platform::input_state().in_background; }
void SHBeep() { platform::host().beep(); }
