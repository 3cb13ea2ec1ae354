/*
 * Holds the menus as data and hands the frame a fresh picture of the whole bar after each change,
 * provided the bar is installed. Items are reached by code, but a choice comes back as a command
 * number that is counted up within the bar. The picture is built by shown_menu, which drops what
 * is not offered, and is_command_available searches that same picture. Sub-menus stand in the same
 * list after the shown menus, and items refer to them by menu number. Disabling for a time is
 * counted in the bar, so that overlapping holders restore it once.
 */
#include "framework/ui/menus/menu_bar.h"

#include "framework/platform/menus.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/shell/shell.h"

#include <algorithm>

using platform::MenuEntry;

namespace {

constexpr int menu_number_step = 100;
/// Ends a chain of sub-menus that leads back to itself.
constexpr int max_depth = 8;

// The cast only takes back the const that MNFindMenu adds; the bar itself is not const here.
Menu* find_menu(MenuBar& bar, FourCharCode code) { return const_cast<Menu*>(MNFindMenu(bar, code)); }

/// Calls `change` for every item with that code. False when there is none.
template <class Change>
bool change_items(MenuBar& bar, FourCharCode code, Change change) {
    bool found = false;
    for (Menu& menu : bar.menus) {
        for (MenuItem& item : menu.items) {
            // Separators all share one code, so a change by that code would hit every one of them.
            if (item.code == code && code != menu_separator) {
                change(item);
                found = true;
            }
        }
    }
    return found;
}

/// The code of a menu stands for all its items.
template <class Change>
void change_menu_or_items(MenuBar& bar, FourCharCode code, Change change) {
    // Both steps run, since a code may name a menu and an item. An item with the code of its own
    // menu gets the change twice, so the change must bear repeating.
    if (Menu* const menu = find_menu(bar, code))
        std::ranges::for_each(menu->items, change);
    change_items(bar, code, change);
}

void set_text(MenuItem& item, std::string_view text) {
    // "Save/S" has its slash second from the end, so the shortcut becomes S and the text "Save".
    // "And/Or" stays whole, and the old shortcut with it.
    if (text.size() >= 2 && text[text.size() - 2] == '/') {
        item.shortcut = text.back();
        text.remove_suffix(2);
    }
    item.text = text;
}

void append_items(MenuBar& bar, Menu& menu, const std::vector<MenuItemDef>& items) {
    for (const MenuItemDef& definition : items) {
        // Skipped before the count goes up, so a placeholder uses no command number.
        if (definition.code == menu_placeholder)
            continue;
        // Counting up first makes 1 the first number in a new bar. That leaves 0 for separators
        // and the negative numbers for menus.
        MenuItem item{.code = definition.code, .number = ++bar.last_command_number, .sub_menu = definition.sub_menu};
        set_text(item, definition.text);
        menu.items.push_back(std::move(item));
    }
}

bool is_offered(const MenuBar& bar, const MenuItem& item) { return !bar.is_offered || bar.is_offered(item.code); }
bool is_separator(const MenuEntry& entry) { return entry.command == 0; }

/// A menu as the user sees it. It goes by its number negated, which no command has.
MenuEntry shown_menu(const MenuBar& bar, const Menu& menu, int depth = 0) {
    MenuEntry shown{.text = menu.title, .command = -menu.number, .enabled = menu.enabled, .is_menu = true};
    std::vector<MenuEntry>& entries = shown.entries;
    for (const MenuItem& item : menu.items) {
        if (item.sub_menu != 0) {
            const auto sub_menu = std::ranges::find(bar.menus, item.sub_menu, &Menu::number);
            // An item whose sub-menu is not in the bar is left out. So is one at depth 8, which
            // ends the recursion when menus lead back to each other.
            if (sub_menu == bar.menus.end() || depth == max_depth)
                continue;
            MenuEntry entry = shown_menu(bar, *sub_menu, depth + 1);
            // The entry can be used only when both the sub-menu and the item that opens it are
            // enabled.
            entry.enabled &= item.enabled;
            // An empty sub-menu stays while there is no filter, but goes when there is one, as the
            // filter may have emptied it.
            if (!bar.is_offered || !entry.entries.empty())
                entries.push_back(std::move(entry));
        } else if (item.code == menu_separator) {
            // A separator needs a real entry before it. Of item, separator, item not offered,
            // separator, item, only the first separator is shown.
            if (!entries.empty() && !is_separator(entries.back()))
                entries.emplace_back();
        } else if (is_offered(bar, item)) {
            const std::string shortcut = item.shortcut ? std::string("\tCtrl+") + item.shortcut : "";
            entries.push_back({item.text + shortcut, item.number, item.enabled, item.checked});
        }
    }
    // The loop cannot know that nothing follows a separator, so one left at the end is taken off
    // here.
    if (!entries.empty() && is_separator(entries.back()))
        entries.pop_back();
    return shown;
}

std::vector<MenuEntry> shown_menus(const MenuBar& bar) {
    std::vector<MenuEntry> menus;
    for (const Menu& menu : bar.menus)
        if (!menu.is_sub_menu)
            menus.push_back(shown_menu(bar, menu));
    if (bar.is_offered)
        std::erase_if(menus, [](const MenuEntry& menu) { return menu.entries.empty(); });
    return menus;
}

// Until the bar is installed nothing goes to the platform, so menus can be built up first and
// shown in one go.
void show_changes(const MenuBar& bar) {
    if (bar.installed)
        platform::set_menu_bar(shown_menus(bar));
}

bool can_choose(const std::vector<MenuEntry>& entries, int command) {
    return std::ranges::any_of(entries, [command](const MenuEntry& entry) {
        // A disabled menu hides everything below it from the search, even enabled items. Menus are
        // searched and never compared, as their numbers are not commands.
        return entry.enabled && (entry.is_menu ? can_choose(entry.entries, command) : entry.command == command);
    });
}

void insert_menu(MenuBar& bar, Menu menu, MenuPosition position) {
    // The first sub-menu, or the end, is the border that keeps shown menus ahead of sub-menus.
    // Last and SubMenu both insert there, and the flag decides which side the menu belongs to.
    auto place = std::ranges::find(bar.menus, true, &Menu::is_sub_menu);
    // The search stops at the border, so a code that no shown menu has puts the new menu last
    // among the shown ones.
    if (const auto* before = std::get_if<FourCharCode>(&position))
        place = std::ranges::find(bar.menus.begin(), place, *before, &Menu::code);
    else if (position == MenuPosition(MenuPlace::First))
        place = bar.menus.begin();
    menu.is_sub_menu = position == MenuPosition(MenuPlace::SubMenu);
    bar.menus.insert(place, std::move(menu));
    show_changes(bar);
}

/// Walks a list of codes and controls, and calls `apply` with each code and its state. No code stands for all menus.
template <class Apply>
void walk_enable_list(bool given, std::span<const MenuListEntry> list, Apply apply) {
    // With given false, the list A, Opposite, B, Given, C disables A, enables B and disables C.
    bool state = given;
    for (const MenuListEntry& entry : list) {
        if (const auto* code = std::get_if<FourCharCode>(&entry)) {
            apply(*code, state);
            continue;
        }
        switch (std::get<MenuControl>(entry)) {
            case MenuControl::Off: state = false; break;
            case MenuControl::On: state = true; break;
            case MenuControl::Opposite: state = !given; break;
            case MenuControl::Given: state = given; break;
            case MenuControl::AllMenus: apply(std::nullopt, state); break;
        }
    }
}

} // namespace

std::unique_ptr<MenuBar> MNNewMenuBar(int base_number) { return std::make_unique<MenuBar>(MenuBar{base_number}); }

void MNClearMenuBar(MenuBar& bar) {
    bar.menus.clear();
    // Must come before installed is cleared, or the frame would keep the old menus.
    show_changes(bar);
    // Command numbers go on rising, so that a choice still in the queue cannot run another command.
    bar.installed = false;
    bar.close_box_enabled = true;
    // The count of holds is left alone, because each living MenusDisabled still takes its own off
    // later.
    bar.last_menu = FourCharCode::None;
}

void MNDisposeMenuBar(std::unique_ptr<MenuBar>& bar) {
    if (bar)
        MNClearMenuBar(*bar);
    bar.reset();
}

void MNInstallMenuBar(MenuBar& bar) {
    bar.installed = true;
    show_changes(bar);
}

ErrorCode MNInsertMenu(MenuBar& bar, MenuCommandProc procedure, int number, MenuPosition position) {
    // Sub-menus count towards the limit too.
    if (bar.menus.size() >= max_menus)
        return ER_PARAM;
    const auto* const resource = RFGetAppResource<MenuResource>(number);
    if (!resource)
        return ER_NOT_FOUND;
    Menu menu{.code = resource->code, .number = number, .title = resource->title, .procedure = std::move(procedure)};
    // The items go in before the menu joins the bar, so the frame is updated once, with the menu
    // complete.
    append_items(bar, menu, resource->items);
    insert_menu(bar, std::move(menu), position);
    return ok;
}

ErrorCode MNInsertMenu(MenuBar& bar, std::string_view title, MenuCommandProc procedure, FourCharCode code,
                       MenuPosition position) {
    if (bar.menus.size() >= max_menus)
        return ER_PARAM;
    const int number = MNFreeMenuNumber(bar);
    insert_menu(bar, {.code = code, .number = number, .title = std::string(title), .procedure = std::move(procedure)},
                position);
    return ok;
}

bool MNRemoveMenu(MenuBar& bar, FourCharCode code) {
    const auto menu = std::ranges::find(bar.menus, code, &Menu::code);
    if (menu == bar.menus.end())
        return false;
    // Items that open this menu keep its number. They are left out of the picture until a menu
    // with that number is in the bar again.
    bar.menus.erase(menu);
    show_changes(bar);
    return true;
}

bool MNAppendItems(MenuBar& bar, FourCharCode code, const std::vector<MenuItemDef>& items) {
    Menu* const menu = find_menu(bar, code);
    if (!menu)
        return false;
    append_items(bar, *menu, items);
    show_changes(bar);
    return true;
}

void MNAppendItemList(MenuBar& bar, FourCharCode menu, int list_number) {
    if (const auto* const list = RFGetAppResource<MenuItemList>(list_number))
        MNAppendItems(bar, menu != FourCharCode::None ? menu : list->menu, list->items);
}

bool MNSetItemSubMenu(MenuBar& bar, FourCharCode code, FourCharCode sub_menu) {
    const Menu* const menu = MNFindMenu(bar, sub_menu);
    // The item keeps the number rather than a pointer, because menus move in memory when the list
    // grows or shrinks.
    const bool found = menu && change_items(bar, code, [menu](MenuItem& item) { item.sub_menu = menu->number; });
    show_changes(bar);
    return found;
}

bool MNSetItemText(MenuBar& bar, FourCharCode code, std::string_view text) {
    const bool found = change_items(bar, code, [text](MenuItem& item) { set_text(item, text); });
    show_changes(bar);
    return found;
}

FourCharCode MNDoMenuCommand(MenuBar& bar, int command_number) {
    for (const Menu& menu : bar.menus) {
        const auto item = std::ranges::find(menu.items, command_number, &MenuItem::number);
        if (item == menu.items.end())
            continue;
        // The code and the procedure are copied because the call may rebuild the bar and destroy
        // this menu and its items. For the same reason the function returns straight after the
        // call and does not go on with the loop.
        const FourCharCode code = item->code;
        bar.last_menu = menu.code;
        if (const MenuCommandProc procedure = menu.procedure)
            procedure(code);
        return code;
    }
    return FourCharCode::None;
}

void MNEnableMenusList(MenuBar& bar, bool enabled, std::span<const MenuListEntry> list) {
    walk_enable_list(enabled, list, [&bar](std::optional<FourCharCode> code, bool state) {
        // Sub-menus follow the menu that they hang from.
        for (Menu& menu : bar.menus)
            if (code ? menu.code == *code : !menu.is_sub_menu)
                menu.enabled = state;
    });
    show_changes(bar);
}

void MNEnableItemsList(MenuBar& bar, bool enabled, std::span<const MenuListEntry> list) {
    walk_enable_list(enabled, list, [&bar](std::optional<FourCharCode> code, bool state) {
        // AllMenus comes without a code and changes no items.
        if (code)
            change_menu_or_items(bar, *code, [state](MenuItem& item) { item.enabled = state; });
    });
    show_changes(bar);
}

// Starting with Check, the list A, Uncheck, B, FromValue, C, &n checks A, unchecks B, and checks C
// if n is not 0.
void MNCheckItemsList(MenuBar& bar, MenuCheck action, std::span<const MenuCheckEntry> list) {
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (const auto* control = std::get_if<MenuCheck>(&*entry)) {
            action = *control;
            continue;
        }
        const auto* code = std::get_if<FourCharCode>(&*entry);
        if (!code)
            continue;
        // Under these two a code takes the int that follows it.
        int* value = nullptr;
        if (action == MenuCheck::FromValue || action == MenuCheck::ReadInto) {
            // A code without its int is passed over. The entry after it has not been used up and
            // is read in its own right.
            if (entry + 1 == list.end() || !std::holds_alternative<int*>(entry[1]))
                continue;
            value = std::get<int*>(*++entry);
        }
        if (action == MenuCheck::ReadInto) {
            // When no item is found the caller's int keeps its value.
            if (const MenuItem* const item = MNFindItem(bar, *code).item)
                *value = item->checked ? -1 : 0;
            continue;
        }
        change_items(bar, *code, [action, value](MenuItem& item) {
            switch (action) {
                case MenuCheck::Toggle: item.checked = !item.checked; break;
                case MenuCheck::FromValue: item.checked = *value != 0; break;
                default: item.checked = action == MenuCheck::Check; break;
            }
        });
    }
    show_changes(bar);
}

bool MNIsItemChecked(const MenuBar& bar, FourCharCode code) {
    const MenuItem* const item = MNFindItem(bar, code).item;
    return item && item->checked;
}

const Menu* MNFindMenu(const MenuBar& bar, FourCharCode code) {
    const auto menu = std::ranges::find(bar.menus, code, &Menu::code);
    return menu != bar.menus.end() ? &*menu : nullptr;
}

MenuLocation MNFindItem(const MenuBar& bar, FourCharCode code) {
    for (const Menu& menu : bar.menus) {
        // The menu's own code is tested before its items, but an item in an earlier menu comes
        // before a later menu with the same code.
        if (menu.code == code)
            return {&menu};
        if (const auto item = std::ranges::find(menu.items, code, &MenuItem::code); item != menu.items.end())
            return {&menu, &*item, static_cast<int>(item - menu.items.begin()) + 1};
    }
    return {};
}

int MNFreeMenuNumber(const MenuBar& bar) {
    int number = bar.base_number;
    // 0 is passed over because in an item it means no sub-menu. With base 0 and menu 100 in the
    // bar, the result is 200.
    while (number == 0 || std::ranges::count(bar.menus, number, &Menu::number) != 0)
        number += menu_number_step;
    return number;
}

bool is_command_available(const MenuBar& bar, int command_number) {
    // Searches the menus as they would be shown now, so an item that is filtered out, or sits in a
    // sub-menu that nothing opens, does not count.
    return command_number > 0 && can_choose(shown_menus(bar), command_number);
}

AcceleratorTable MNMakeAcceleratorTable(const MenuBar& bar, std::size_t capacity, const AcceleratorTable& first) {
    AcceleratorTable table = first;
    for (const Menu& menu : bar.menus)
        for (const MenuItem& item : menu.items)
            if (item.shortcut != 0 && is_offered(bar, item))
                table.push_back({item.shortcut, item.number});
    // Cuts from the end: with capacity 3 and two given entries, only the first shortcut stays.
    // Given entries beyond the capacity go too.
    table.resize(std::min(table.size(), capacity));
    return table;
}

void MNDisableAllMenus(MenuBar& bar) {
    bar.close_box_enabled = false;
    MNEnableMenus(bar, false, {MenuControl::AllMenus});
}

SavedMenus MNSaveAndDisableMenus(MenuBar& bar) {
    SavedMenus saved{.close_box_enabled = bar.close_box_enabled};
    for (const Menu& menu : bar.menus)
        if (!menu.is_sub_menu && menu.enabled)
            saved.enabled_menus.push_back(menu.code);
    // Only after the codes are noted, since this clears the very flags that they were read from.
    MNDisableAllMenus(bar);
    return saved;
}

void MNRestoreMenus(MenuBar& bar, const SavedMenus& saved) {
    for (Menu& menu : bar.menus)
        if (!menu.is_sub_menu)
            menu.enabled = std::ranges::count(saved.enabled_menus, menu.code) != 0;
    bar.close_box_enabled = saved.close_box_enabled;
    show_changes(bar);
}

MenusDisabled::MenusDisabled() : bar_(shell_globals().menu_bar.get()) {
    if (!bar_)
        return;
    // Only the first keeps what was enabled; the bar may have been set up again since, so each disables it.
    if (bar_->disabled_holds++ == 0)
        bar_->before_holds = MNSaveAndDisableMenus(*bar_);
    else
        MNDisableAllMenus(*bar_);
}

MenusDisabled::~MenusDisabled() {
    // A bar that has been replaced since is none of its business.
    if (!bar_ || bar_ != shell_globals().menu_bar.get())
        return;
    // With two holders the count goes 1, 2, then 1 when either goes and 0 with the other, which
    // alone restores the menus.
    if (bar_->disabled_holds > 0 && --bar_->disabled_holds == 0)
        MNRestoreMenus(*bar_, bar_->before_holds);
}
