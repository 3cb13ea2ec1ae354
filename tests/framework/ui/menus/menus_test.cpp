/*
 * Runs a small menu bar through a driver that chooses items and presses keys as a user would, and
 * checks which commands arrive. The fixture registers the menus as resources, builds the bar from
 * them and logs each command that runs. Menus and shortcuts share one state: what disables an item
 * or a menu must stop both ways of reaching it, and giving the state back must not enable what was
 * off before. The application can still change that state just before the menus are used.
 */
#include "framework/runtime/app_resources.h"
#include "framework/ui/menus/popup_menu.h"
#include "tests/framework/ui/windows/probe.h"
#include "tests/support/testing.h"

namespace {

class Menus : public testing::Test {
protected:
    // The body runs when the driver has started the shell, whose globals hold the bar. ELAO begins
    // with a placeholder and ELAM without items; build() adds theirs from list 1 and by code.
    Menus() {
        register_app_resource(
            1040, MenuResource{
                      "ARCH"_cc, "&Archivio", {{"APRI"_cc, "&Apri.../O"}, {}, {"SUBA"_cc, "", 86}, {"SUBB"_cc, "-"}}});
        register_app_resource(1070, MenuResource{"COMP"_cc, "&Comp.", {{"COPY"_cc, "Copia/C"}}});
        register_app_resource(86, MenuResource{"ELAO"_cc, "Ordini", {{menu_placeholder, "KillMe"}}});
        register_app_resource(87, MenuResource{"ELAM"_cc, "Magazzino"});
        register_app_resource(1, MenuItemList{"ELAO"_cc, {{"ORD1"_cc, "Evasione"}, {"ORD2"_cc, "Riordino"}}});
        shell_globals().menu_bar = MNNewMenuBar(100);
        build();
    }

    // It is static so that set-up functions without a capture can call it too.
    static MenuBar& bar() { return *shell_globals().menu_bar; }

    // The order matters: submenus go in before the items that lead to them, COMP before the menu
    // that is placed by it, and the shortcuts are rebuilt once the items are there.
    void build() {
        const auto run = [this](FourCharCode command) {
            // The mark ^ shows that Control was down when the command ran, as it is after a
            // shortcut such as Ctrl+O.
            commands.push_back(code_to_text(command) + (has(WMGetModifiers(), ModifierKeys::Control) ? "^" : ""));
            if (command == "MAG1"_cc)
                build();
        };
        MNClearMenuBar(bar());
        EXPECT_OK(MNInsertMenu(bar(), run, 86, MenuPlace::SubMenu));
        EXPECT_OK(MNInsertMenu(bar(), run, 87, MenuPlace::SubMenu));
        EXPECT_OK(MNInsertMenu(bar(), run, 1070));
        EXPECT_OK(MNInsertMenu(bar(), run, 1040, "COMP"_cc));
        // No menu is named here, because the list itself says that it belongs to ELAO.
        MNAppendItemList(bar(), FourCharCode::None, 1);
        MNAppendItems(bar(), "ELAM"_cc, {{"MAG1"_cc, "Inventario"}});
        // The text of this item is only "-"; the tests reach it as Magazzino, the title of the
        // menu linked here.
        MNSetItemSubMenu(bar(), "SUBB"_cc, "ELAM"_cc);
        SHRebuildAccelerators();
        MNInstallMenuBar(bar());
    }

    /// What the application does when the menus are about to be used.
    std::function<void()> set_up = [] {};
    // The shell calls this procedure as soon as the driver starts, so set_up has to be declared,
    // and thus constructed, before it.
    Driver driver{[this](MainSelector selector, ShellGlobals& shell) {
        if (selector == MainSelector::MenuSetUp)
            set_up();
        return bare_main_proc(selector, shell);
    }};
    Log commands;
};

} // namespace

TEST_F(Menus, CommandsRunFromTheMenuAndByShortcut) {
    // Items are found by the text a user sees, without the & and what follows it in the resource,
    // such as the dots and the shortcut.
    driver.menu({"Archivio", "Apri"});
    driver.key("Ctrl+O");
    driver.menu("ORD2"_cc);
    // The command clears the bar that is still busy running it. The choices after it must work on
    // the new one.
    driver.menu({"Archivio", "Magazzino", "Inventario"}); // rebuilds the bar
    driver.hold(ModifierKeys::Control);
    driver.menu("ORD1"_cc);
    EXPECT_EQ(commands, (Log{"APRI", "APRI^", "ORD2", "MAG1", "ORD1^"}));
    // Nothing is registered under 999, and a command number that no item has does nothing.
    EXPECT_EQ(MNInsertMenu(bar(), {}, 999), ER_NOT_FOUND);
    EXPECT_EQ(MNDoMenuCommand(bar(), 9999), FourCharCode::None);
}

TEST_F(Menus, AModalPhaseDisablesThemAndRestoresWhatWasEnabled) {
    Probe window(driver, "");
    window.take_log();
    MNEnableMenus(bar(), false, {"COMP"_cc});
    const SavedMenus saved = MNSaveAndDisableMenus(bar());
    // The driver refuses to choose what a user could not.
    EXPECT_THROW(driver.menu("APRI"_cc), DriverFailure);
    driver.key("Ctrl+O");
    // While the menus are disabled, closing the frame is ignored too, so the program has no exit
    // code afterwards.
    driver.close(WindowId::Frame);
    EXPECT_EQ(commands, Log{});
    EXPECT_EQ(window.take_log(), Log{"event 206"}) << "offered the shortcut, which it did not take, and no key";
    EXPECT_EQ(driver.exit_code(), std::nullopt);

    // Restoring brings back the saved state and does not enable everything: COMP was off before,
    // so Ctrl+C still runs nothing.
    MNRestoreMenus(bar(), saved);
    driver.key("Ctrl+O");
    driver.key("Ctrl+C");
    EXPECT_EQ(commands, Log{"APRI^"});
}

TEST_F(Menus, AModalWindowKeepsTheMenuBarAndTheShortcutsShutUntilAnotherIsActive) {
    Probe other(driver, "Altra");
    Probe modal(driver, "Scelta", ordinary_window | NewWindowFlags::Modal);
    // Nothing was disabled by hand here: it is enough that the modal window is the active one.
    EXPECT_THROW(driver.open_menu("Archivio"), DriverFailure);
    driver.key("Ctrl+O");
    EXPECT_EQ(commands, Log{});

    // The modal window still exists, yet the menus follow the window that is now active.
    WMSelectWindow(other.id);
    driver.key("Ctrl+O");
    EXPECT_EQ(commands, Log{"APRI^"});
    driver.open_menu("Archivio");
}

// If each holder simply put back the state it had found, an earlier one going first would open the
// menus under the later one, and the later would then leave them disabled for good.
TEST_F(Menus, WindowsThatDisableThemGiveThemBackOnceTheLastHasGoneInWhateverOrder) {
    MNEnableMenus(bar(), false, {"COMP"_cc});
    const auto enabled = [] {
        return std::pair{MNFindMenu(bar(), "ARCH"_cc)->enabled, MNFindMenu(bar(), "COMP"_cc)->enabled};
    };
    // Which of two holders goes first: the later, as in a modal loop, or the earlier, as windows close.
    for (const bool earlier_first : {false, true}) {
        SCOPED_TRACE(earlier_first ? "the earlier goes first" : "the later goes first");
        auto earlier = std::make_unique<MenusDisabled>();
        auto later = std::make_unique<MenusDisabled>();
        (earlier_first ? earlier : later).reset();
        // One holder is left, so the menus and the close box stay off.
        EXPECT_EQ(enabled(), std::pair(false, false));
        EXPECT_FALSE(bar().close_box_enabled);
        (earlier_first ? later : earlier).reset();
        // COMP was disabled before either holder came and stays so.
        EXPECT_EQ(enabled(), std::pair(true, false));
        EXPECT_TRUE(bar().close_box_enabled);
    }
}

TEST_F(Menus, AChoiceObeysTheStateThatTheSetUpGivesItsItem) {
    set_up = [] { MNEnableItems(bar(), false, {"APRI"_cc}); };
    EXPECT_THROW(driver.menu("APRI"_cc), DriverFailure);
    // Enabling the item beforehand does not help, since the set-up runs again before the shortcut
    // is obeyed and disables it.
    MNEnableItems(bar(), true, {"APRI"_cc});
    driver.key("Ctrl+O");
    EXPECT_EQ(commands, Log{});

    set_up = [] { MNEnableItems(bar(), true, {"APRI"_cc}); };
    driver.key("Ctrl+O");
    EXPECT_EQ(commands, Log{"APRI^"});
}

TEST_F(Menus, StatesAndTextsChangeByCode) {
    // Naming a menu covers what is below it, submenus included; the codes after Opposite get the
    // reverse, so APRI alone is enabled again.
    MNEnableItems(bar(), false, {"ARCH"_cc, MenuControl::Opposite, "APRI"_cc});
    int seven = 7, zero = 0, apri = 1, copy = 1;
    // The list is worked through from left to right, and a control applies to the codes after it.
    // COPY is checked and then toggled off, 7 checks ORD1, 0 clears ORD2, and reading gives -1 for
    // checked and 0 for not.
    MNCheckItems(bar(), MenuCheck::Check,
                 {"APRI"_cc, "COPY"_cc, "ORD2"_cc, MenuCheck::Toggle, "COPY"_cc, MenuCheck::FromValue, "ORD1"_cc,
                  &seven, "ORD2"_cc, &zero, MenuCheck::ReadInto, "APRI"_cc, &apri, "COPY"_cc, &copy});
    // The new text names no shortcut, yet Ctrl+O goes on working and the check mark stays: only
    // the words change.
    MNSetItemText(bar(), "APRI"_cc, "C&hiudi");
    EXPECT_FALSE(driver.menu_state("ORD1"_cc)->enabled);
    EXPECT_FALSE(driver.menu_state("COPY"_cc)->checked);
    EXPECT_TRUE(driver.menu_state("ORD1"_cc)->checked);
    EXPECT_FALSE(driver.menu_state("ORD2"_cc)->checked);
    EXPECT_EQ(apri, -1);
    EXPECT_EQ(copy, 0);

    driver.menu({"Archivio", "Chiudi"});
    driver.key("Ctrl+O");
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_TRUE(driver.menu_state("APRI"_cc)->checked);
}

TEST_F(Menus, WhatIsNotOfferedIsNotShown) {
    bar().is_offered = [](FourCharCode command) { return command == "ORD1"_cc; };
    // The filter is set before the bar is filled again. A menu left without an offered item, such
    // as ELAM or COMP, disappears as well.
    build();
    EXPECT_TRUE(driver.menu_state("ORD1"_cc));
    for (const FourCharCode code : {"APRI"_cc, "ORD2"_cc, "ELAM"_cc, "COMP"_cc})
        EXPECT_FALSE(driver.menu_state(code)) << code_to_text(code);
}

TEST_F(Menus, APopUpMenuGivesItsChoice) {
    const PopUpMenuEntry entries[] = {{"Codice"}, {"-"}, {"Rossi & C."}, {"Zona", false}};
    // It starts at -1 to tell a menu that has not answered from one that was dismissed, which
    // gives 0.
    int choice = -1;
    const auto track = [&] { choice = MNTrackPopUpMenu(WindowId::Frame, {50, 50}, entries, 1); };

    // The call comes back while the menu is still open and waiting, so the driver can act on it.
    driver.call(track);
    EXPECT_THROW(driver.choose_popup("Zona"), DriverFailure);
    driver.choose_popup("Rossi & C.");
    // Choices count from 1 and separators count too, so the third entry is 3.
    EXPECT_EQ(choice, 3);

    driver.call(track);
    driver.key("Escape");
    EXPECT_EQ(choice, 0);

    driver.call(track);
    // The menu opens on entry 1, and the arrow steps over the separator to 3.
    driver.key("Down");
    driver.key("Return");
    EXPECT_EQ(choice, 3);
}
