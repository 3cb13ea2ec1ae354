// Menus and lists of menu items as the resource compiler links them into the program.
#pragma once

#include "framework/runtime/four_char_code.h"

#include <string>
#include <vector>

inline constexpr FourCharCode menu_separator = "____"_cc;
/// An item that is left out of its menu.
inline constexpr FourCharCode menu_placeholder = "####"_cc;

struct MenuItemDef {
    FourCharCode code = menu_separator;
    std::string text; ///< '&' marks the mnemonic, and a final "/K" the shortcut Ctrl+K
    int sub_menu = 0; ///< the number of the menu that this item opens
};

struct MenuResource {
    static constexpr FourCharCode resource_type = "MENU"_cc;

    FourCharCode code = FourCharCode::None;
    std::string title;
    std::vector<MenuItemDef> items;
};

/// Items that are appended to a menu while the program runs.
struct MenuItemList {
    static constexpr FourCharCode resource_type = "ILIS"_cc;

    FourCharCode menu = FourCharCode::None;
    std::vector<MenuItemDef> items;
};
