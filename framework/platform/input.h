// The keys and buttons that go with input, as the platform reports them.
#pragma once

#include "framework/runtime/flags.h"

#include <cstdint>

/// Shift, Alt and Control stand for either key; the right one sets its own bit as well.
enum class ModifierKeys : std::uint8_t {
    None = 0,
    Shift = 0x01,
    Alt = 0x04,
    Control = 0x08,
    RightShift = 0x20,
    RightAlt = 0x40,
    RightControl = 0x80
};
FLAG_ENUM(ModifierKeys);

/// The characters of the keys that print nothing.
/// The Enter key of the keypad, which a form takes as Return unless it says otherwise.
inline constexpr char key_enter = 3;
inline constexpr char key_backspace = 8;
inline constexpr char key_tab = 9;
inline constexpr char key_return = 13;
inline constexpr char key_escape = 27;
inline constexpr char key_left = 28;
inline constexpr char key_right = 29;
inline constexpr char key_up = 30;
inline constexpr char key_down = 31;

/// The keys that have no character.
enum class EditKey : std::uint8_t { Home = 1, End, Delete, PageUp, PageDown };
