#include "app/shell/menus.h"

#include "app/shell/commands.h"
#include "framework/ui/menus/menu_bar.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

namespace {

using enum MenuCondition;
using enum MenuAction;

constexpr std::uint32_t accounting = 0x1, inventory = 0x2, sales = 0x4, supplier_orders = 0x20, customer_orders = 0x40,
                        orders = 0x60, point_of_sale = 0x80, exchange = 0x400, offers = 0x4000;
// The modules that move goods, keep articles or sell over the counter.
constexpr std::uint32_t moving_goods = 230, with_articles = 246, with_commissions = 116, other_archives = 100;

MenuEntry list(MenuCondition condition, std::uint32_t a, int number, std::uint32_t b = 0) {
    return {a, b, condition, AppendList, number};
}
MenuEntry sub_menu(MenuCondition condition, std::uint32_t a, int number, FourCharCode item, std::uint32_t b = 0) {
    return {a, b, condition, AttachSubMenu, number, item};
}

/// Each menu's entries, in the order in which they are tried.
const std::map<int, std::vector<MenuEntry>>& menu_descriptions() {
    static const std::map<int, std::vector<MenuEntry>> descriptions{
        {1040,
         {list(AnyOf, accounting, 1041), list(AnyOf, with_articles, 1042), list(AnyOf, moving_goods, 1049),
          list(AnyOf, inventory, 1043), list(Exactly, sales, 1052), list(Exactly, point_of_sale, 1054),
          list(AnyOf, with_commissions, 1051), list(AnyOf, offers, 1065), list(AnyOf, customer_orders, 1046),
          list(AnyOf, sales, 1045), list(AnyButNotOnly, point_of_sale, 1054), list(AnyButNotOnly, sales, 1052),
          list(AnyOf, supplier_orders, 1047), list(AnyOf, sales, 1053), list(AnyOf, other_archives, 1044),
          sub_menu(AnyOf, other_archives, 98, "DBAV"_cc), list(Always, 0, 1048)}},
        {1100,
         {list(AnyOf, moving_goods, 1106),
          list(Exactly, accounting, 1311),
          list(AnyButNotOnly, accounting, 1101),
          sub_menu(AnyButNotOnly, accounting, 95, "HPRC"_cc),
          sub_menu(AnyOf, accounting, 94, "HFIS"_cc),
          list(Exactly, inventory, 1312),
          list(AnyButNotOnly, inventory, 1302),
          sub_menu(AnyButNotOnly, inventory, 93, "HPRM"_cc),
          list(Exactly, sales, 1313),
          list(AnyButNotOnly, sales, 1303),
          sub_menu(AnyButNotOnly, sales, 92, "HPRV"_cc),
          list(Exactly, customer_orders, 1314),
          list(AnyButNotOnly, customer_orders, 1304),
          sub_menu(AnyButNotOnly, customer_orders, 91, "HPRO"_cc),
          list(Exactly, supplier_orders, 1315),
          list(AnyButNotOnly, supplier_orders, 1305),
          sub_menu(AnyButNotOnly, supplier_orders, 90, "HPRA"_cc),
          list(Always, 0, 1399),
          list(AnyOf, orders, 1317),
          list(AllOf, orders, 1310),
          list(AnyOf, 134, 1308),
          list(AnyOf, accounting | inventory, 1309),
          list(AnyOf, point_of_sale, 1316)}},
        {1400,
         {list(Exactly, accounting, 1411), list(AnyButNotOnly, accounting, 1401),
          sub_menu(AnyButNotOnly, accounting, 88, "HELC"_cc), list(AnyWithout, moving_goods, 1412, accounting),
          list(AnyWith, moving_goods, 1402, accounting), sub_menu(AnyWith, moving_goods, 87, "HELM"_cc, accounting),
          list(AnyWithout, orders, 1409, accounting), list(AnyWithout, customer_orders, 1407, accounting),
          list(AnyWithout, supplier_orders, 1408, accounting), list(AnyWith, orders, 1404, accounting),
          sub_menu(AnyWith, orders, 86, "HELO"_cc, accounting), list(AnyWith, customer_orders, 1405, accounting),
          list(AnyWith, supplier_orders, 1406, accounting), list(AnyOf, sales, 1403), list(AnyOf, sales, 1416),
          list(AnyOf, sales, 1417), list(AnyOf, point_of_sale, 1413), list(Always, 0, 1410)}},
        {1500,
         {list(AnyOf, accounting, 1500), sub_menu(AnyOf, accounting, 85, "HTAC"_cc), list(Always, 0, 1501),
          sub_menu(Always, 0, 84, "HTAM"_cc), sub_menu(Always, 0, 83, "HTAV"_cc)}},
        {1600,
         {list(Always, 0, 1604), list(AnyOf, exchange, 1603), list(Always, 0, 1602), sub_menu(Always, 0, 82, "HAMM"_cc),
          sub_menu(Always, 0, 89, "CRAR"_cc)}},
    };
    return descriptions;
}

void apply_menu_conditions(MenuBar& bar, int number, std::uint32_t modules) {
    const auto found = menu_descriptions().find(number);
    if (found == menu_descriptions().end())
        return;
    for (const MenuEntry& entry : found->second) {
        if (!test_menu_condition(entry, modules))
            continue;
        if (entry.action == AppendList) {
            MNAppendItemList(bar, FourCharCode::None, entry.number);
        } else if (MNInsertMenu(bar, dispatch_menu_command, entry.number, MenuPlace::SubMenu).succeeded()) {
            const auto sub = std::ranges::find(bar.menus, entry.number, &Menu::number);
            (void)MNSetItemSubMenu(bar, entry.item, sub->code);
        }
    }
}

} // namespace

bool test_menu_condition(const MenuEntry& entry, std::uint32_t s) {
    const std::uint32_t a = entry.mask_a, b = entry.mask_b;
    switch (entry.condition) {
        case AllOf: return (s & a) == a;
        case AnyOf: return (s & a) != 0;
        case Exactly: return s == a;
        case AnyButNotOnly: return (s & a) != 0 && s != a;
        case AnyWithout: return (s & a) != 0 && (s & b) == 0;
        case AnyWith: return (s & a) != 0 && (s & b) != 0;
        case AnyButNotExactly: return (s & a) != 0 && s != b;
        case Always: break;
    }
    return true;
}

void build_main_menus(MenuBar& bar, const MenuOptions& options) {
    MNClearMenuBar(bar);
    bar.is_offered = is_command_registered;
    for (const int number : {1040, 1070, 1100, 1400, 1500, 1600})
        (void)MNInsertMenu(bar, dispatch_menu_command, number);
    if (options.customer_edition)
        (void)MNInsertMenu(bar, dispatch_menu_command, 1899);
    (void)MNInsertMenu(bar, dispatch_menu_command, options.maintenance ? 1800 : 1700);

    for (const int number : {1040, 1100, 1400, 1500})
        apply_menu_conditions(bar, number, options.modules);
    if (options.edi_orders)
        MNAppendItemList(bar, FourCharCode::None, 1605);
    apply_menu_conditions(bar, 1600, options.modules);
    MNAppendItemList(bar, FourCharCode::None, 1701);
}

void dispatch_menu_command(FourCharCode command) { run_command(command); }
