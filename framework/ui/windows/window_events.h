// What a window's procedure hears, and with which arguments.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/input.h"
#include "framework/runtime/flags.h"

#include <cstdint>

/// Each comment gives the two arguments. Values from 1024 up are the application's own.
enum class WindowEvent {
    Update = 0,    ///< (const Rect to repaint, -); the port is clipped to it and has been erased
    MouseDown = 1, ///< (Modifiers, ShellEvent*)
    Key = 2,       ///< (0, key value)
    Activate = 4,  ///< (1 when the window is new, 1 active or 0 inactive)
    Close = 5,     ///< (the value of WMCloseAfterCommand or 0, 0); an answer other than 0 refuses
    Null = 6,      ///< (0, ShellEvent*), from the idle step
    Resize = 10,   ///< (0, const Rect: the new client area)
    Timer = 15,    ///< (task value, IdleTask*)
    Wheel = 17,    ///< (0, lines; positive towards the user)
    Undo = 100,
    Cut = 101,
    Copy = 102,
    Paste = 103,
    Clear = 104,
    Duplicate = 105,
    Opened = 200,
    Command = 201,   ///< (control number, ControlEvent*)
    MouseMove = 202, ///< (Modifiers, ShellEvent*), to the window that was pressed, wherever the pointer is
    MouseUp = 203,   ///< as MouseMove
    EditKey = 204,   ///< (0, key value with an EditKey in place of the character)
    Dismiss = 205,   ///< to a pop-up window: a click elsewhere, or its owner lost the activation. It is to close
    /// (0, key value): a command key that is also a menu shortcut, offered to the key window before the menu. An
    /// answer of 1 means that the window's focused item took it; otherwise the shortcut runs.
    ShortcutKey = 206,
    FirstPrivate = 1024
};

/// The modifier word of an event. A character typed with Control has Command alone.
enum class Modifiers : std::uint16_t { None = 0, Shift = 1, Command = 2, Alt = 4, Control = 8 };
FLAG_ENUM(Modifiers);

/// A key value: the modifier word in the high half, the character in the low byte.
constexpr std::int32_t key_value(char character, Modifiers modifiers = Modifiers::None) {
    return to_underlying(modifiers) << 16 | static_cast<std::uint8_t>(character);
}
constexpr std::int32_t key_value(EditKey key, Modifiers modifiers = Modifiers::None) {
    return key_value(static_cast<char>(key), modifiers);
}
constexpr char key_character(std::int32_t key) { return static_cast<char>(key & 0xFF); }
constexpr EditKey key_edit_key(std::int32_t key) { return static_cast<EditKey>(key & 0xFF); }
constexpr Modifiers key_modifiers(std::int32_t key) { return static_cast<Modifiers>(key >> 16); }

/// Turns a control character typed with Control into its letter with Command.
constexpr std::int32_t WMCommandKeyFromControl(std::int32_t key, bool convert = true) {
    const Modifiers modifiers = key_modifiers(key);
    if (!convert || !has(modifiers, Modifiers::Control))
        return key;
    const char character = key_character(key);
    return key_value(character == key_return ? character : static_cast<char>(character + '@'),
                     (modifiers & ~Modifiers::Control) | Modifiers::Command);
}

struct ShellEvent {
    std::uint32_t when = 0; ///< milliseconds
    Point where;            ///< in the client coordinates of the window that gets the event
    Modifiers modifiers = Modifiers::None;
    Point local_where; ///< a copy of `where`, for a container to translate
    bool double_click = false;
};

class ScrollBar;

enum class ControlAction { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, Thumb = 4, EndScroll = 8, Chosen = 16 };

/// What the user did to a control. A scroll bar does not move by itself: whoever hears this sets its position.
struct ControlEvent {
    int control = 0;
    ControlAction action = ControlAction::Chosen;
    std::int32_t position = 0; ///< of the thumb, or the number of what was chosen
    ScrollBar* scroll_bar = nullptr;
    bool handled = false;
};
