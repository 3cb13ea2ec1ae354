// What the shell itself keeps for the whole run: the connection, the menus' state and the enabled modules.
#pragma once

#include "framework/ui/shell/cursors.h"

#include <cstdint>

enum class MenuState { Unknown = -1, Closed = 0, Open = 1 };

struct ShellState {
    bool connected = false;
    MenuState menu_state = MenuState::Unknown;
    /// The modules of the program's configuration, copied at start and at each login.
    std::uint32_t modules = 0x1FFF;
    /// The help menu with the maintenance commands: the information command chosen with Control held.
    bool maintenance = false;
    bool customer_edition = false;
    bool edi_orders = false;
    /// The company the logged-in user is bound to, from 1; 0 for any.
    int bound_company = 0;
    /// The program runs without anybody at the screen: it asks nothing.
    bool unattended = false;
    /// The product code that the program and its databases share.
    std::uint32_t product_code = 77;
    /// The database has said that the list of connected workstations changed; that window reads it and clears it.
    bool workstations_changed = false;
    /// The cursors over a border that moves across, such as a column's, and one that moves down; loaded at start.
    Cursor drag_across = Cursor::Arrow;
    Cursor drag_down = Cursor::Arrow;
    /// Amount pairs are shown and typed in their second currency: the active window sets it from its own choice, and
    /// a dialog that changes it gives back at its close what it found.
    bool second_currency_shown = false;
};

ShellState& shell_state();
