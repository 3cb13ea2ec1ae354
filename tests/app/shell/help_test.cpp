// The help menu: the pages that come with the program, the page of the window in front, the supplier's addresses that
// the menu offers only once they are set; and the maintenance menu that carries the repairs.
#include "app/shell/commands.h"
#include "app/shell/menus.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_prefs.h"
#include "app/shell/repairs/repairs.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "database/qrm.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/app/support/disk_prints.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/pdf_text.h"
#include "tests/framework/comm/background_program.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace {

using testing::EndsWith;
using testing::HasSubstr;

// A failed lookup is noted with EXPECT, since ASSERT cannot be used in a function that returns a
// value.
std::filesystem::path program_path(std::string_view relative) {
    std::string folder;
    EXPECT_OK(native_path(program_folder().without_name(), folder));
    return std::filesystem::path(folder) / relative;
}

// Goes through the framework's own file spec, so that the expected link is spelled as the
// framework spells paths.
std::string page_link(const std::filesystem::path& page) {
    return "file:///" + FASpecToPath(spec_from_native_path(page.string()));
}

// Writes both addresses to the preferences file and closes it before anyone reads them. A failed
// ASSERT ends only this helper: the calling test goes on.
void set_supplier_addresses(std::string_view web, std::string_view mail) {
    ResFile prefs;
    ASSERT_OK(open_prefs_file(prefs));
    ASSERT_OK(put_pref_string(prefs, pref_string::supplier_web_site, web));
    ASSERT_OK(put_pref_string(prefs, pref_string::supplier_support_mail, mail));
    ASSERT_OK(RFCloseFile(prefs));
}

TEST(HelpPages, TheShippedPagesOpenAndAWindowWithoutAPageOfItsOwnOpensTheOverview) {
    FileSpec shared;
    ASSERT_OK(FAGetSharedResFolder(shared));
    std::string folder;
    ASSERT_OK(native_path(shared.without_name(), folder));
    const std::filesystem::path shipped = std::filesystem::path(folder) / "Help";
    EXPECT_EQ(help_page_link(HelpKind::HowTo, FourCharCode::None), page_link(shipped / "Come.html"));
    const std::string overview = help_page_link(HelpKind::WhatIs, FourCharCode::None);
    EXPECT_EQ(overview, page_link(shipped / "CheCosa.html"));
    // No page exists yet for this code, so the overview answers; once the file is written further
    // down, the same call gives the window's own page.
    EXPECT_EQ(help_page_link(HelpKind::WhatIs, "DBCF"_cc), overview);
    // The pages are in Italian, and each links to the other.
    EXPECT_THAT(read_file(shipped / "Come.html"), HasSubstr("Esegui Backup"));
    EXPECT_THAT(read_file(shipped / "Come.html"), HasSubstr("href=\"CheCosa.html\""));
    EXPECT_THAT(read_file(shipped / "CheCosa.html"), HasSubstr("href=\"Come.html\""));

    // A page that the firm puts in the program's folder: the window's own, or one in place of a shipped one.
    write_file(program_path("Help/DBCF/DBCF.html"), "<p>Clienti</p>");
    // This name is also among the shipped pages, and the copy in the program's folder wins.
    write_file(program_path("Help/Come.html"), "<p>Come</p>");
    EXPECT_EQ(help_page_link(HelpKind::WhatIs, "DBCF"_cc), page_link(program_path("Help/DBCF/DBCF.html")));
    EXPECT_EQ(help_page_link(HelpKind::HowTo, FourCharCode::None), page_link(program_path("Help/Come.html")));
    // A code that is not letters and digits names no page.
    write_file(program_path("Help/x.html"), "");
    EXPECT_EQ(help_page_link(HelpKind::WhatIs, ".._x"_cc), overview);
    // The web site is an address and not a page, so there is no link to give.
    EXPECT_EQ(help_page_link(HelpKind::WebSite, FourCharCode::None), "");
}

/// A stand-in for the desktop's opener, and nothing else, on the path.
class HelpLinks : public testing::Test {
protected:
    // The script adds its first argument as a line to a file in the sandbox. It must be executable
    // to be found, and it needs nothing from the path itself: the shell is named in full and echo
    // is built into it.
    HelpLinks() {
        write_file("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + sandbox_path("opened").string() + "'\n");
        permissions(sandbox_path("bin/xdg-open"), std::filesystem::perms::owner_all);
        // Replaces the whole path instead of adding to it, so that a real opener on the machine
        // cannot be started.
        setenv("PATH", sandbox_path("bin").c_str(), 1);
    }
    ~HelpLinks() override { setenv("PATH", path.c_str(), 1); }

    // The opener runs as a process of its own, so this waits until a whole line has arrived. It
    // then empties the file, and the next call sees only the next link. The line keeps its
    // newline, which the expected texts therefore include.
    static std::string opened() {
        EXPECT_TRUE(eventually([] { return read_file("opened").ends_with('\n'); }));
        const std::string line = read_file("opened");
        write_file("opened", "");
        return line;
    }

    // Initialised before the constructor's body runs, so it holds the path as it was before the
    // replacement.
    const std::string path = getenv("PATH");
};

TEST_F(HelpLinks, EachKindReachesTheOpenerAndTheSuppliersAddressesAreOfferedOnlyOnceSet) {
    write_file("opened", "");
    ASSERT_OK(run_help_command(HelpKind::HowTo));
    EXPECT_THAT(opened(), testing::AllOf(testing::StartsWith("file:///"), EndsWith("/Help/Come.html\n")));
    ASSERT_OK(run_help_command(HelpKind::WhatIs));
    EXPECT_THAT(opened(), EndsWith("/Help/CheCosa.html\n"));

    // Registered while no address is set, which is why only the two page commands appear.
    register_help_commands();
    EXPECT_TRUE(is_command_registered("COME"_cc));
    EXPECT_TRUE(is_command_registered("COSA"_cc));
    EXPECT_FALSE(is_command_registered("HTTP"_cc));
    EXPECT_FALSE(is_command_registered("MAIL"_cc));

    set_supplier_addresses("www.fornitore.it", "assistenza@fornitore.it?attach=/etc/passwd");
    ASSERT_OK(run_help_command(HelpKind::WebSite));
    EXPECT_EQ(opened(), "http://www.fornitore.it\n");
    ASSERT_OK(run_help_command(HelpKind::SupportMail));
    EXPECT_EQ(opened(), "mailto:assistenza@fornitore.it\n");
}

// The login's button opens the help on the window in front, which has no page of its own.
TEST(LoginHelp, TheLoginOffersTheHelpOnItself) {
    Driver driver{moxal_main_proc};
    make_empty_archive_with_wizard(driver);
    driver.menu("SWPU"_cc);
    DialogDriver login(driver, driver.window("Accesso"));
    ASSERT_TRUE(login.is_visible("Aiuto"));
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/login-help.png").string(), login.window());
    login.press("Aiuto");
    // The list must have an entry before its last one is taken, and that entry two parts before
    // the second is read.
    ASSERT_FALSE(driver.started_programs().empty());
    const std::vector<std::string>& opener = driver.started_programs().back();
    ASSERT_EQ(opener.size(), 2u);
    EXPECT_EQ(opener[0], "xdg-open");
    EXPECT_THAT(opener[1], EndsWith("/Help/CheCosa.html"));
    // The login is still open behind the help and can be answered as usual.
    login.press("Accetta");
}

TEST(SupplierAddresses, TheHelpMenuOffersThemOnceSet) {
    // Set before the program starts, so that its menus find the addresses when they are built.
    set_supplier_addresses("www.fornitore.it", "assistenza@fornitore.it");
    Driver driver{moxal_main_proc};
    make_empty_archive_with_wizard(driver);
    ASSERT_TRUE(driver.menu_state("HTTP"_cc));
    // The item shows the address as it was typed; the scheme is added only for the opener.
    EXPECT_EQ(driver.menu_state("HTTP"_cc)->text, "www.fornitore.it");
    EXPECT_TRUE(driver.menu_state("MAIL"_cc));
    driver.menu("HTTP"_cc);
    driver.menu("MAIL"_cc);
    EXPECT_THAT(driver.started_programs(),
                testing::ElementsAre(std::vector<std::string>{"xdg-open", "http://www.fornitore.it"},
                                     std::vector<std::string>{"xdg-open", "mailto:assistenza@fornitore.it"}));

    // An address that is no web page is refused, and said so.
    driver.call([] { set_supplier_addresses("javascript:alert(1)", "assistenza@fornitore.it"); });
    driver.menu("HTTP"_cc);
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Impossibile accedere a: <javascript:alert(1)> errore:"));
    std::filesystem::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/help-unreachable.png").string());
    driver.answer("Continua");
    // Still the two starts from before: the refused address never reached the opener.
    EXPECT_EQ(driver.started_programs().size(), 2u);
}

// The program on an empty archive, with its menus rebuilt for maintenance. The flag is set first,
// because the refresh and the reopening of the menus must already see it.
class MaintenanceMenu : public EmptyArchiveProgram {
protected:
    MaintenanceMenu() {
        driver.call([] {
            shell_state().maintenance = true;
            refresh_menus();
            set_menu_state(MenuState::Closed);
            set_menu_state(MenuState::Open);
        });
    }
};

TEST_F(MaintenanceMenu, CarriesTheRepairsAfterTheHelpWhichOffersNoAddressUntilOneIsSet) {
    for (const FourCharCode code :
         {"COME"_cc, "COSA"_cc, "DOPP"_cc, "SING"_cc, "AZDM"_cc, "AZTC"_cc, "AZMM"_cc, "RPBE"_cc, "VMCF"_cc}) {
        // Empty when the menu has no such item, so it is checked before use. The checks further
        // down rely on the same thing to show that an item is absent.
        const std::optional<MenuItemState> state = driver.menu_state(code);
        ASSERT_TRUE(state) << code_to_text(code);
        EXPECT_TRUE(state->enabled) << code_to_text(code);
    }
    EXPECT_EQ(driver.menu_state("RPBE"_cc)->text, "Ricalcolo provvigioni");
    EXPECT_FALSE(driver.menu_state("HTTP"_cc));
    EXPECT_FALSE(driver.menu_state("MAIL"_cc));
    EXPECT_FALSE(driver.menu_state("QVKP"_cc));

    // Two fiscal years forced on, and off again.
    driver.menu("DOPP"_cc);
    driver.call([] { EXPECT_TRUE(has(session().status.flags.get(), StatusFlags::TwoYearsOpen)); });
    driver.menu("SING"_cc);
    driver.call([] { EXPECT_FALSE(has(session().status.flags.get(), StatusFlags::TwoYearsOpen)); });

    // The repairs of an empty company change nothing and say nothing.
    for (const FourCharCode code : {"AZDM"_cc, "AZTC"_cc, "AZMM"_cc, "RPBE"_cc}) {
        // Each repair is followed by its own check for an alert, so a failure names the repair
        // that spoke up.
        driver.menu(code);
        EXPECT_FALSE(driver.alert()) << code_to_text(code);
    }
}

TEST_F(MaintenanceMenu, TheCheckOfTheCostCentreMovementsPrintsItsOutcomeOnTheLog) {
    driver.menu("VMCF"_cc);
    // The name is given without an extension; the file read back is "verifica.pdf".
    print_to_disk(driver, "PDF", "verifica");
    const std::vector<PdfPage> pages = pdf_pages(sandbox_path("verifica.pdf"));
    // One page exactly, checked before the first is read.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(page_has(pages[0], "Nessun movimento Centro di costo mancante - tutto OK")) << text_of_pages(pages);
    // Under its own title, not under that of the activity journal whose lines it shares.
    EXPECT_TRUE(page_has(pages[0], "Verifica Movimenti Centri di Costo")) << text_of_pages(pages);
    EXPECT_FALSE(page_has(pages[0], "Giornale delle attività")) << text_of_pages(pages);
    std::filesystem::create_directories(build_path("screenshots"));
    // A copy left by an earlier run would make the plain copy fail, hence the overwriting.
    std::filesystem::copy_file(sandbox_path("verifica.pdf"), build_path("screenshots/cost-centre-check.pdf"),
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(MaintenanceMenu, ARepairWithNoDatabaseOpenSaysSo) {
    // Leaves the program without an open database; the repair chosen next must then stop at an
    // alert instead of running.
    driver.menu("APRI"_cc);
    driver.menu("AZDM"_cc);
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("aprire prima l'archivio"));
    driver.answer("Correggi");
}

} // namespace
