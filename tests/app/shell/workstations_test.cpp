// The connected-workstations window and the diagnostics on the preset company: who may ask the others to close, the
// status file with the rows that fit a request, and the console's local commands and the database's.
#include "app/archives/archive_windows.h"
#include "app/program.h"
#include "app/shell/admin/admin.h"
#include "app/shell/commands.h"
#include "app/shell/connection.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/shell/shell_state.h"
#include "framework/runtime/files/folders.h"
#include "tests/app/support/preset_start.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/driver.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class Workstations : public testing::Test {
protected:
    Workstations() { start_on_preset_archive(driver); }

    DialogDriver open_window() {
        driver.menu("PDPD"_cc);
        return DialogDriver(driver, driver.window("Postazioni Collegate"));
    }

    Driver driver{moxal_main_proc};
};

TEST_F(Workstations, TheListShowsThisWorkstationAndAskingOneWaitsForARow) {
    DialogDriver window = open_window();
    EXPECT_EQ(window.maximum("LIST"), 1);
    const std::vector<std::string> row = window.row("LIST", 1);
    ASSERT_FALSE(row.empty());
    // Active, logged in, its id, its name.
    EXPECT_THAT(row.front(), testing::StartsWith("A   1  "));
    EXPECT_TRUE(window.is_enabled("Aggiorna"));
    EXPECT_TRUE(window.is_enabled("Richiedi Chiusura a Tutti"));
    EXPECT_FALSE(window.is_enabled("Richiedi Chiusura"));
    // This program does not exchange data between sites: the automatic removal is never offered.
    EXPECT_FALSE(window.is_enabled("CLO1"));
    EXPECT_FALSE(window.is_enabled("CLO2"));
    EXPECT_FALSE(window.is_visible("stop"));
    EXPECT_EQ(window.focus(), "FM01");
    window.select_row("LIST", 1);
    EXPECT_TRUE(window.is_enabled("Richiedi Chiusura"));
    EXPECT_TRUE(window.is_enabled("Inizia Log"));
    fs::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/workstations.png").string(), window.window());
    // The minutes keep the focus, and take it back after a button.
    window.press("Aggiorna");
    EXPECT_EQ(window.focus(), "FM01");
    // The database's word that the list changed is the window's to take, at once, though the count is the same.
    driver.call([] { (void)client_library_callback(ClientNotice::ClientListChanged, 0, 0, 0, 0); });
    driver.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(shell_state().workstations_changed);
    EXPECT_EQ(window.maximum("LIST"), 1);
    driver.key("Escape");
    EXPECT_FALSE(driver.find_window("Postazioni Collegate"));
}

TEST_F(Workstations, AUserRefusedTheRightOnlyRefreshes) {
    driver.call([] {
        TBPURecord& user = session().user;
        user.name = Text<40>("MAGAZZINO");
        user.right_codes[0] = "CLPD"_cc;
        user.right_masks[0] = static_cast<UserRights>(0);
    });
    DialogDriver window = open_window();
    window.select_row("LIST", 1);
    driver.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.is_enabled("Aggiorna"));
    EXPECT_FALSE(window.is_enabled("Richiedi Chiusura"));
    EXPECT_FALSE(window.is_enabled("Richiedi Chiusura a Tutti"));
    EXPECT_FALSE(window.is_enabled("Inizia Log"));
}

TEST_F(Workstations, ControlWithAskingAllDisconnectsThisWorkstationToo) {
    DialogDriver window = open_window();
    driver.hold(ModifierKeys::Control);
    window.press("Richiedi Chiusura a Tutti");
    driver.hold(ModifierKeys::None);
    EXPECT_FALSE(delayed_disconnect_pending()) << "no count-down starts";
    for (int i = 0; i < 4 && shell_state().connected; ++i)
        driver.advance(std::chrono::seconds(default_polling_seconds + 1));
    EXPECT_FALSE(shell_state().connected);
    if (driver.alert())
        driver.answer("Continua");
}

TEST_F(Workstations, TheStatusFileCountsTheRowsThatFitARequest) {
    std::string file;
    driver.call([&] {
        program_prefs().request_pool_size = 32000;
        ASSERT_OK(dump_db_status());
        ASSERT_OK(native_path(program_folder().with_name(session().company_name + "_status.txt"), file));
    });
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("TBTD - AZIE 0000000010\n"));
    EXPECT_THAT(text.str(), HasSubstr("TBPU - COMM 0000000001\n"));
    EXPECT_THAT(text.str(), HasSubstr("QRMLocalRequest ---> 226 bytes / Current PoolSize 32000 bytes\n"));
    // (32000 - 1898) / 322 and (32000 - 372) / 192, cut.
    EXPECT_THAT(text.str(), HasSubstr("Documenti Fiscali: testata 1672 riga 322 (max righe 93)\n"));
    EXPECT_THAT(text.str(), HasSubstr("Carico-Scarico: testata 146 riga 192 (max righe 164)\n"));

    // A file that cannot take its place is told, and the one before is left.
    fs::remove(file);
    fs::create_directories(fs::path(file) / "occupato");
    driver.call([] { EXPECT_NE(dump_db_status(), ok); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, HasSubstr("Il file di stato dell'archivio non si è potuto scrivere"));
    driver.answer("Correggi");
}

TEST_F(Workstations, TheConsoleRunsItsOwnCommandsByExactNameAndPassesOnTheRest) {
    // The maintenance menu holds it, at a start with Control held.
    driver.call([] { run_command("PDER"_cc); });
    DialogDriver console(driver, driver.window("PD Window"));
    const auto run = [&](std::string_view command) {
        console.enter("CMDS", command);
        driver.key("Return");
    };
    run("magic");
    EXPECT_EQ(console.maximum("LIST"), 2);
    EXPECT_EQ(console.row("LIST", 1).front(), "<CMD> magic");
    EXPECT_EQ(console.row("LIST", 2).front(), " no magic around here...");
    EXPECT_EQ(console.text("CMDS"), "");
    run("stat");
    EXPECT_EQ(console.maximum("LIST"), 2 + 24);
    EXPECT_EQ(console.row("LIST", 4).front(), " ====================================");
    EXPECT_EQ(console.row("LIST", 6).front(), " num_reqs" + std::string(9 + 14, ' ') + "0");
    // Only the exact name is the console's: the database answers that it does not know another.
    run("Stat");
    EXPECT_EQ(console.row("LIST", console.maximum("LIST")).front(), "comando sconosciuto");
    run("clients");
    EXPECT_THAT(console.row("LIST", console.maximum("LIST")).front(), HasSubstr(" 1 "));
    // "Stats" tells what the last record window showed.
    driver.call([] {
        ArchiveWindowsState& shown = archive_windows();
        shown.shown_archive = "DBCF"_cc;
        shown.shown_record_id = 12;
        shown.shown_rows_read = 3;
        shown.shown_rows_declared = 4;
    });
    console.press("Stats");
    const int last = static_cast<int>(console.maximum("LIST"));
    EXPECT_EQ(console.row("LIST", last - 3).front(), "db name DBCF");
    EXPECT_EQ(console.row("LIST", last - 2).front(), " recid" + std::string(12 + 13, ' ') + "12");
    EXPECT_EQ(console.row("LIST", last).front(), " nr det dich." + std::string(5 + 14, ' ') + "4");
    driver.call([] { console_print(std::string(200, 'x')); });
    EXPECT_EQ(console.row("LIST", console.maximum("LIST")).front(), std::string(127, 'x'));
    fs::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/console.png").string(), console.window());
}

TEST_F(Workstations, TheDebugWindowShowsTheMemoryAndTheWindowInFront) {
    driver.call([] { run_command("BUGS"_cc); });
    DialogDriver debug(driver, driver.window("Debug"));
    EXPECT_THAT(debug.text("DATA"), testing::StartsWith("Memoria disponibile: "));
    driver.advance(std::chrono::seconds(1));
    EXPECT_THAT(debug.text("FOCU"), HasSubstr("Focus: <Debug>"));
    driver.screenshot(build_path("screenshots/debug_window.png").string(), debug.window());
}

} // namespace
