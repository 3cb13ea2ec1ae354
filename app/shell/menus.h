// The menu bar: which menus and lists the enabled modules give, and how a chosen command is carried out.
#pragma once

#include "app/shell/shell_state.h"
#include "framework/runtime/four_char_code.h"

#include <cstdint>

struct MenuBar;

/// The modules that the program's configuration enables; they decide which menus and lists are shown.
enum class Modules : std::uint32_t {
    None = 0,
    Accounting = 0x1,
    Inventory = 0x2,
    Sales = 0x4,
    SupplierOrders = 0x20,
    CustomerOrders = 0x40,
    PointOfSale = 0x80,
    Exchange = 0x400,
    Offers = 0x4000,
};

/// How an entry's masks are compared with the modules.
enum class MenuCondition : std::int16_t {
    Always = 0,
    AllOf = 1,           ///< every module of A
    AnyOf = 2,           ///< a module of A
    Exactly = 3,         ///< the modules are A
    AnyButNotOnly = 4,   ///< a module of A, and others too
    AnyWithout = 5,      ///< a module of A, and none of B
    AnyWith = 6,         ///< a module of A, and one of B
    AnyButNotExactly = 7 ///< a module of A, and the modules are not B
};

enum class MenuAction : std::int16_t { AppendList = 0, AttachSubMenu = 1 };

struct MenuEntry {
    std::uint32_t mask_a = 0;
    std::uint32_t mask_b = 0;
    MenuCondition condition = MenuCondition::Always;
    MenuAction action = MenuAction::AppendList;
    int number = 0;                         ///< of the item list, or of the sub-menu
    FourCharCode item = FourCharCode::None; ///< that opens the sub-menu
};

bool test_menu_condition(const MenuEntry& entry, std::uint32_t modules);

/// The choices that decide the menus besides the modules.
struct MenuOptions {
    std::uint32_t modules = 0;
    bool customer_edition = false;
    bool maintenance = false; ///< the help menu with the maintenance commands
    bool edi_orders = false;  ///< the feature flag that offers EDI orders
};

/// Empties the bar and fills it again.
void build_main_menus(MenuBar& bar, const MenuOptions& options);

/// The procedure of every menu.
void dispatch_menu_command(FourCharCode command);

/// Builds the bar again under the present options, and gives it the state of the database.
void refresh_menus();

/// Closed: only what works without a database; open: everything. Nothing happens when the state is that already.
void set_menu_state(MenuState state);

/// The texts and the enabling that follow the session: open or close, one or two fiscal years, user names.
void refresh_menu_texts();

/// This program is built with its internet services: the help pages, mail, downloads and order transmissions.
inline constexpr bool internet_build = true;

/// Whether the commands that need the internet are offered; always, in this build.
constexpr bool is_internet_enabled() { return internet_build; }
