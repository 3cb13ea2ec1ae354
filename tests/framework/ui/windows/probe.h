// A window that writes down what its procedure hears.
#pragma once

#include "tests/driver/driver.h"

#include <string>
#include <utility>
#include <vector>

using Log = std::vector<std::string>;

inline constexpr NewWindowFlags ordinary_window = NewWindowFlags::Visible | NewWindowFlags::SystemMenu;

// The window's procedure holds a pointer to this object, so a probe can't be copied. A
// default-made probe has no window until a test sets id, as the pop-up test does with procedure().
class Probe {
public:
    Probe(Driver& driver, std::string_view title, NewWindowFlags flags = ordinary_window,
          const Rect& client = {100, 100, 400, 300}) {
        // The id is assigned only once WMNewWindow returns, so a handler that needs it can't count
        // on it earlier. Settling then lets the first events, the update among them, reach the log
        // before the test goes on.
        id = WMNewWindow(client, title, flags, "PROB"_cc, procedure());
        driver.settle();
    }
    Probe() = default;
    Probe(const Probe&) = delete;
    // An empty procedure replaces the one that captured this, so a window that outlives the probe
    // can't call into a dead object. This also runs when the window has already been closed or id
    // is still None.
    ~Probe() { WMSetWindowInfo(id, WindowProc()); }

    WindowProc procedure() {
        return [this](WindowId, const WindowData&, WindowEvent event, Arg a, Arg b) {
            // Noting comes before on_event, so events that a handler dispatches from inside itself
            // are logged after the one that caused them. With no handler the answer is 0; a
            // non-zero answer to Close keeps the window open.
            note(event, a, b);
            return on_event ? on_event(event, a, b) : 0;
        };
    }

    // The log is left empty, so each call gives only what was heard since the last one.
    Log take_log() { return std::exchange(log_, {}); }

    WindowId id = WindowId::None;
    std::function<int(WindowEvent, Arg, Arg)> on_event;

private:
    void note(WindowEvent event, Arg a, Arg b) {
        switch (event) {
            // Null events stay out of the log but still reach on_event.
            case WindowEvent::Null: return;
            case WindowEvent::Opened: return log_.push_back("opened");
            case WindowEvent::Update: return log_.push_back("update");
            case WindowEvent::Close: return log_.push_back("close");
            case WindowEvent::Dismiss: return log_.push_back("dismiss");
            case WindowEvent::Activate: return log_.push_back(TXFormat("activate %d %d", a.integer(), b.integer()));
            case WindowEvent::Wheel: return log_.push_back(TXFormat("wheel %d", b.integer()));
            case WindowEvent::Timer: return log_.push_back(TXFormat("timer %R", a.code()));
            case WindowEvent::Key: return note_key("key", b.integer());
            case WindowEvent::EditKey: return note_key("edit key", b.integer());
            case WindowEvent::MouseDown: return note_mouse(b.get<ShellEvent>().double_click ? "double" : "down", b);
            case WindowEvent::MouseMove: return note_mouse("move", b);
            case WindowEvent::MouseUp: return note_mouse("up", b);
            case WindowEvent::Resize:
                return log_.push_back(TXFormat("resize %d %d", b.get<const Rect>().right, b.get<const Rect>().bottom));
            default: return log_.push_back(TXFormat("event %d", event));
        }
    }

    void note_key(std::string_view kind, int key) {
        // The low byte is the character or key code, and the modifiers are read from the whole
        // value: Ctrl+Shift+A is heard as "key 65 2".
        log_.push_back(TXFormat("%s %d %d", kind, key & 0xFF, key_modifiers(key)));
    }

    void note_mouse(std::string_view kind, Arg event) {
        const Point where = event.get<ShellEvent>().where;
        log_.push_back(TXFormat("%s %d %d", kind, where.x, where.y));
    }

    Log log_;
};
