// The frame's menu bar, and menus that pop up.
#pragma once

#include "framework/platform/graphics/geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MenuEntry {
    std::string text; ///< '&' marks the mnemonic, a tab starts the shortcut's name; empty for a separator
    int command = 0;
    bool enabled = true;
    bool checked = false;
    bool is_menu = false;
    std::vector<MenuEntry> entries;
};

/// A choice is posted as a MenuCommand event. Menus that keep their shape are changed in place, even while open.
void set_menu_bar(const std::vector<MenuEntry>& menus);
/// A menu of the bar, or one that popped up.
bool menu_is_open();

/// On the screen from its construction until the user leaves it. The caller waits in the event pump.
class PopUpMenu {
public:
    /// The entry whose command is `current` starts highlighted.
    PopUpMenu(const std::vector<MenuEntry>& entries, Point on_screen, int minimum_width, int current);
    ~PopUpMenu();

    bool is_open() const;
    /// The command chosen, or 0.
    int choice() const;

private:
    struct Widget;
    std::unique_ptr<Widget> widget_;
};

} // namespace platform
