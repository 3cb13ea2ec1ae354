/*
 * Drives the program's configuration window page by page and compares three places that must
 * agree: the window, the preferences in memory and the preferences file. The fixture loads the
 * preferences and sets up printers, ports and forms before the window opens; tests that need
 * particular values put them in the file or in memory before calling `open`. "Configura" stores
 * the changes from all the pages together, and "Annulla" drops what was not stored. The helpers
 * read the file through a handle of their own, so they see what was really written.
 */
#include "app/print/page_setups.h"
#include "app/print/print_devices.h"
#include "app/procedures.h"
#include "app/shell/cash_register.h"
#include "app/shell/commands.h"
#include "app/shell/database_opening.h"
#include "app/shell/dictionary.h"
#include "app/shell/popup_lists.h"
#include "app/shell/pref_strings.h"
#include "app/shell/program_config.h"
#include "app/shell/program_prefs.h"
#include "app/shell/shell_state.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/program_registry.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/ui/forms/form_view.h"
#include "resources/resources.h"
#include "resources/shell/program_config.h"
#include "tests/driver/dialog_driver.h"
#include "tests/driver/form_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

// Checks the conversions between stored words and what the window offers, without opening it.
TEST(ProgramConfigValues, PosFlagsAddressAndFormLengthGoBothWays) {
    struct Case {
        std::uint32_t flags;
        PosChoices choices;
    };
    // Bits that the window does not show are not kept: 0x40 and 0x800 below.
    const Case cases[] = {
        {pos_flag::external_plu | pos_flag::local_plu_table | pos_flag::buffer_100, {2, 1, 1, false, false}},
        {pos_flag::slave_plu | pos_flag::buffer_400 | pos_flag::modem, {4, 0, 2, false, true}},
        {pos_flag::remote_plu_tables | pos_flag::automatic_reading | pos_flag::buffer_1000, {1, 2, 4, true, false}},
    };
    for (const Case& test : cases) {
        // Two unknown bits are mixed in; since the way back must give exactly `test.flags`, they
        // have to be dropped.
        const PosChoices read = pos_choices_from(test.flags | 0x40 | 0x800);
        EXPECT_EQ(read.plu, test.choices.plu) << test.flags;
        EXPECT_EQ(read.tables, test.choices.tables) << test.flags;
        EXPECT_EQ(read.buffer, test.choices.buffer) << test.flags;
        EXPECT_EQ(read.automatic_reading, test.choices.automatic_reading) << test.flags;
        EXPECT_EQ(read.modem, test.choices.modem) << test.flags;
        EXPECT_EQ(pos_flags_from(read), test.flags);
    }
    // None of the buffer bits is the largest buffer.
    EXPECT_EQ(pos_choices_from(0).buffer, 4u);

    // The first byte is the highest: 192, 168, 1, 20 are C0, A8, 01, 14 in hexadecimal.
    EXPECT_EQ(address_from_bytes({192, 168, 1, 20}), 0xC0A80114u);
    EXPECT_EQ(address_bytes(0xC0A80114u), (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
    // One word holds both kinds of choice: a negative number is a count of rows typed by the user,
    // here 50, while any other is the choice itself and the count is ignored.
    EXPECT_EQ(form_length_word(other_form_length, 50), -50);
    EXPECT_EQ(form_length_word(3, 50), 3);
}

// Runs while the fixture's `driver` is being built, so the resources are there before the
// dictionary and the window ask for them.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

// The native path of the preferences file, for a test that replaces the file on disk. The name
// must stay the one that `open_prefs_file` uses.
fs::path prefs_path() {
    FileSpec spec;
    EXPECT_OK(FAGetSpecialFolder(SpecialFolder::PerUser | SpecialFolder::Preferences, spec));
    spec.set_name("Moxal_Cli.tprf");
    std::string path;
    EXPECT_OK(native_path(spec, path));
    return path;
}

// "(none)" stands for a text that is not in the file, which keeps it apart from one stored empty.
std::string stored_string(FourCharCode name) {
    ResFile file;
    EXPECT_OK(open_prefs_file(file));
    std::string text;
    if (get_pref_string(file, name, text).failed())
        text = "(none)";
    (void)RFCloseFile(file);
    return text;
}

// Closes the file before returning, so that the window opened next finds the text there.
void store_string(FourCharCode name, std::string_view text) {
    ResFile file;
    ASSERT_OK(open_prefs_file(file));
    ASSERT_OK(put_pref_string(file, name, text));
    ASSERT_OK(RFCloseFile(file));
}

// Reads the block from the file, whereas `program_prefs()` gives the values in memory. The tests
// compare the two to tell a stored change from one that was merely made.
ProgramPrefs stored_prefs() {
    ResFile file;
    EXPECT_OK(open_prefs_file(file));
    ByteVector block;
    EXPECT_OK(RFLoadIntoBuffer(file, "CPGM"_cc, 1, block));
    (void)RFCloseFile(file);
    return program_prefs_from(block);
}

class ProgramConfig : public testing::Test {
protected:
    ProgramConfig() {
        // Keeps each report as its tag and number in one string, so a test can ask for none at all
        // or look for a tag.
        previous_ = set_error_reporter([this](ErrorCode code, FourCharCode tag, std::string_view, Severity) {
            reported.push_back(code_to_text(tag) + " " + std::to_string(code.value()));
        });
        EXPECT_OK(open_data_dictionary());
        EXPECT_OK(load_program_prefs());
        register_program_config(program_registry());
        // The shell's modules are copied from the preferences, so this has to follow their
        // loading.
        shell_state().modules = static_cast<std::uint16_t>(program_prefs().modules.get());
        load_print_devices();
        // Both calls need a vector to fill, but nothing reads it afterwards.
        std::vector<std::string> ports;
        build_port_list(ports, "lprp"_cc, false);
        build_port_list(ports, "lpos"_cc, true);
        // Done inside the driver's call, before any window with form fields is opened.
        driver.call([] {
            // A program that an earlier test started and left may have kept its database open.
            (void)close_database();
            FMInit(field_form_application, field_form_expression_hook);
        });
    }
    ~ProgramConfig() override {
        // The reporter captures `this` and must not outlive the fixture.
        set_error_reporter(previous_);
        // The callbacks that tests register refer to their local variables, which are gone by now,
        // so the driver is cleared before anything else is released.
        set_cash_register_driver({});
        free_print_devices();
        close_data_dictionary();
    }

    // Runs the command as the menu would and finds the window by its title, so no second window
    // with that title should be open.
    DialogDriver open() {
        driver.call([] { run_command("XPRO"_cc); });
        return DialogDriver(driver, driver.window("Configurazione del Programma"));
    }

    void page(DialogDriver& window, std::string_view name) { window.choose("TIPO", name); }

    void shoot(DialogDriver& window, int number) {
        // For looking at: build/screenshots/program_config-N.png.
        fs::create_directories(build_path("screenshots"));
        driver.screenshot(build_path("screenshots/program_config-" + std::to_string(number) + ".png").string(),
                          window.window());
    }

    std::vector<std::string> reported;
    ErrorReporter previous_;
    // Declared last and so destroyed first, while `reported` still exists.
    Driver driver{dialog_main_proc(registered_procedures())};
};

// Changes something on each page, saves once at the end, and checks the file, the shell and the
// window opened anew.
TEST_F(ProgramConfig, EveryPageStoresWhatItShowsAndTheFileKeepsIt) {
    store_string("path"_cc, "D:\\Dati");
    store_string("nrte"_cc, "0212345");
    DialogDriver window = open();
    EXPECT_EQ(window.text("PATH"), "D:\\Dati");
    window.press("Disconnessione autom. client");
    window.press("Contabilità");
    FormDriver(driver, window, "FM01").enter("ALLE", "22:30");
    const char* pages[] = {"Generali", "Stampanti", "Contabilità", "Magazzino", "Vendite", "Amministratore", "POS"};
    // The pages are numbered from 1 and the array from 0. The changes stay in the window while the
    // page turns, since nothing is saved inside the loop.
    for (int number = 1; number <= 7; ++number) {
        page(window, pages[number - 1]);
        shoot(window, number);
        if (number == 3) {
            window.choose("0104", "66 righe");
            window.press("Stampa i totali sui Registri IVA");
        } else if (number == 4) {
            window.press("Prezzo di Vendita");
        } else if (number == 5) {
            window.press("Fattura anche i DdT provvisori");
        } else if (number == 6) {
            FormDriver tuning(driver, window, "FM03");
            // TMFV stays closed to typing until it is unlocked, unlike MXCO below it.
            EXPECT_TRUE(tuning.is_protected("TMFV"));
            tuning.enter("MXCO", "12");
            for (const auto& [field, number_text] :
                 {std::pair{"IP01", "192"}, {"IP02", "168"}, {"IP03", "1"}, {"IP04", "20"}})
                tuning.enter(field, number_text);
        } else if (number == 7) {
            FormDriver link(driver, window, "FM06");
            link.enter("STCO", "COM2:9600");
            // Left blank on purpose: a blank here must not wipe the number already in the file.
            link.enter("TELE", "");
            link.enter("STRN", "ATZ");
            link.enter("MFCD", "mf1");
        }
    }
    window.press("Configura");
    EXPECT_THAT(reported, testing::IsEmpty());

    const ProgramPrefs stored = stored_prefs();
    // 0x4000 is the bit behind "Disconnessione autom. client", the button pressed at the start.
    EXPECT_EQ(stored.client_flags.get() & 0x4000, 0x4000);
    // Pressing "Contabilità" leaves the lowest bit clear. The shell's copy must follow on saving,
    // without a restart.
    EXPECT_EQ(stored.modules.get(), 0x1FFE);
    EXPECT_EQ(shell_state().modules, 0x1FFEu);
    // 22:30 is 22 * 60 + 30 = 1350 minutes, kept as 81,000,000 milliseconds since midnight.
    EXPECT_EQ(stored.automatic_backup_time.get(), (22 * 60 + 30) * 60 * 1000u);
    EXPECT_EQ(stored.ledger_form_length.get(), 6);
    EXPECT_EQ(stored.accounting_print_options.get(), 8);
    EXPECT_EQ(stored.vat_extraction.get(), 2);
    EXPECT_EQ(stored.invoice_provisional_notes.get(), 1);
    EXPECT_EQ(stored.largest_company_count.get(), 12);
    EXPECT_EQ(stored.fixed_server_address.get(), 0xC0A80114u);
    EXPECT_EQ(std::string(stored.cash_register_connection.data()), "COM2:9600");
    // Typed as "mf1": stored in capitals and filled with a blank to four characters. The window
    // shows it without the blank.
    EXPECT_EQ(std::string_view(stored.fiscal_register.data(), 4), "MF1 ");
    // Nobody changed the data folder, nor gave a number to dial: what the file had stays.
    EXPECT_EQ(stored_string("path"_cc), "D:\\Dati");
    EXPECT_EQ(stored_string("nrte"_cc), "0212345");
    EXPECT_EQ(stored_string("inim"_cc), "ATZ");
    EXPECT_EQ(stored_string("ffon"_cc), "Monaco");

    // Opened again, each page shows what was stored.
    window.press("Annulla");
    DialogDriver again = open();
    page(again, "POS");
    FormDriver link(driver, again, "FM06");
    EXPECT_EQ(link.text("STCO"), "COM2:9600");
    // The field was left blank before the save, yet the number kept in the file shows again.
    EXPECT_EQ(link.text("TELE"), "0212345");
    EXPECT_EQ(link.text("MFCD"), "MF1");
    page(again, "Amministratore");
    EXPECT_EQ(FormDriver(driver, again, "FM03").text("IP02"), "168");
}

TEST_F(ProgramConfig, TheLocationNumbersOfThePartnersFilesAreKeptAndABlankOneIsCleared) {
    store_string("glnr"_cc, "8000000000024");
    DialogDriver window = open();
    page(window, "Magazzino");
    FormDriver locations(driver, window, "FM05");
    EXPECT_EQ(locations.text("GLNR"), "8000000000024");
    locations.enter("GLNS", "8000000000017");
    // An emptied field is stored as an empty text. "(none)" from `stored_string` would mean that
    // the text had been removed instead.
    locations.enter("GLNR", "");
    shoot(window, 8);
    window.press("Configura");
    EXPECT_THAT(reported, testing::IsEmpty());
    EXPECT_EQ(stored_string("glns"_cc), "8000000000017");
    EXPECT_EQ(stored_string("glnr"_cc), "") << "unlike the other texts, a cleared number is cleared";
}

TEST_F(ProgramConfig, TheExtractionOfSerialNumbersKeepsItsCustomerArticleAndPeriodThroughASave) {
    // Written straight to the file, as no page has a field for these four.
    store_string("esmc"_cc, "C00007");
    store_string("esma"_cc, "VITE-M6");
    store_string("esmd"_cc, "01032025");
    store_string("esmf"_cc, "31032025");
    DialogDriver window = open();
    // Another setting changed and saved: the extraction's, which the window shows on no page, stay.
    page(window, "Magazzino");
    // The save needs a change to act on: "Configura" stays disabled while nothing in the window
    // has changed.
    FormDriver(driver, window, "FM05").enter("GLNS", "8000000000017");
    window.press("Configura");
    EXPECT_THAT(reported, testing::IsEmpty());
    EXPECT_EQ(stored_string("esmc"_cc), "C00007");
    EXPECT_EQ(stored_string("esma"_cc), "VITE-M6");
    EXPECT_EQ(stored_string("esmd"_cc), "01032025");
    EXPECT_EQ(stored_string("esmf"_cc), "31032025");
}

TEST_F(ProgramConfig, TheSettingsOfTheStatisticsFilesAreShownAndKeptOnTheirPages) {
    store_string("sicc"_cc, "C00001");
    store_string("flem"_cc, "sellout@brambilla.it");
    DialogDriver window = open();
    page(window, "Magazzino");
    FormDriver partners(driver, window, "FM08");
    EXPECT_EQ(partners.text("SICC"), "C00001");
    partners.enter("STPC", "0001234560");
    partners.enter("SICT", "Località Nuova");
    // Emptied on the page while the others are filled in, so one save both writes and clears.
    partners.enter("SICC", "");
    shoot(window, 9);
    page(window, "Vendite");
    FormDriver flash(driver, window, "FM09");
    EXPECT_EQ(flash.text("FLEM"), "sellout@brambilla.it");
    flash.enter("FLPC", "TRM000042");
    shoot(window, 10);
    window.press("Configura");
    EXPECT_THAT(reported, testing::IsEmpty());
    EXPECT_EQ(stored_string("stpc"_cc), "0001234560");
    // The accented letter is stored as the single byte E0 of Windows-1252, not as its two bytes in
    // UTF-8.
    EXPECT_EQ(stored_string("sict"_cc), "Localit\xe0 Nuova");
    EXPECT_EQ(stored_string("flpc"_cc), "TRM000042");
    EXPECT_EQ(stored_string("flem"_cc), "sellout@brambilla.it");
    EXPECT_EQ(stored_string("sicc"_cc), "") << "a cleared setting is cleared";
}

TEST_F(ProgramConfig, TheDataDiskStoresNoPathAndAChosenFolderDoes) {
    DialogDriver window = open();
    // These words are shown when no folder is stored. They are not a path and must never reach the
    // file.
    EXPECT_EQ(window.text("PATH"), "disco dei dati");
    window.press("Path");
    ASSERT_TRUE(driver.file_dialog());
    driver.cancel_file_dialog();
    EXPECT_EQ(window.text("PATH"), "disco dei dati");
    // Cancelling the folder dialog is no change, so there is still nothing to save.
    EXPECT_FALSE(window.is_enabled("Configura"));
    // Some other change allows a save while no folder is chosen, which proves that the words shown
    // are not stored.
    window.press("Disconnessione autom. client");
    window.press("Configura");
    EXPECT_FALSE(window.is_enabled("Configura"));
    EXPECT_EQ(stored_string("path"_cc), "(none)");

    fs::create_directories("dati");
    window.press("Path");
    // The folder is made in the current directory but chosen by its full path.
    driver.choose_file((fs::current_path() / "dati").string());
    EXPECT_TRUE(window.is_enabled("Configura"));
    window.press("Configura");
    EXPECT_THAT(stored_string("path"_cc), testing::HasSubstr("dati"));
}

TEST_F(ProgramConfig, AnotherHeightOfFormKeepsItsRowsAndCancelRestoresEveryClass) {
    DialogDriver window = open();
    page(window, "Stampanti");
    // The choice of form height opens once the printer is driven directly.
    EXPECT_FALSE(window.is_enabled("MNOR"));
    window.choose("PRTY", "Diretta");
    EXPECT_TRUE(window.is_enabled("MNOR"));
    window.choose("MNOR", "Altro...");
    FormDriver printer(driver, window, "FM02");
    EXPECT_FALSE(printer.is_protected("NRWS"));
    printer.enter("NRWS", "50");
    printer.enter("PRDE", "Stampante ESC/P");
    window.press("Configura");
    // The 50 rows typed are kept as -50, the same form as `form_length_word` gives. The next check
    // on the file shows that the save wrote it, and did not merely change it in memory.
    EXPECT_EQ(program_prefs().printer_classes[0].form_length.get(), -50);
    EXPECT_EQ(program_prefs().printer_classes[0].kind.get(), 2);
    EXPECT_EQ(stored_prefs().printer_classes[0].form_length.get(), -50);

    // What the second class was given by the switch is forgotten, on whichever page the window is cancelled.
    window.choose("PRNR", "2");
    EXPECT_EQ(window.text("MNOR"), "66 righe [11'']");
    EXPECT_TRUE(printer.is_protected("NRWS"));
    window.choose("PRTY", "Diretta");
    window.choose("STMP", "132 colonne");
    // Going back to the first class shows its own values, so the changes made to the second were
    // not mixed into it.
    window.choose("PRNR", "1");
    EXPECT_EQ(window.text("MNOR"), "Altro...");
    EXPECT_EQ(printer.text("NRWS"), "50");
    page(window, "Generali");
    window.press("Annulla");
    EXPECT_FALSE(driver.find_window("Configurazione del Programma"));
    // Kind and width are both back at 1, while the first class keeps what was saved before the
    // cancel.
    EXPECT_EQ(program_prefs().printer_classes[1].kind.get(), 1);
    EXPECT_EQ(program_prefs().printer_classes[1].width.get(), 1);

    DialogDriver again = open();
    page(again, "Stampanti");
    EXPECT_EQ(again.text("PRTY"), "Diretta");
    EXPECT_EQ(again.text("MNOR"), "Altro...");
    EXPECT_EQ(FormDriver(driver, again, "FM02").text("NRWS"), "50");
    EXPECT_EQ(FormDriver(driver, again, "FM02").text("PRDE"), "Stampante ESC/P");
}

TEST_F(ProgramConfig, WithoutAutomaticOrientationThePrintersSetUpsPerOrientationGoAndThePdfOnesStay) {
    {
        ResFile file;
        ASSERT_OK(open_prefs_file(file));
        // The content is never interpreted here; the test asks only whether each resource is still
        // in the file.
        for (const std::int32_t id : {1, 2, 3, 4, 5})
            ASSERT_OK(RFPutResource(file, "PAG2"_cc, id, bytes_of(std::string_view("impostazione"))));
        ASSERT_OK(RFCloseFile(file));
    }
    DialogDriver window = open();
    page(window, "Stampanti");
    window.press("Orientamento Carta Automatico");
    window.press("Configura");
    EXPECT_EQ(stored_prefs().automatic_orientation.get(), 0);
    ResFile file;
    ASSERT_OK(open_prefs_file(file));
    // Numbers 2 and 3 are removed, while 1, 4 and 5 stay. A load that fails is how a removed one
    // shows.
    for (const auto& [id, kept] : {std::pair{1, true}, {2, false}, {3, false}, {4, true}, {5, true}}) {
        ByteVector block;
        EXPECT_EQ(RFLoadIntoBuffer(file, "PAG2"_cc, id, block).succeeded(), kept) << id;
    }
}

TEST_F(ProgramConfig, TheUnlockKeyOpensTheTuningOnlyOnItsPageAndTheDisconnectionBitWins) {
    // 0x4001 is the disconnection bit and the lowest bit. It is set in memory before the window
    // opens, so the window starts from it.
    program_prefs().client_flags = 0x4001;
    DialogDriver window = open();
    // Pressed on the first page, where it must do nothing; the check on FLGS after the page turns
    // confirms it.
    driver.key("Ctrl+Up");
    page(window, "Amministratore");
    FormDriver tuning(driver, window, "FM03");
    EXPECT_TRUE(tuning.is_protected("FLGS"));
    EXPECT_FALSE(tuning.is_protected("MXCO"));
    driver.key("Ctrl+Up");
    EXPECT_FALSE(tuning.is_protected("FLGS"));
    // The key does not open everything: QRMC stays closed to typing.
    EXPECT_TRUE(tuning.is_protected("QRMC"));
    // 16385 is 0x4001, so the number typed still has the disconnection bit. The button on the
    // other page then switches it off, leaving 1: the button decides that bit, whatever the number
    // says.
    tuning.enter("FLGS", "16385");
    tuning.enter("POSZ", "20000");
    page(window, "Generali");
    window.press("Disconnessione autom. client");
    window.press("Configura");
    // The pool size is out of its range and takes its default, which the page then shows.
    EXPECT_EQ(stored_prefs().client_flags.get(), 0x0001);
    // 20000 is not kept as typed; the stored size is 307200, shown on the page with a dot for the
    // thousands.
    EXPECT_EQ(stored_prefs().request_pool_size.get(), 307200u);
    page(window, "Amministratore");
    EXPECT_EQ(tuning.text("POSZ"), "307.200");
    EXPECT_EQ(tuning.text("FLGS"), "1");
}

TEST_F(ProgramConfig, ARefusedNumberKeepsTheCaretAndStoresNothing) {
    DialogDriver window = open();
    page(window, "Amministratore");
    FormDriver tuning(driver, window, "FM03");
    tuning.enter("IP01", "300");
    // Leaving the field is what checks the number. The alert must be answered before the window
    // takes further keys.
    driver.key("Tab");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("da 0 a 255"));
    driver.answer("Correggi");
    EXPECT_EQ(tuning.current(), "IP01");
    // Neither saving nor another page gets past it: each says why again.
    for (const auto& step :
         std::vector<std::function<void()>>{[&] { window.press("Configura"); }, [&] { page(window, "Generali"); }}) {
        step();
        ASSERT_TRUE(driver.alert());
        driver.answer("Correggi");
        EXPECT_EQ(tuning.current(), "IP01");
    }
    EXPECT_TRUE(window.is_visible("FM03"));
    // The address is still 0 in the file: the refused save wrote none of it.
    EXPECT_EQ(stored_prefs().fixed_server_address.get(), 0u);
}

TEST_F(ProgramConfig, ExternalPluNeedATableAndOnlyAKnownRegisterIsLinked) {
    std::vector<std::string> calls;
    // Records the calls in order, so the test sees when the driver is closed and made again.
    // `calls` is captured by reference and has to stay alive until the callbacks are replaced.
    set_cash_register_driver({.create = [&](bool active) { calls.push_back(active ? "create active" : "create"); },
                              .destroy = [&] { calls.push_back("destroy"); },
                              .model_name = [] { return std::string("RCH Onda"); }});
    // Set in memory before the window opens, which then shows "Attivo" ticked.
    program_prefs().cash_register_active = 1;
    DialogDriver window = open();
    page(window, "POS");
    EXPECT_EQ(window.text("9TIC"), "RCH Onda");
    EXPECT_TRUE(window.is_checked("Attivo"));
    // The defaults: external PLU from the remote tables too, and a buffer of 400 receipts.
    EXPECT_TRUE(window.is_checked("Anche Remoti"));
    // RSBA belongs to the internal choice and is closed while "Esterni" holds; PLUE is the other
    // way round.
    EXPECT_FALSE(window.is_enabled("RSBA"));
    window.press("PLUM", "Interni");
    EXPECT_FALSE(window.is_enabled("PLUE"));
    EXPECT_TRUE(window.is_enabled("RSBA"));
    window.press("PLUM", "Esterni");
    // This clears the tick, so external PLU are left with neither table and the save is refused.
    window.press("Anche Remoti");
    window.press("Configura");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("Tabella Locale"));
    driver.answer("Correggi");
    // The file still holds the value from before, since a refused save writes nothing.
    EXPECT_EQ(stored_prefs().point_of_sale_flags.get(), 21u);
    window.press("Tabella Locale");
    window.choose("PDRI", "Fasy");
    // Choosing another type replaces the driver at once, before any save: the old one is destroyed
    // first, and the new one is created active because the link was on.
    EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "create active"}));
    window.press("Configura");
    EXPECT_EQ(stored_prefs().point_of_sale_flags.get(),
              pos_flag::external_plu | pos_flag::local_plu_table | pos_flag::buffer_400);
    EXPECT_EQ(stored_prefs().cash_register_type.get(), 2);
    EXPECT_EQ(stored_prefs().cash_register_active.get(), 1);

    // With no register the link is off, and the choices it needs cannot be made.
    set_cash_register_driver({});
    window.press("Annulla");
    DialogDriver without = open();
    page(without, "POS");
    EXPECT_FALSE(without.is_checked("Attivo"));
    EXPECT_FALSE(without.is_enabled("PLUM"));
    page(without, "Generali");
    // Any change will do; it gives the save something to act on. The save then writes the link as
    // off, where the file had 1.
    without.press("Disconnessione autom. client");
    without.press("Configura");
    EXPECT_THAT(reported, testing::IsEmpty());
    EXPECT_EQ(stored_prefs().cash_register_active.get(), 0);
}

// Since choosing a type replaces the driver at once, cancelling has to replace it back.
TEST_F(ProgramConfig, ACancelledRegisterTypeGivesBackTheDriverOfTheTypeThereWas) {
    std::vector<std::string> calls;
    set_cash_register_driver(
        {.create = [&](bool) { calls.push_back(std::to_string(program_prefs().cash_register_type.get())); },
         .destroy = [&] { calls.push_back("destroy"); },
         .model_name = [] { return std::string("RCH Onda"); }});
    program_prefs().cash_register_active = 1;
    program_prefs().cash_register_type = 1;
    for (const bool saved : {false, true}) {
        calls.clear();
        DialogDriver window = open();
        page(window, "POS");
        window.choose("PDRI", "Epson FP");
        if (saved)
            window.press("Configura");
        window.press("Annulla");
        // Once saved, the type stays; otherwise the driver of the type there was comes back.
        EXPECT_EQ(program_prefs().cash_register_type.get(), saved ? 3 : 1);
        const std::vector<std::string> kept{"destroy", "3"};
        // Type 1 is in use and 3 is chosen: destroy, create for 3. Cancelling without a save adds
        // destroy and create for 1; after a save, cancelling adds nothing.
        const std::vector<std::string> given_back{"destroy", "3", "destroy", "1"};
        EXPECT_EQ(calls, saved ? kept : given_back);
        // The pass that saves leaves type 3 in memory.
        program_prefs().cash_register_type = 1;
    }
}

TEST_F(ProgramConfig, AFileThatCannotBeWrittenIsReportedAndTheWindowStaysChanged) {
    DialogDriver window = open();
    window.press("Contabilità");
    // A folder takes the file's place under the same name, so opening it for writing fails. The
    // window is opened before this, while the preferences can still be read.
    fs::remove(prefs_path());
    fs::create_directories(prefs_path());
    window.press("Configura");
    // The failure is told once, under the tag SCPG.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_THAT(reported[0], testing::StartsWith("SCPG"));
    // The button stays enabled, so the user can try the save again.
    EXPECT_TRUE(window.is_enabled("Configura"));
    // The program works with what was confirmed, and the menus follow it.
    EXPECT_EQ(shell_state().modules, 0x1FFEu);
}

} // namespace
