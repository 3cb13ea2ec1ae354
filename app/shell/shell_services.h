// What the business helpers ask of the running program. It installs the answers at start; a test gives its own.
#pragma once

#include "framework/platform/graphics/geometry.h"
#include "framework/platform/window_id.h"
#include "framework/runtime/four_char_code.h"

#include <functional>
#include <optional>
#include <string>

struct MenuBar;

/// The defaults are those of a program with no dictionary, no preferences and no menus.
struct ShellServices {
    std::function<std::string(FourCharCode code)> load_string_by_code = [](FourCharCode) { return std::string(); };
    std::function<std::optional<Rect>(int window_number)> find_saved_window_rect = [](int) { return std::nullopt; };
    std::function<void(int window_number, WindowId window)> save_window_rect = [](int, WindowId) {};
    std::function<MenuBar*()> menu_bar = [] { return nullptr; };
    /// The preference that adapts the program to one customer's way of working.
    std::function<bool()> is_customer_edition = [] { return false; };
};

ShellServices& shell_services();
