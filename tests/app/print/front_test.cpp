/*
 * Drives the print dialog as a user would and checks what the print front end shows, writes and
 * reports. A test starts a report with driver.call, which returns while the dialog waits, then
 * presses its buttons and answers file dialogs and alerts. The report stores its PrintOutcome in
 * an optional, so an empty one means that the print has not ended. Errors go to a reporter that
 * records them, while alerts stay on the driver until answered. Files are checked in the folder
 * "stampe" of the sandbox, PDF files with the pdfinfo, pdffonts and pdftotext programs.
 */
#include "app/print/page_setups.h"
#include "app/print/print_devices.h"
#include "app/print/print_registration.h"
#include "app/print/print_state.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "framework/platform/printing.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"
#include "framework/runtime/system_error.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "framework/ui/windows/windows.h"
#include "resources/print/print_dialog.h"
#include "resources/resources.h"
#include "tests/app/print/front_reports.h"
#include "tests/app/print/port_cable.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

/// Files cannot grow beyond 4 KB while it lives.
class SmallFiles {
public:
    SmallFiles() {
        // Comes before the limit: by default SIGXFSZ ends the process at the first write beyond
        // it. Once ignored, that write fails with an error that the print can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again.
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SmallFiles() {
        // The reverse of the constructor: the old limit returns before the signal gets its default
        // action back.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    // A copy would restore the limit a second time, perhaps while the other object still needs it.
    SmallFiles(const SmallFiles&) = delete;
    SmallFiles& operator=(const SmallFiles&) = delete;

private:
    rlimit old_{};
};

namespace button {
// Part numbers in the dialog's button group, counted from 1, as button_point() takes them.
constexpr int cancel = 2;
constexpr int pause = 3;
} // namespace button

// The resources must be registered before the program starts. This runs while the fixture's
// `driver` member is initialised, ahead of the constructor's body.
ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// The names in the folder of the prints, hidden ones too.
std::vector<std::string> prints_folder() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox_path("stampe")))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, and the tests compare the names in sequence.
    std::ranges::sort(names);
    return names;
}

// Runs the whole program under a driver, with the data dictionary open and errors recorded. The
// members are built before the constructor's body, so the program exists when the dictionary opens
// and the reporter is set.
class PrintFront : public testing::Test {
protected:
    PrintFront() {
        fs::create_directory(sandbox_path("stampe"));
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_OK(open_data_dictionary());
        // Takes the place of the error box, so a test reads the code, tag and text without having
        // to answer a window. It captures `this`, so the destructor must put the old reporter back
        // before the fixture goes.
        previous_ = set_error_reporter([this](ErrorCode code, FourCharCode tag, std::string_view text, Severity) {
            reported.emplace_back(code, tag);
            reported_texts.emplace_back(text);
        });
    }
    ~PrintFront() override {
        // The running operation belongs to the program, which outlives a test that failed half way.
        clear_client_state();
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    /// Starts the report in the program and chooses a disk file of that kind in the dialog; returns when the print
    /// waits for the user again, or has ended.
    void start_disk_print(std::function<void()> report, std::string_view kind, const fs::path& file, int flushes = 0) {
        // `file` comes without its extension, as the user types it: "elenco" with kind "PDF" is
        // looked for as elenco.pdf. Looked up before the print starts, because the print creates
        // that file itself.
        const bool replaces = fs::exists(fs::path(file).replace_extension(kind == "PDF" ? ".pdf" : ".txt"));
        driver.call(std::move(report));
        print_dialog = driver.window("Stampa");
        DialogDriver dialog(driver, print_dialog);
        const DialogItem& buttons = dialog.item("butt");
        // Taken while the dialog is still idle. Once the print runs, a test clicks these points
        // without asking the dialog for its items.
        for (int part = 0; part < 3; ++part)
            button_points[part] =
                WMItemRectToWindow(dialog.dialog(), buttons.number, buttons.kind->read().parts.at(part).rect).center();
        // The disk must be chosen first: the list of file kinds is disabled for the other
        // destinations.
        dialog.press("Disco");
        dialog.choose("DIMO", kind);
        dialog.press("Stampa");
        ASSERT_TRUE(driver.file_dialog());
        // The pause is set just before the answer that lets the print run. That is the file name
        // for a new file, and the "Sì" of the alert for one that exists.
        if (flushes > 0 && !replaces)
            driver.pause_at_flush(flushes);
        driver.choose_file(file.string());
        if (replaces) {
            ASSERT_TRUE(driver.alert());
            if (flushes > 0)
                driver.pause_at_flush(flushes);
            driver.answer("Sì");
        }
    }

    // The same for the plain report of `rows` rows. `outcome` is held by reference and filled when
    // the report returns, so it must outlive the print.
    void start_disk_print(std::optional<PrintOutcome>& outcome, int rows, std::string_view kind, const fs::path& file,
                          int flushes = 0) {
        start_disk_print([&outcome, rows] { outcome = print_rows(rows); }, kind, file, flushes);
    }

    // Buttons count from 1 and the array from 0: pause, 3, is at index 2.
    Point button_point(int button) const { return button_points.at(static_cast<std::size_t>(button - 1)); }

    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    std::vector<std::string> reported_texts;
    WindowId print_dialog = WindowId::None;
    std::array<Point, 3> button_points{};
    Driver driver{dialog_main_proc(registered_procedures())};

private:
    ErrorReporter previous_;
};

TEST_F(PrintFront, TheDialogOffersWhatEachDestinationTakesAndAnswersFromTheKeyboard) {
    // Filled when prn_dialog returns. The call runs inside the program, so the test goes on while
    // the dialog is open.
    std::optional<PrintDestination> chosen;
    driver.call([&] { chosen = prn_dialog(10, "JOUR"_cc, 7); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    EXPECT_EQ(dialog.text("MESS"), "Accendere la stampante ed allineare la carta");
    const Rect desk = WMGetDeskRect(DeskFlags::ClientOnly);
    const Rect placed = WMGetClientRectInParent(dialog.window());
    // The gaps on the left and right may differ by one pixel, as they must when the space left
    // over is odd.
    EXPECT_LE(std::abs(placed.left - desk.left - (desk.right - placed.right)), 1) << "centred";
    EXPECT_LT(placed.top - desk.top, 80) << "near the top";
    fs::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/print-dialog.png").string(), dialog.window());
    // Without a printer each print starts on the screen; here the printer is chosen to walk every destination.
    const auto start_on_printer = [](DialogDriver& opened) {
        EXPECT_TRUE(opened.is_checked(platform::has_system_printer() ? "Stampante" : "Video"));
        opened.press("Stampante");
    };
    start_on_printer(dialog);
    EXPECT_EQ(dialog.value("PRNR"), 1);
    EXPECT_TRUE(dialog.is_enabled("PRNR"));
    EXPECT_FALSE(dialog.is_enabled("DIMO"));
    EXPECT_FALSE(dialog.is_visible("VALU")) << "the journal prints in one currency";
    EXPECT_FALSE(dialog.is_visible("INDI"));
    EXPECT_FALSE(dialog.is_enabled("Sospendi"));

    // The destinations go by the arrows, as the pop-ups do.
    EXPECT_EQ(dialog.focus(), "DEST");
    // From the printer the first step reaches the screen, which needs neither list, and the second
    // the disk, which enables the file kinds.
    driver.key("Down");
    EXPECT_FALSE(dialog.is_enabled("PRNR"));
    EXPECT_FALSE(dialog.is_enabled("DIMO"));
    driver.key("Down");
    EXPECT_TRUE(dialog.is_enabled("DIMO"));
    driver.key("Tab");
    EXPECT_EQ(dialog.focus(), "DIMO");
    driver.key("Down");
    EXPECT_EQ(dialog.value("DIMO"), 2);
    dialog.press("Video");
    EXPECT_FALSE(dialog.is_enabled("PRNR"));
    EXPECT_FALSE(dialog.is_enabled("DIMO"));
    dialog.press("Disco");
    EXPECT_FALSE(dialog.is_enabled("PRNR"));
    EXPECT_TRUE(dialog.is_enabled("DIMO"));
    // Leaving with Escape is an answer as well: the call returns None and the window closes.
    driver.key("Escape");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, PrintDestination::None);
    EXPECT_FALSE(driver.find_window("Stampa"));

    // Emptied, so that the answer of the second dialog cannot be taken for that of the first.
    chosen.reset();
    driver.call([&] { chosen = prn_start(10, "TBAI"_cc); });
    DialogDriver second(driver, driver.window("Stampa"));
    EXPECT_TRUE(second.is_visible("VALU"));
    start_on_printer(second);
    EXPECT_TRUE(second.is_enabled("PRNR"));
    // Either currency may be current at this point, so the test reads it and expects the button to
    // switch to the other one.
    const bool second_currency = has(print_state().flags, PrintFlag::SecondCurrency);
    second.press(second_currency ? "In Euro" : "In Lire");
    EXPECT_NE(has(print_state().flags, PrintFlag::SecondCurrency), second_currency);
    EXPECT_TRUE(second.is_visible(second_currency ? "In Lire" : "In Euro"));
    // Control and Shift held at the start ask for the diagnostic print, which the user is told of.
    driver.hold(ModifierKeys::Control | ModifierKeys::Shift);
    second.press("Stampa");
    // Let go before the alert is answered, so the keys that follow arrive without modifiers.
    driver.hold(ModifierKeys::None);
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("diagnostica"));
    driver.answer("Continua");
    EXPECT_TRUE(print_state().diagnostic);
    // The destination is known only after the alert is answered. The dialog stays open and now
    // shows the progress bar and the pause button.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, PrintDestination::Printer);
    EXPECT_TRUE(second.is_visible("INDI"));
    EXPECT_FALSE(second.is_enabled("DEST"));
    EXPECT_TRUE(second.is_enabled("Sospendi"));
    EXPECT_EQ(second.text("MESS"), "Stampa in corso...");
    // The keyboard goes on with the buttons; a resumed print stays as it started.
    EXPECT_EQ(second.focus(), "butt");
    driver.key("Right");
    driver.key("Space");
    EXPECT_EQ(second.text("MESS"), "Stampa Sospesa");
    driver.key("Return");
    EXPECT_EQ(second.text("MESS"), "Stampa in corso...");
    // Resuming with no modifiers held must not clear what was asked for at the start.
    EXPECT_TRUE(print_state().diagnostic);
    // No report runs behind prn_start here, so the test closes the dialog itself.
    driver.call([] { prn_close_dialog(); });
    EXPECT_FALSE(driver.find_window("Stampa"));
}

TEST_F(PrintFront, OneLongOperationAtATime) {
    // The first operation is declared directly, as it meets no obstacle. The second goes through
    // the driver, because it waits for an answer to its alert.
    ASSERT_OK(declare_client_state("GIOR"_cc));
    std::optional<ErrorCode> second;
    driver.call([&] { second = declare_client_state("JOUR"_cc); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un'altra operazione"));
    driver.answer("Correggi");
    EXPECT_EQ(second, ErrorCode(-1));
    EXPECT_EQ(driver.take_beeps(), 1);
    // The refused declaration leaves the first operation in place. Only after clear_client_state()
    // can JOUR be declared.
    EXPECT_EQ(running_client_state(), "GIOR"_cc);
    clear_client_state();
    EXPECT_OK(declare_client_state("JOUR"_cc));
    clear_client_state();
}

TEST_F(PrintFront, AMissingLayoutIsShownWithItsCodeAndPrintsNothing) {
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3, "NOLA"_cc); });
    DialogDriver(driver, driver.window("Stampa")).press("Video");
    // Return presses the default button, which starts the print on the screen.
    driver.key("Return");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Refused);
    // The tag is the code of the layout asked for, so the message names what is missing.
    EXPECT_THAT(reported, testing::ElementsAre(std::pair{msg::print_layout_missing, "NOLA"_cc}));
    EXPECT_THAT(reported_texts, testing::ElementsAre(testing::HasSubstr("manca nel dizionario dati")));
    EXPECT_FALSE(driver.find_window("Stampa"));
    // A refused print must also give up its place as the running operation, or the next one would
    // be turned away.
    EXPECT_EQ(running_client_state(), FourCharCode::None);
}

TEST_F(PrintFront, DamagedPrintModulesAreToldOfAndTheDictionarysLayoutIsLookedFor) {
    std::string modules;
    ASSERT_OK(native_path(program_folder().with_name("QuenMod.edic"), modules));
    // Plain text where a resource file is expected, so the modules cannot be opened.
    write_file(modules, "non sono moduli");
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3); });
    DialogDriver(driver, driver.window("Stampa")).press("Video");
    driver.key("Return");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("danneggiato"));
    driver.answer("Continua");
    ASSERT_TRUE(outcome);
    // After the warning the search goes on in the dictionary. That has no PROV either, so the
    // print ends as one whose layout is missing.
    EXPECT_EQ(*outcome, PrintOutcome::Refused);
    EXPECT_THAT(reported, testing::ElementsAre(std::pair{msg::print_layout_missing, "PROV"_cc}));
}

TEST_F(PrintFront, DamagedPicturesOfThePrintModulesAreToldOfOnce) {
    write_modules();
    ResFile file;
    ASSERT_OK(RFOpenFile(file, program_folder().with_name("QuenMod.edic"), ResOpen::ReadWrite));
    // The file stays a valid resource file with a good layout; only its resource "sdrt" is
    // unreadable.
    ASSERT_OK(RFPutResource(file, "sdrt"_cc, 0, bytes_of(std::string_view("non sono figure"))));
    ASSERT_OK(RFCloseFile(file));
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3); });
    DialogDriver(driver, driver.window("Stampa")).press("Video");
    driver.key("Return");
    // Told through the error reporter and not by an alert, unlike modules that cannot be opened at
    // all.
    EXPECT_FALSE(driver.alert());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Refused);
    // Exactly two reports: the pictures once, then the layout, which is not taken from the damaged
    // modules and is not in the dictionary.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].second, "EMOD"_cc);
    EXPECT_EQ(reported[1], (std::pair{msg::print_layout_missing, "PROV"_cc}));
}

TEST_F(PrintFront, TheUsersLayoutPrintsOnlyWhenItIsOfTheDictionarysVersion) {
    // The dictionary's own layout of the report, version 1.
    const std::string dictionary = sandbox_path("dizionario.tdic").string();
    write_layout_file(dictionary, 1, false, "Riga del dizionario");
    // Swaps the file under the global dictionary, so the program finds the test's PROV there. The
    // fixture's destructor closes it like the usual one.
    ASSERT_OK(RFCloseFile(data_dictionary().file));
    ASSERT_OK(RFOpenFile(data_dictionary().file, spec_from_native_path(dictionary), ResOpen::Read));
    struct Case {
        std::uint32_t version;
        const char* file;
        const char* printed;
    };
    // Both files hold PROV, and the row text tells which was used. Version 1 matches the
    // dictionary and prints the user's row; version 2 warns and prints the dictionary's.
    for (const Case& test : {Case{1, "stessa", "Riga stampata"}, Case{2, "altra", "Riga del dizionario"}}) {
        SCOPED_TRACE(test.file);
        write_modules(test.version);
        std::optional<PrintOutcome> outcome;
        start_disk_print(outcome, 2, "Testo", sandbox_path("stampe") / test.file);
        // The print stands at this alert with `outcome` still empty, and runs to its end once it
        // is answered.
        if (test.version != 1) {
            ASSERT_TRUE(driver.alert());
            EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un'altra versione"));
            driver.answer("Continua");
        }
        EXPECT_FALSE(driver.alert());
        ASSERT_EQ(outcome, PrintOutcome::Completed);
        EXPECT_THAT(read_file(sandbox_path("stampe") / (std::string(test.file) + ".txt")),
                    testing::HasSubstr(test.printed));
    }
}

// Without a printer the dialog starts on the screen; one chosen all the same is answered by a message box, never
// by the error box that offers to leave the program.
TEST_F(PrintFront, WithoutAPrinterTheDialogProposesTheScreenAndThePrinterSaysSo) {
    if (platform::has_system_printer())
        GTEST_SKIP() << "this machine has a printer";
    // The layout is there, so what stops this print is the lack of a printer and not a missing
    // layout.
    write_modules();
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    EXPECT_TRUE(dialog.is_checked("Video"));
    dialog.press("Stampante");
    driver.key("Return");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("stampare a video o su disco"));
    driver.answer("Correggi");
    ASSERT_TRUE(outcome);
    // Failed and not Refused: the print was accepted and its output could not be opened. Nothing
    // reaches the reporter, since the alert has told the user.
    EXPECT_EQ(*outcome, PrintOutcome::Failed);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(running_client_state(), FourCharCode::None);
}

TEST_F(PrintFront, ADiskPrintIsWrittenWholeUnderTheNameChosen) {
    write_modules();
    session().company_name = "DITTA";
    for (const auto& [kind, name] : {std::pair{"PDF", "elenco.pdf"}, std::pair{"Testo", "elenco.txt"}}) {
        SCOPED_TRACE(kind);
        // A file of that name makes the print ask before replacing it, which start_disk_print
        // answers with "Sì".
        write_file(sandbox_path("stampe") / name, "stampa di ieri");
        std::optional<PrintOutcome> outcome;
        start_disk_print(outcome, 120, kind, sandbox_path("stampe/elenco"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, PrintOutcome::Completed);
        EXPECT_THAT(reported, testing::IsEmpty());
        // Only the file chosen: the temporary names have gone.
        EXPECT_THAT(prints_folder(), testing::Contains(name));
        EXPECT_FALSE(
            std::ranges::any_of(prints_folder(), [](const std::string& file) { return file.starts_with("."); }));

        std::string text = read_file(sandbox_path("stampe") / name);
        if (std::string_view(kind) == "PDF") {
            EXPECT_TRUE(text.starts_with("%PDF"));
            // pdffonts prints one line for each font below its titles. It is run on the finished
            // file, as another program would read it.
            const ProgramResult fonts = run_program({"pdffonts", (sandbox_path("stampe") / name).string()});
            // The fonts travel with the file: after the two lines of titles, each font says "yes" to embedded.
            std::istringstream lines(fonts.output);
            int font_count = 0;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream words(line);
                const std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
                // Counted from the end, because a font's type may hold a blank, as in "CID
                // TrueType". The last five words are embedded, subset, unicode and the two numbers
                // of the object.
                if (++font_count > 2 && columns.size() >= 5) {
                    EXPECT_EQ(columns[columns.size() - 5], "yes") << line;
                }
            }
            // The two title lines count as well, so more than 2 means that at least one font was
            // listed.
            EXPECT_GT(font_count, 2);
            // The "-" sends the text to standard output, so both kinds of file are checked by the
            // same lines below.
            const ProgramResult shown = run_program({"pdftotext", (sandbox_path("stampe") / name).string(), "-"});
            ASSERT_EQ(shown.exit_code, 0);
            text = shown.output;
        }
        // The page header carries the company archive's name.
        EXPECT_THAT(text, testing::HasSubstr("Elenco di prova"));
        EXPECT_THAT(text, testing::HasSubstr("DITTA"));
        EXPECT_THAT(text, testing::HasSubstr("Riga stampata"));
    }
    // The session belongs to the program and not to the test, so the name is taken out again.
    session().company_name.clear();
}

TEST_F(PrintFront, AFolderThatCannotBeWrittenIsToldBeforeTheReportRuns) {
    write_modules();
    std::optional<PrintOutcome> outcome;
    // Started by hand and not with start_disk_print, which expects the print to run after the file
    // is chosen.
    driver.call([&] { outcome = print_rows(3); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Disco");
    dialog.choose("DIMO", "PDF");
    dialog.press("Stampa");
    ASSERT_TRUE(driver.file_dialog());
    // The /proc file system takes no new files, whoever the user is, so this fails even for root.
    driver.choose_file("/proc/elenco");
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("non si possono creare"));
    driver.answer("Correggi");
    // Still empty: the report has not run a single row, and the dialog is back in its first state.
    EXPECT_FALSE(outcome);
    EXPECT_EQ(dialog.text("MESS"), "Accendere la stampante ed allineare la carta");
    EXPECT_TRUE(dialog.is_enabled("DEST")) << "the user chooses again";

    // Disk and PDF remain chosen, so pressing "Stampa" is enough to ask for a file again.
    dialog.press("Stampa");
    ASSERT_TRUE(driver.file_dialog());
    driver.choose_file(sandbox_path("stampe/elenco").string());
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    // The folder holds the second file and nothing else, so the first attempt left no trace in it.
    EXPECT_THAT(prints_folder(), testing::ElementsAre("elenco.pdf"));
}

TEST_F(PrintFront, DiskPagesAreA4AndAReportWithoutRowsLeavesOneEmptyPage) {
    // Both turns write the same name, so the second replaces the first. The sizes are in points,
    // with width and height exchanged for landscape.
    for (const auto& [landscape, size] : {std::pair{false, "595 x 840 pts"}, std::pair{true, "840 x 595 pts"}}) {
        write_modules(1, landscape);
        std::optional<PrintOutcome> outcome;
        start_disk_print(outcome, 0, "PDF", sandbox_path("stampe/vuota"));
        ASSERT_EQ(outcome, PrintOutcome::Completed);
        const ProgramResult info = run_program({"pdfinfo", sandbox_path("stampe/vuota.pdf").string()});
        ASSERT_EQ(info.exit_code, 0);
        // A report of 0 rows still gives a page, so the file can be opened.
        EXPECT_THAT(info.output, testing::ContainsRegex("Pages: +1\n"));
        EXPECT_THAT(info.output, testing::HasSubstr(size));
    }
}

TEST_F(PrintFront, AReportWithoutRowsShowsThePageHeaderOnItsPage) {
    write_modules();
    session().company_name = "DITTA";
    for (const auto& [kind, name] : {std::pair{"PDF", "vuota.pdf"}, std::pair{"Testo", "vuota.txt"}}) {
        SCOPED_TRACE(kind);
        std::optional<PrintOutcome> outcome;
        start_disk_print(outcome, 0, kind, sandbox_path("stampe/vuota"));
        ASSERT_EQ(outcome, PrintOutcome::Completed);
        const fs::path file = sandbox_path("stampe") / name;
        // A PDF is turned into text first; the text file is read as it is.
        const std::string text =
            std::string_view(kind) == "PDF" ? run_program({"pdftotext", file.string(), "-"}).output : read_file(file);
        EXPECT_THAT(text, testing::HasSubstr("Elenco di prova"));
        EXPECT_THAT(text, testing::HasSubstr("DITTA"));
        // The header comes from print.header(), which runs before the loop; with 0 rows the row
        // band is not printed at all.
        EXPECT_THAT(text, testing::Not(testing::HasSubstr("Riga stampata")));
    }
    session().company_name.clear();
}

TEST_F(PrintFront, APdfFileIsOnThePaperOfThePdfSetUpForItsOrientation) {
    // Letter for the portrait layouts, A5 for the landscape ones.
    const platform::PrinterSettings letter{.paper_width = 8500, .paper_height = 11000};
    // The paper is given upright and turned by `landscape`: 8270 becomes 595 points of width and
    // 5830 becomes 419 of height, fractions cut.
    const platform::PrinterSettings a5{.landscape = true, .paper_width = 5830, .paper_height = 8270};
    ResFile prefs;
    ASSERT_OK(open_prefs_file(prefs));
    ASSERT_OK(
        RFPutResource(prefs, page_setup_type, static_cast<std::int32_t>(PageSetupId::PdfPortrait), letter.to_block()));
    ASSERT_OK(
        RFPutResource(prefs, page_setup_type, static_cast<std::int32_t>(PageSetupId::PdfLandscape), a5.to_block()));
    // Closed before the program is told to read the set-ups, so it finds both resources in the
    // file.
    ASSERT_OK(RFCloseFile(prefs));
    // The program reads the set-ups as it starts.
    driver.call([] { register_print_front(); });
    for (const auto& [landscape, size] : {std::pair{false, "612 x 792 pts"}, std::pair{true, "595 x 419 pts"}}) {
        write_modules(1, landscape);
        std::optional<PrintOutcome> outcome;
        start_disk_print(outcome, 3, "PDF", sandbox_path("stampe/lettera"));
        ASSERT_EQ(outcome, PrintOutcome::Completed);
        const ProgramResult info = run_program({"pdfinfo", sandbox_path("stampe/lettera.pdf").string()});
        ASSERT_EQ(info.exit_code, 0);
        EXPECT_THAT(info.output, testing::HasSubstr(size)) << landscape;
    }
}

TEST_F(PrintFront, EachDocumentStartsAPageOfItsOwn) {
    write_modules();
    std::optional<PrintOutcome> outcome;
    // One row for each document, far less than a page, so three pages can only come from the calls
    // of new_page().
    start_disk_print([&] { outcome = print_documents(3); }, "PDF", sandbox_path("stampe/fatture"));
    ASSERT_EQ(outcome, PrintOutcome::Completed);
    const ProgramResult info = run_program({"pdfinfo", sandbox_path("stampe/fatture.pdf").string()});
    EXPECT_THAT(info.output, testing::ContainsRegex("Pages: +3\n"));
}

TEST_F(PrintFront, ARoutineThatLeavesEarlyClosesThePrintAndWritesNothing) {
    write_modules();
    // Returns without finish(), so ReportPrint's destructor has to close the dialog, free the
    // running operation and remove the unfinished file.
    start_disk_print([] { (void)print_rows(10, "PROV"_cc, "RIGA"_cc, true); }, "PDF", sandbox_path("stampe/elenco"));
    EXPECT_FALSE(driver.find_window("Stampa"));
    EXPECT_EQ(running_client_state(), FourCharCode::None);
    EXPECT_THAT(prints_folder(), testing::IsEmpty());
    EXPECT_THAT(reported, testing::IsEmpty());
}

TEST_F(PrintFront, ABandThatFailsStopsThePrintAndIsShownOnce) {
    write_modules();
    std::optional<PrintOutcome> outcome;
    // The layout exists but has no band NOBA. The loop stops at the first failure, so 50 rows give
    // one report and not 50.
    start_disk_print([&] { outcome = print_rows(50, "PROV"_cc, "NOBA"_cc); }, "PDF", sandbox_path("stampe/elenco"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Failed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front().first, msg::print_band_failed);
    // What to do, and the band that is not there by its number.
    EXPECT_THAT(reported_texts.front(), testing::HasSubstr("errore nel modulo di stampa"));
    EXPECT_THAT(reported_texts.front(), testing::HasSubstr(std::to_string(ER_NOT_FOUND.value())));
    EXPECT_THAT(prints_folder(), testing::IsEmpty());
}

TEST_F(PrintFront, PauseHoldsThePrintCancelStopsItAndLeavesTheOldFile) {
    write_modules();
    // The old content shows later whether the cancelled print touched the file.
    write_file(sandbox_path("stampe/elenco.pdf"), "vecchio");
    std::optional<PrintOutcome> outcome;
    // Long enough to be stopped twice: the driver holds it at the 20th flush, and again after the
    // user resumes it.
    start_disk_print(outcome, 2000, "PDF", sandbox_path("stampe/elenco"), 20);
    // An empty outcome proves that the print is still in the middle of its rows.
    ASSERT_FALSE(outcome);
    // While the print runs, the buttons are clicked where they were: looking for them would let the print run on.
    driver.click(print_dialog, button_point(button::pause));
    DialogDriver dialog(driver, print_dialog);
    EXPECT_EQ(dialog.text("MESS"), "Stampa Sospesa");
    fs::create_directories(build_path("screenshots"));
    driver.screenshot(build_path("screenshots/print-dialog-paused.png").string(), print_dialog);
    // While paused the start button serves to resume, and the pause button has nothing to do.
    EXPECT_TRUE(dialog.is_enabled("Stampa"));
    EXPECT_FALSE(dialog.is_enabled("Sospendi"));
    const std::int64_t held_at = dialog.value("INDI");
    driver.advance(std::chrono::seconds(2));
    EXPECT_EQ(dialog.value("INDI"), held_at) << "a paused print stands still";
    EXPECT_FALSE(outcome);

    // Another print meanwhile is refused, and leaves this one's bar alone.
    for (const auto& report : std::initializer_list<std::function<PrintOutcome()>>{
             [] { return print_rows(1); }, [] { return print_counted_late(7); },
             [] { return print_finished_unstarted(); }}) {
        std::optional<PrintOutcome> second;
        driver.call([&] { second = report(); });
        ASSERT_TRUE(driver.alert());
        EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un'altra operazione"));
        driver.answer("Correggi");
        EXPECT_EQ(second, PrintOutcome::Refused);
        // print_counted_late asks for a total of 7. The 2000 of the paused print must stand, or
        // its bar would jump.
        EXPECT_EQ(print_state().record_total, 2000);
        EXPECT_EQ(dialog.value("INDI"), held_at);
    }
    // The call succeeds and does nothing, because the running print belongs to PROV. The print
    // resumes below.
    EXPECT_EQ(cancel_running_print("JOUR"_cc), ok) << "another window stops only its own print";

    // Set before the print resumes, so that it is held again while some of its rows are still to
    // come.
    driver.pause_at_flush(20);
    dialog.press("Stampa");
    ASSERT_FALSE(outcome);
    // The bar has moved on from where the pause held it, so the print went on from there.
    EXPECT_GT(dialog.value("INDI"), held_at);
    driver.click(print_dialog, button_point(button::cancel));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Cancelled);
    // The print writes under a temporary name and takes the chosen one only when complete, so
    // cancelling leaves the old file whole and no other beside it.
    EXPECT_EQ(read_file(sandbox_path("stampe/elenco.pdf")), "vecchio");
    EXPECT_THAT(prints_folder(), testing::ElementsAre("elenco.pdf"));
    EXPECT_THAT(reported, testing::IsEmpty());

    // The next print starts.
    outcome.reset();
    // Shows that the cancelled print gave up its place as the running operation.
    start_disk_print(outcome, 5, "PDF", sandbox_path("stampe/nuovo"));
    EXPECT_EQ(outcome, PrintOutcome::Completed);
}

TEST_F(PrintFront, ADiskPrintWhoseWritesFailSaysSoOnceAndKeepsTheOldFile) {
    write_modules();
    for (const auto& [kind, name] : {std::pair{"PDF", "elenco.pdf"}, std::pair{"Testo", "elenco.txt"}}) {
        SCOPED_TRACE(kind);
        // The fixture serves both kinds, so the errors of the first are removed before those of
        // the second are counted.
        reported.clear();
        write_file(sandbox_path("stampe") / name, "vecchio");
        std::optional<PrintOutcome> outcome;
        {
            // Writes beyond 4 KB fail: a disk that is full, or a quota.
            const SmallFiles limit;
            start_disk_print(outcome, 600, kind, sandbox_path("stampe/elenco"));
        }
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, PrintOutcome::Failed);
        // Many writes fail after the first, but the user is told once.
        EXPECT_EQ(reported.size(), 1u);
        EXPECT_EQ(read_file(sandbox_path("stampe") / name), "vecchio");
        EXPECT_FALSE(
            std::ranges::any_of(prints_folder(), [](const std::string& file) { return file.starts_with("."); }));
    }
}

/// The printer classes 1 and 2 on the serial port of the test cable, with definitions that are gone and that are there.
class PrintFrontOnPort : public PrintFront, public PrinterCable {
protected:
    PrintFrontOnPort() {
        // The definitions are loaded before the classes that refer to them by number are set.
        load_print_devices();
        program_prefs().printer_classes[0] = {.kind = 2, .port = 1, .form_length = 1, .width = 1, .definition = 7};
        program_prefs().printer_classes[1] = {.kind = 2, .port = 1, .form_length = 1, .width = 1, .definition = 2};
    }
    ~PrintFrontOnPort() override {
        // The preferences are global, so the classes set above go back to what they were before
        // the devices are freed.
        program_prefs() = saved_;
        free_print_devices();
    }

private:
    // Initialised before the constructor's body changes the classes, so it holds the preferences
    // as they were.
    ProgramPrefs saved_ = program_prefs();
};

TEST_F(PrintFrontOnPort, AClassWhoseDefinitionHasGonePrintsWithTheFirst) {
    write_modules();
    session().company_name = "DITTA";
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(2); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    // Class 1 asks for definition 7, which is not there, so the dialog already shows the name of
    // the first definition.
    EXPECT_EQ(dialog.text("P002"), "Diretta");
    dialog.choose("PRNR", "2");
    EXPECT_EQ(dialog.text("P002"), "Stampante ESC/P");
    // Back to class 1, so that the print itself goes through the replacement and not only the name
    // in the dialog.
    dialog.choose("PRNR", "1");
    dialog.press("Stampa");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Completed);
    EXPECT_THAT(reported, testing::IsEmpty());
    // The plain text definition, the first: no control codes.
    EXPECT_EQ(received(), "Elenco di prova DITTA     \r\nRiga stampata\r\nRiga stampata\r\n\f");
    session().company_name.clear();
}

TEST_F(PrintFrontOnPort, APortThatDoesNotOpenSaysWhatToCheck) {
    write_modules();
    // Points COM1 at a device that does not exist, so opening the port fails when the print
    // starts.
    write_file("home/moxal/ports.conf", "COM1=no-printer\n");
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(2); });
    DialogDriver(driver, driver.window("Stampa")).press("Stampa");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Failed);
    // The error of the open is passed on with the tag OPPG, and the message tells the user what to
    // look at.
    EXPECT_THAT(reported, testing::ElementsAre(std::pair{ER_FILE_NOT_FOUND, "OPPG"_cc}));
    EXPECT_THAT(reported_texts, testing::ElementsAre(testing::HasSubstr("controllare che sia collegata e accesa")));
    // A port that fails to open must free the running operation too, so that the user can try
    // again.
    EXPECT_EQ(running_client_state(), FourCharCode::None);
}

} // namespace
