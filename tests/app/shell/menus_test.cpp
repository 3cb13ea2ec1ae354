/*
 * Builds the menu bar for chosen module masks and compares the codes it shows with fixed lists,
 * then checks how a user's rights are found for a command and for an archive's members. The Menus
 * fixture loads the resources and registers a handler for the codes in them before a test builds
 * the bar, because a command without a handler is not offered. One test drives the whole program
 * instead, to follow the lot archives through a change of company. Tests that renew the program
 * registry lose the earlier registrations and add the ones they need afterwards.
 */
#include "app/archives/archive_decl.h"
#include "app/shell/commands.h"
#include "app/shell/menus.h"
#include "app/shell/rights.h"
#include "app/shell/session.h"
#include "app/shell/session_area.h"
#include "database/administration.h"
#include "framework/runtime/app_resources.h"
#include "framework/ui/menus/menu_bar.h"
#include "resources/resources.h"
#include "tests/app/support/first_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/program_registry.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <set>

namespace {

using testing::ElementsAreArray;

/// Every code of the menu bar's resources, so that every entry is offered.
void register_everything(std::vector<std::string>& ran) {
    // Full menus and plain item lists are different resource types with their own numbers, hence
    // the two loops; 1500 exists as both. A number added to either loop belongs in the
    // reachability test below as well.
    for (const int number :
         {82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 98, 1040, 1070, 1100, 1400, 1500, 1600, 1700}) {
        const auto* menu = RFGetAppResource<MenuResource>(number);
        // A failed ASSERT_NE returns from this function before the null menu is dereferenced. As
        // this runs in the fixture's constructor, googletest then skips the test body.
        ASSERT_NE(menu, nullptr) << number;
        // The same code may stand in several resources; the first occurrence registers it and
        // later ones are passed over.
        for (const MenuItemDef& item : menu->items)
            if (item.code != menu_separator && !is_command_registered(item.code))
                register_command(item.code, [&ran](FourCharCode code) { ran.push_back(code_to_text(code)); });
    }
    for (const int number :
         {1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1051, 1052, 1053, 1054, 1065, 1106,
          1101, 1302, 1303, 1304, 1305, 1308, 1309, 1310, 1316, 1317, 1401, 1402, 1403, 1404, 1405,
          1406, 1407, 1408, 1409, 1410, 1413, 1416, 1417, 1500, 1501, 1602, 1603, 1604, 1605, 1701}) {
        const auto* list = RFGetAppResource<MenuItemList>(number);
        ASSERT_NE(list, nullptr) << number;
        for (const MenuItemDef& item : list->items)
            if (item.code != menu_separator && !is_command_registered(item.code))
                register_command(item.code, [&ran](FourCharCode code) { ran.push_back(code_to_text(code)); });
    }
}

class Menus : public testing::Test {
protected:
    // The resources must be registered first, since register_everything looks the menus up by
    // number.
    Menus() {
        register_program_resources();
        register_everything(ran);
    }

    /// The codes of a menu as shown, separators as "-", a sub-menu as its code and ">".
    std::vector<std::string> shown(FourCharCode menu) {
        std::vector<std::string> codes;
        // A menu that the bar lacks gives an empty list, so a comparison with the expected codes
        // fails by its contents instead of dereferencing null.
        const Menu* found = MNFindMenu(*bar, menu);
        if (!found)
            return codes;
        for (const MenuItem& item : found->items)
            codes.push_back(item.code == menu_separator ? "-"
                                                        : code_to_text(item.code) + (item.sub_menu != 0 ? ">" : ""));
        return codes;
    }

    // Tests call this more than once on the same bar, so each build has to replace the entries of
    // the one before instead of adding to them.
    void build(std::uint32_t modules, bool maintenance = false) {
        build_main_menus(*bar, {.modules = modules, .maintenance = maintenance});
    }

    std::unique_ptr<MenuBar> bar = MNNewMenuBar(100);
    std::vector<std::string> ran;
};

TEST_F(Menus, TheArchivesFollowTheModules) {
    build(0x4);
    EXPECT_THAT(shown("ARCH"_cc), ElementsAreArray({"APRI", "-",    "DBCF", "DBBA", "DBBZ", "DBMG", "DBMI",  "DBMV",
                                                    "DBLO", "DBML", "DBEF", "-",    "DBDF", "DBPR", "DBAV>", "-",
                                                    "PGST", "APST", "-",    "CAMB", "CHTU", "-",    "QUIT"}));
    // Adding bit 0x1 to 0x4 brings in ten archives, DBSK to DBCA, between DBBZ and DBMG. It also
    // moves DBEF from the end of the first group to the place after DBDF, so the two lists differ
    // in order and not just in length.
    build(0x5);
    EXPECT_THAT(
        shown("ARCH"_cc),
        ElementsAreArray({"APRI", "-",    "DBCF",  "DBBA", "DBBZ", "DBSK", "DBPN", "DBPA", "DBCE", "DBPM", "DBFD",
                          "DBIL", "DBMC", "DBDR",  "DBCA", "DBMG", "DBMI", "DBMV", "DBLO", "DBML", "-",    "DBDF",
                          "DBEF", "DBPR", "DBAV>", "-",    "PGST", "APST", "-",    "CAMB", "CHTU", "-",    "QUIT"}));
}

// The company's lot setting, not the modules, decides whether the lots' archives are offered: the entries stay in the
// menu and are lit while the company keeps lots, after a change in its form and across a switch of company.
TEST(MenusOfTheCompany, TheLotArchivesAreOfferedWhileTheCompanyKeepsLots) {
    // This test runs outside the fixture, with a driver that starts the real program, because the
    // lot setting lives in a company's data and not in the arguments of build_main_menus.
    Driver driver{moxal_main_proc};
    make_empty_archive_with_wizard(driver);
    const auto offered = [&driver] {
        std::vector<bool> lit;
        for (const FourCharCode code : {"DBLO"_cc, "DBML"_cc}) {
            // An entry that is absent and one that is greyed both count as not offered. The
            // results keep the order DBLO, DBML.
            const std::optional<MenuItemState> state = driver.menu_state(code);
            lit.push_back(state && state->enabled);
        }
        return lit;
    };
    EXPECT_THAT(offered(), ElementsAreArray({false, false})) << "a new company keeps no lots";

    driver.menu("XAZI"_cc);
    DialogDriver config(driver);
    config.choose("TIPO", "Lotti");
    config.press("GELO", "Scarico");
    config.press("Configura");
    ASSERT_TRUE(driver.alert());
    driver.answer("Continua");
    EXPECT_THAT(offered(), ElementsAreArray({true, true}));

    ErrorCode switched;
    driver.call([&] {
        // ASSERT_GT leaves only the lambda, not the test. If no second company was added,
        // switch_company is not called and `switched` keeps its initial value.
        ASSERT_GT(add_company(), 1);
        switched = switch_company(2);
    });
    if (driver.alert()) // a company's first login asks about its accounting
        driver.answer("No");
    ASSERT_EQ(switched, ok);
    EXPECT_THAT(offered(), ElementsAreArray({false, false}));
    // Going back to the first company must light the entries again without opening its form, which
    // shows that the setting belongs to each company.
    driver.call([&] { switched = switch_company(1); });
    ASSERT_EQ(switched, ok);
    EXPECT_THAT(offered(), ElementsAreArray({true, true}));
}

TEST_F(Menus, PrintsOfOneModuleAreFlatAndOfSeveralInSubMenus) {
    build(0x1);
    const std::vector<std::string> prints = shown("PRNT"_cc);
    EXPECT_EQ(prints.front(), "ARCO");
    EXPECT_THAT(prints, testing::Contains("HFIS>"));
    EXPECT_THAT(prints, testing::Not(testing::Contains("HPRC>")));

    // With a second module bit the prints move one level down: HFIS>, which stood directly in PRNT
    // for 0x1, is now found in PRNC, and PRNT shows HPRC> and HPRV> instead.
    build(0x5);
    EXPECT_THAT(shown("PRNT"_cc), ElementsAreArray({"ARMG", "LIMV", "HPRC>", "HPRV>", "-", "ETIC", "INTE"}));
    EXPECT_THAT(shown("PRNC"_cc), testing::Contains("HFIS>"));
    EXPECT_EQ(MNFindMenu(*bar, "PRNV"_cc)->items.front().code, "LIDF"_cc);
}

TEST_F(Menus, EveryModuleGivesEveryCommand) {
    // 0x1FFF sets the thirteen lowest module bits. The exact lists below also fix the order of the
    // entries and the places of the separators.
    build(0x1FFF);
    for (const FourCharCode menu : {"ELAC"_cc, "ELAM"_cc, "ELAO"_cc, "PRNA"_cc, "PRNO"_cc, "PRNM"_cc, "TABC"_cc,
                                    "TABM"_cc, "TABV"_cc, "AMMI"_cc, "CREA"_cc, "ALVE"_cc})
        EXPECT_NE(MNFindMenu(*bar, menu), nullptr) << code_to_text(menu);
    EXPECT_THAT(shown("ELAB"_cc), ElementsAreArray({"HELC>", "HELM>", "HELO>", "EVAS", "GENA", "STVE", "ASEF", "GEPR",
                                                    "CLPR", "EMSN", "OPCC", "GENM", "ELSC", "-", "VARC", "XXES"}));
    EXPECT_THAT(shown("HELP"_cc).back(), "INFO");
    EXPECT_THAT(shown("MANU"_cc), ElementsAreArray({"XAZI", "XPRO",  "ETKF", "SYST", "-",    "IMPO", "EXPO",
                                                    "DJS1", "OPLK",  "-",    "CKPA", "VREC", "-",    "BKUP",
                                                    "EXPA", "CRAR>", "XOPL", "-",    "PDPD", "CHPW", "HAMM>"}));
    // XOPL was in the list above, so its absence here is due to the smaller module mask.
    build(0x1);
    EXPECT_THAT(shown("MANU"_cc), testing::Not(testing::Contains("XOPL")));
}

TEST_F(Menus, WithEveryModuleAndOptionEveryCommandIsReachable) {
    // The options are switched on along with the modules, since some entries depend on an option
    // and a full module mask alone would not bring them in.
    build_main_menus(*bar, {.modules = 0xFFFF, .customer_edition = true, .maintenance = true, .edi_orders = true});
    std::set<FourCharCode> reachable;
    for (const Menu& menu : bar->menus)
        for (const MenuItem& item : menu.items)
            reachable.insert(item.code);
    // Unreachable codes are collected instead of failing at the first, so that one run names them
    // all.
    std::vector<std::string> missing;
    // The resources are dereferenced without a null check because register_everything has already
    // asserted these numbers. Of its menus, 1100 and 1400 are not looked at here.
    for (const int number : {82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 98, 1040, 1070, 1500, 1600, 1700})
        for (const MenuItemDef& item : RFGetAppResource<MenuResource>(number)->items)
            if (item.code != menu_separator && !reachable.contains(item.code))
                missing.push_back(code_to_text(item.code));
    for (const int number : {1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1051, 1052, 1053, 1054, 1065, 1106,
                             1101, 1302, 1303, 1304, 1305, 1308, 1309, 1310, 1316, 1317, 1401, 1402, 1403, 1404, 1405,
                             1406, 1407, 1408, 1409, 1410, 1413, 1416, 1417, 1500, 1501, 1602, 1603, 1604, 1605, 1701})
        for (const MenuItemDef& item : RFGetAppResource<MenuItemList>(number)->items)
            if (item.code != menu_separator && !reachable.contains(item.code))
                missing.push_back(code_to_text(item.code));
    EXPECT_THAT(missing, testing::IsEmpty());
    // These codes are named outright: one dropped from both the resources and the bar would go
    // unnoticed by the loops above, but not here.
    for (const FourCharCode code : {"ORDE"_cc, "XOPL"_cc, "INFO"_cc, "DBAQ"_cc, "DBOF"_cc, "SSCO"_cc, "GIAF"_cc})
        EXPECT_TRUE(reachable.contains(code)) << code_to_text(code);
    EXPECT_NE(MNFindMenu(*bar, "PERS"_cc), nullptr);
}

TEST_F(Menus, ConditionsCompareTheModulesAsTheirKindSays) {
    using enum MenuCondition;
    struct Case {
        MenuCondition condition;
        // `b` matters only to the kinds that weigh a second mask, AnyWithout, AnyWith and
        // AnyButNotExactly; the other rows leave it 0.
        std::uint32_t a, b, modules;
        bool holds;
    };
    // 230 is 0xE6, the bits 0x80, 0x40, 0x20, 0x04 and 0x02. Modules 0x1 share none of them, so
    // AnyOf fails; 0x4 shares one and it holds. With 0x5 that bit is still there, but bit 0x1 is
    // too, which AnyWithout refuses and AnyWith demands. AllOf 0x60 needs both bits, so 0x40 is
    // not enough, while the extra bit in 0x61 does no harm. AnyButNotExactly 0x6 accepts 0x2 but
    // not the full 0x6.
    const Case cases[] = {{AllOf, 0x60, 0, 0x40, false},
                          {AllOf, 0x60, 0, 0x61, true},
                          {AnyOf, 230, 0, 0x1, false},
                          {AnyOf, 230, 0, 0x4, true},
                          {Exactly, 0x4, 0, 0x5, false},
                          {Exactly, 0x4, 0, 0x4, true},
                          {AnyButNotOnly, 0x1, 0, 0x1, false},
                          {AnyButNotOnly, 0x1, 0, 0x5, true},
                          {AnyWithout, 230, 1, 0x5, false},
                          {AnyWithout, 230, 1, 0x4, true},
                          {AnyWith, 230, 1, 0x4, false},
                          {AnyWith, 230, 1, 0x5, true},
                          {AnyButNotExactly, 0x6, 0x6, 0x6, false},
                          {AnyButNotExactly, 0x6, 0x6, 0x2, true},
                          {Always, 0, 0, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(test_menu_condition({c.a, c.b, c.condition}, c.modules), c.holds)
            << static_cast<int>(c.condition) << " " << c.modules;
}

TEST_F(Menus, AnUnregisteredCommandIsNotShownAndLeavesNoEmptyMenu) {
    // The fixture has already registered the commands of the resources. Renewing the registry
    // drops them, so it must come before QUIT is registered and the bar is built.
    renew_program_registry();
    register_command(
        "QUIT"_cc, [](FourCharCode) {}, CommandCheck::None);
    build(0x1FFF);
    EXPECT_THAT(shown("ARCH"_cc), testing::Contains("QUIT"));
    // What the bar shows is decided by the offer, which the framework applies when it draws.
    EXPECT_FALSE(bar->is_offered("DBCF"_cc));
    EXPECT_TRUE(bar->is_offered("QUIT"_cc));
}

TEST(Rights, TheFirstEntryOfACodeDecidesAndAnUnlistedCodeIsAllowed) {
    TBPURecord user{};
    user.right_codes[0] = "ALLE"_cc;
    user.right_masks[0] = UserRights(6);
    user.right_codes[1] = "ALLE"_cc;
    user.right_masks[1] = UserRights(1);
    // The result is the asked bits masked by the entry, not a yes or no: 1 & 6 is 0 and 2 & 6 is
    // 2. The second ALLE entry, with mask 1, would grant the first request if it were reached.
    EXPECT_EQ(get_command_right(user, "ALLE"_cc, 1), 0);
    EXPECT_EQ(get_command_right(user, "ALLE"_cc, 2), 2);
    EXPECT_EQ(get_command_right(user, "REGV"_cc, 1), not_restricted);
    // Every slot is filled, so no empty one can end the search early, and LAST is found only after
    // 255 other codes. Its mask 8 leaves 8 of the 9 asked for.
    for (std::size_t i = 0; i < user.right_codes.size(); ++i)
        user.right_codes[i] = i == 255 ? "LAST"_cc : "XXXX"_cc;
    user.right_masks[255] = UserRights(8);
    EXPECT_EQ(get_command_right(user, "LAST"_cc, 9), 8);
}

TEST(Rights, MembersStandForTheirArchive) {
    // A member's code keeps its last two letters and swaps the first two for those of its archive.
    // For a table only the MX member is mapped: MXAI becomes TBAI, but FMAI stays as it is. Codes
    // that are no member, such as APRI, come back unchanged.
    const std::pair<FourCharCode, FourCharCode> cases[] = {
        {"MXCF"_cc, "DBCF"_cc}, {"FMDF"_cc, "DBDF"_cc}, {"DBDF"_cc, "DBDF"_cc}, {"MXAI"_cc, "TBAI"_cc},
        {"TBAI"_cc, "TBAI"_cc}, {"MXMI"_cc, "DBMI"_cc}, {"FMDR"_cc, "DBDR"_cc}, {"MXCA"_cc, "DBCA"_cc},
        {"FMAI"_cc, "FMAI"_cc}, {"APRI"_cc, "APRI"_cc}};
    for (const auto& [member, archive] : cases)
        EXPECT_EQ(member_archive_code(member), archive) << code_to_text(member);

    // An archive or a table that only its declaration names is asked for its rights under its own code.
    renew_program_registry();
    // The declaration's `table` field decides the prefix. DBQZ sets it to false, so both MXQZ and
    // FMQZ lead to it. TBQY leaves it at its default and is treated as a table, so FMQY is
    // returned unchanged.
    declare_archive({.archive = "DBQZ"_cc, .list_member = 998, .record_member = 999, .table = false});
    declare_archive({.archive = "TBQY"_cc, .list_member = 996, .record_member = 997});
    const std::pair<FourCharCode, FourCharCode> declared[] = {{"MXQZ"_cc, "DBQZ"_cc},
                                                              {"FMQZ"_cc, "DBQZ"_cc},
                                                              {"MXQY"_cc, "TBQY"_cc},
                                                              {"TBQY"_cc, "TBQY"_cc},
                                                              {"FMQY"_cc, "FMQY"_cc}};
    for (const auto& [member, archive] : declared)
        EXPECT_EQ(member_archive_code(member), archive) << code_to_text(member);
}

} // namespace
