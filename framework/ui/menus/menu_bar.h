// The menu bar: menus and items known by their codes, their states, and their shortcuts.
#pragma once

#include "framework/runtime/error.h"
#include "framework/runtime/flags.h"
#include "framework/ui/menus/menu_resources.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

using MenuCommandProc = std::function<void(FourCharCode command)>;

struct MenuItem {
    FourCharCode code = menu_separator;
    int number = 0; ///< its command number, unique in the bar
    std::string text;
    char shortcut = 0;
    int sub_menu = 0;
    bool enabled = true;
    bool checked = false;
};

struct Menu {
    FourCharCode code = FourCharCode::None;
    int number = 0;
    std::string title;
    bool is_sub_menu = false;
    bool enabled = true;
    std::vector<MenuItem> items;
    MenuCommandProc procedure;
};

struct SavedMenus {
    std::vector<FourCharCode> enabled_menus;
    bool close_box_enabled = true;
};

/// Change it through the functions below, which keep the frame up to date once it is installed.
struct MenuBar {
    int base_number = 0;
    std::vector<Menu> menus; ///< the shown ones, then the sub-menus
    /// An item for which this answers false is left out, and with it the separators and menus that it leaves useless.
    std::function<bool(FourCharCode command)> is_offered;
    FourCharCode last_menu = FourCharCode::None; ///< that of the last command
    bool installed = false;
    bool close_box_enabled = true; ///< the frame's
    int last_command_number = 0;
    /// How many MenusDisabled live, and what was enabled before the first of them.
    int disabled_holds = 0;
    SavedMenus before_holds;
};

inline constexpr std::size_t max_menus = 32;

std::unique_ptr<MenuBar> MNNewMenuBar(int base_number);
/// Takes it off the frame and removes every menu.
void MNClearMenuBar(MenuBar& bar);
void MNDisposeMenuBar(std::unique_ptr<MenuBar>& bar);
/// Shows it in the frame.
void MNInstallMenuBar(MenuBar& bar);

enum class MenuPlace { SubMenu = -1, Last = 0, First = 1 };
/// A place, or the code of the menu to come before.
using MenuPosition = std::variant<MenuPlace, FourCharCode>;

/// From the MenuResource of that number: ER_NOT_FOUND without one, ER_PARAM when the bar is full.
ErrorCode MNInsertMenu(MenuBar& bar, MenuCommandProc procedure, int number, MenuPosition position = MenuPlace::Last);
/// An empty menu.
ErrorCode MNInsertMenu(MenuBar& bar, std::string_view title, MenuCommandProc procedure, FourCharCode code,
                       MenuPosition position = MenuPlace::Last);

// These are false when there is no such menu or item.
bool MNRemoveMenu(MenuBar& bar, FourCharCode menu);
bool MNAppendItems(MenuBar& bar, FourCharCode menu, const std::vector<MenuItemDef>& items);
bool MNSetItemSubMenu(MenuBar& bar, FourCharCode item, FourCharCode sub_menu);
/// The item keeps its shortcut unless the text names another.
bool MNSetItemText(MenuBar& bar, FourCharCode item, std::string_view text);

/// Appends the MenuItemList of that number, if there is one. No menu: the one that the list names.
void MNAppendItemList(MenuBar& bar, FourCharCode menu, int list_number);

/// Calls the procedure of the item's menu, which may rebuild the bar. Gives the item's code, or none.
FourCharCode MNDoMenuCommand(MenuBar& bar, int command_number);

/// In a list of codes, sets the state for the codes that follow. AllMenus applies the present state to every menu.
enum class MenuControl { Given = -3, AllMenus = -2, Off = 0, On = 1, Opposite = 2 };
using MenuListEntry = std::variant<FourCharCode, MenuControl>;

void MNEnableMenusList(MenuBar& bar, bool enabled, std::span<const MenuListEntry> list);
/// The code of a menu stands for all its items.
void MNEnableItemsList(MenuBar& bar, bool enabled, std::span<const MenuListEntry> list);

inline void MNEnableMenus(MenuBar& bar, bool enabled, std::initializer_list<MenuListEntry> list) {
    MNEnableMenusList(bar, enabled, list);
}
inline void MNEnableItems(MenuBar& bar, bool enabled, std::initializer_list<MenuListEntry> list) {
    MNEnableItemsList(bar, enabled, list);
}

/// Under FromValue each code is followed by an int that checks the item when it is not 0; under ReadInto, by an int
/// that is given -1 when the item is checked and 0 when not.
enum class MenuCheck { Uncheck = 0, Check = 1, Toggle = 2, FromValue = 3, ReadInto = 4 };
using MenuCheckEntry = std::variant<FourCharCode, MenuCheck, int*>;

void MNCheckItemsList(MenuBar& bar, MenuCheck action, std::span<const MenuCheckEntry> list);
inline void MNCheckItems(MenuBar& bar, MenuCheck action, std::initializer_list<MenuCheckEntry> list) {
    MNCheckItemsList(bar, action, list);
}
bool MNIsItemChecked(const MenuBar& bar, FourCharCode item);

/// What a code names: an item and its menu, or a menu alone. Valid until the bar gains or loses something.
struct MenuLocation {
    const Menu* menu = nullptr;
    const MenuItem* item = nullptr;
    int position = 0; ///< of the item, from 1
};

const Menu* MNFindMenu(const MenuBar& bar, FourCharCode menu);
MenuLocation MNFindItem(const MenuBar& bar, FourCharCode code);
int MNFreeMenuNumber(const MenuBar& bar);
/// Whether the user could reach and choose that item now.
bool is_command_available(const MenuBar& bar, int command_number);

/// Control with a key runs a command.
struct Accelerator {
    char key = 0;
    int command_number = 0;
};
using AcceleratorTable = std::vector<Accelerator>;

/// The given entries, then the shortcuts of the items, up to the capacity.
AcceleratorTable MNMakeAcceleratorTable(const MenuBar& bar, std::size_t capacity, const AcceleratorTable& first = {});

/// Disables every menu and the frame's close box.
void MNDisableAllMenus(MenuBar& bar);
SavedMenus MNSaveAndDisableMenus(MenuBar& bar);
void MNRestoreMenus(MenuBar& bar, const SavedMenus& saved);

/// The menus of the program are disabled while one lives. Several may live at once, as the windows that hold them
/// do, and go in any order: the menus come back as they were before the first, once the last has gone.
class MenusDisabled {
public:
    MenusDisabled();
    ~MenusDisabled();
    MenusDisabled(const MenusDisabled&) = delete;
    MenusDisabled& operator=(const MenusDisabled&) = delete;

private:
    /// The bar that it disabled; none when there was none.
    MenuBar* bar_ = nullptr;
};
