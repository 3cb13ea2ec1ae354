/*
 * Covers compiled menus from both sides: one test reads the sample resources back through the
 * runtime, the other hands short faulty texts to the compiler and looks for a part of each error
 * message.
 */
#include "framework/runtime/app_resources.h"
#include "framework/ui/menus/menu_resources.h"
#include "tests/tools/rescomp/compile_text.h"
#include "tests/tools/rescomp/resources/resources.h"

namespace {

// Every code is followed by a blank, so the expected strings end in a blank too.
std::string codes_of(const std::vector<MenuItemDef>& items) {
    std::string codes;
    for (const MenuItemDef& item : items)
        codes += code_to_text(item.code) + " ";
    return codes;
}

TEST(Menus, OtherFilesAddToAMenuAndAListCanRepeatOne) {
    // Has to run before the lookups, which dereference their results directly.
    register_sample_resources();
    const MenuResource& menu = *RFGetAppResource<MenuResource>(1040);
    EXPECT_EQ(codes_of(menu.items), "APRI ____ HPRC QUIT ");
    EXPECT_EQ(menu.items[2].text, "Contabilità"_w);
    EXPECT_EQ(menu.items[2].sub_menu, 95);
    EXPECT_EQ(codes_of(RFGetAppResource<MenuItemList>(1311)->items), "PART QUIT ");
}

TEST(Menus, RefusesFaultySources) {
    const std::string menu = "menu 1 ARCH \"Archivio\"\n  APRI \"Apri/O\"\n";
    expect_errors(compile_text,
                  {{menu + "menu 1 HELP \"Aiuto\"", "a.res:3: menu 1 is declared twice\na.res:1:"},
                   {menu + "items 2 ARCH\n  ORDI \"Ordini/o\"", "a.res:4: two commands have the shortcut Ctrl+O"},
                   {menu + "  MORE \"Altro\" menu=9", "a.res:3: there is no menu 9"},
                   {menu + "items 2 HELP", "there is no menu HELP"},
                   {menu + "menu 2\n  -", "nothing declares"},
                   {"menu 1 ARCH \"" + std::string(64, 'x') + "\"", "longer than 63"}});
}

} // namespace
