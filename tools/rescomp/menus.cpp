/*
 * Collects `menu` and `items` blocks in two maps by number and writes one registration for each
 * entry. Lines that add to a number may be read before the one that declares it, so the checks on
 * references and shortcuts wait for resolve, which also puts the items in their final order. emit
 * looks up `from=` menus without checking again, so it must follow resolve.
 */
#include "tools/rescomp/menus.h"

#include <algorithm>

namespace rescomp {

namespace {

constexpr source::Range menu_numbers{1, 29999};
constexpr std::size_t max_title_length = 63;

// A lone `-` keeps the preset text and gets no code. In other items a sub-menu of 0 means none,
// which is free because menu numbers start at 1.
MenuItemDef read_item(const source::Node& node) {
    source::LineReader line(node);
    MenuItemDef item{.text = "-"};
    if (!line.accept("-")) {
        item.code = line.code("the command's code");
        item.text = line.text("the item's text");
        item.sub_menu = line.number_option("menu", menu_numbers).value_or(0);
    }
    line.finish();
    return item;
}

// The shortcut is the character after a slash in the last place but one: `Save/s` gives S, and
// `Save` gives none. Upper case makes `/s` and `/S` the same key; the cast to unsigned char is
// needed because toupper is undefined for negative values.
std::optional<char> shortcut_of(const std::string& text) {
    if (text.size() < 2 || text[text.size() - 2] != '/')
        return std::nullopt;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
}

} // namespace

void Menus::read(const source::Node& node, Compilation& compilation) {
    source::LineReader line(node);
    const std::string keyword = line.word("menu or items");
    const int number = line.number("its number", menu_numbers);
    // An entry that exists is left as it is, so additions can precede the declaration. Until that
    // is read, `where` is the first line that added to the number, and errors point there.
    Menu& menu = (keyword == "menu" ? menus_ : lists_).try_emplace(number, Menu{node.where}).first->second;
    const bool declares = line.peek() != nullptr;
    if (declares) {
        compilation.claim(keyword + " " + std::to_string(number), node.where);
        menu.where = node.where;
        menu.is_declared = true;
        menu.code = line.code("the menu's code");
        menu.begins_with = line.number_option("from", menu_numbers);
        if (keyword == "menu")
            menu.title = line.text("the menu's title");
        if (menu.title.size() > max_title_length)
            line.fail("the title is longer than 63 characters");
    }

    // Items of the declaring line get order 0 and added ones 1 unless `order=` says otherwise, so
    // declared items come first even if their file is read last.
    const int order = line.number_option("order").value_or(declares ? 0 : 1);
    for (const source::Node& child : line.finish_block())
        menu.items.push_back({read_item(child), child.where, order});
}

void Menus::resolve(Compilation&) {
    for (std::map<int, Menu>* series : {&menus_, &lists_}) {
        for (auto& [number, menu] : *series) {
            if (!menu.is_declared)
                source::fail(menu.where, "this adds to " + std::to_string(number) + ", which nothing declares");
            // A menu finds at least itself here, so this can fail only for a list: its code must
            // be that of some menu.
            if (std::ranges::none_of(menus_, [&](const auto& other) { return other.second.code == menu.code; }))
                source::fail(menu.where, "there is no menu " + code_to_text(menu.code));
            if (menu.begins_with) {
                check_reference(*menu.begins_with, menu.where);
                // Only one level of `from=` is allowed. This also keeps cpp_items from recursing
                // without end: a menu that names itself is refused here, since it has `from=`.
                if (menus_.at(*menu.begins_with).begins_with)
                    source::fail(menu.where, "from= names a menu that itself has from=");
            }
            for (const Item& item : menu.items)
                if (item.definition.sub_menu != 0)
                    check_reference(item.definition.sub_menu, item.where);
            // The sort must be stable, so that items of equal order stay as they were read: orders
            // 1, 0, 1 become 0, 1, 1 with the two 1s unswapped.
            std::ranges::stable_sort(menu.items, {}, &Item::order);
        }
    }
    check_shortcuts();
}

void Menus::check_reference(int menu, const source::Location& where) const {
    if (!menus_.contains(menu))
        source::fail(where, "there is no menu " + std::to_string(menu));
}

void Menus::check_shortcuts() const {
    std::map<char, const Item*> owners;
    for (const std::map<int, Menu>* series : {&menus_, &lists_}) {
        for (const auto& [number, menu] : *series) {
            for (const Item& item : menu.items) {
                const std::optional<char> key = shortcut_of(item.definition.text);
                // The first item with a key owns it; an item without a shortcut is its own owner
                // and so passes the comparison. The same command may show its shortcut in several
                // menus, as only a different code clashes.
                const Item* owner = key ? owners.try_emplace(*key, &item).first->second : &item;
                if (owner->definition.code != item.definition.code)
                    source::fail_clash(item.where, std::string("two commands have the shortcut Ctrl+") + *key,
                                       owner->where);
            }
        }
    }
}

std::string Menus::cpp_items(const Menu& menu) const {
    std::string lines = menu.begins_with ? cpp_items(menus_.at(*menu.begins_with)) : "";
    for (const Item& item : menu.items)
        lines += "\n        {" + source::cpp_code(item.definition.code) + ", " +
                 source::cpp_text(item.definition.text) + ", " + std::to_string(item.definition.sub_menu) + "},";
    return lines;
}

void Menus::emit(Compilation& compilation) {
    // `opening` leaves its brace open: the text added after the items closes first their list,
    // then the resource, then the call.
    const auto add = [&](int number, const Menu& menu, const std::string& opening) {
        source::CppFile& program = compilation.program(menu.where);
        program.include("framework/runtime/app_resources.h");
        program.include("framework/ui/menus/menu_resources.h");
        program.add("    register_app_resource(" + std::to_string(number) + ", " + opening + ", {" + cpp_items(menu) +
                    "}});");
    };
    for (const auto& [number, menu] : menus_)
        add(number, menu, "MenuResource{" + source::cpp_code(menu.code) + ", " + source::cpp_text(menu.title));
    for (const auto& [number, list] : lists_)
        add(number, list, "MenuItemList{" + source::cpp_code(list.code));
}

} // namespace rescomp
