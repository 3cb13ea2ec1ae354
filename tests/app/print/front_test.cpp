#include "app/print/print_state.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "framework/platform/printing.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item_kind.h"
#include "resources/print/print_dialog.h"
#include "resources/resources.h"
#include "tests/app/print/front_reports.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

namespace button {
constexpr int cancel = 2;
constexpr int pause = 3;
} // namespace button

ProcedureTable registered_procedures() {
    register_program_resources();
    return program_procedures();
}

/// The names in the folder of the prints, hidden ones too.
std::vector<std::string> prints_folder() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox_path("stampe")))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

class PrintFront : public testing::Test {
protected:
    PrintFront() {
        fs::create_directory(sandbox_path("stampe"));
        EXPECT_OK(open_data_dictionary());
        previous_ = set_error_reporter(
            [this](ErrorCode code, FourCharCode tag, std::string_view, Severity) { reported.emplace_back(code, tag); });
    }
    ~PrintFront() override {
        // The running operation belongs to the program, which outlives a test that failed half way.
        clear_client_state();
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    /// Starts the print in the program and chooses a disk file of that kind in the dialog; returns when the print
    /// waits for the user again, or has ended.
    void start_disk_print(std::optional<PrintOutcome>& outcome, int rows, std::string_view kind, const fs::path& file,
                          int flushes = 0) {
        const bool replaces = fs::exists(fs::path(file).replace_extension(".pdf"));
        driver.call([&outcome, rows] { outcome = print_rows(rows); });
        print_dialog = driver.window("Stampa");
        DialogDriver dialog(driver, print_dialog);
        const DialogItem& buttons = dialog.item("butt");
        for (int part = 0; part < 3; ++part)
            button_points[part] =
                WMItemRectToWindow(dialog.dialog(), buttons.number, buttons.kind->read().parts.at(part).rect).center();
        dialog.press("Disco");
        dialog.choose("DIMO", kind);
        dialog.press("Stampa");
        ASSERT_TRUE(driver.file_dialog());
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

    Point button_point(int button) const { return button_points.at(static_cast<std::size_t>(button - 1)); }

    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    WindowId print_dialog = WindowId::None;
    std::array<Point, 3> button_points{};
    Driver driver{dialog_main_proc(registered_procedures())};

private:
    ErrorReporter previous_;
};

TEST_F(PrintFront, TheDialogOffersWhatEachDestinationTakesAndAnswersFromTheKeyboard) {
    std::optional<PrintDestination> chosen;
    driver.call([&] { chosen = prn_dialog(10, "JOUR"_cc, 7); });
    DialogDriver dialog(driver, driver.window("Stampa"));
    EXPECT_EQ(dialog.text("MESS"), "Accendere la stampante ed allineare la carta");
    EXPECT_EQ(dialog.value("PRNR"), 1);
    EXPECT_TRUE(dialog.is_enabled("PRNR"));
    EXPECT_FALSE(dialog.is_enabled("DIMO"));
    EXPECT_FALSE(dialog.is_visible("VALU")) << "the journal prints in one currency";
    EXPECT_FALSE(dialog.is_visible("INDI"));
    EXPECT_FALSE(dialog.is_enabled("Sospendi"));

    dialog.press("Video");
    EXPECT_FALSE(dialog.is_enabled("PRNR"));
    EXPECT_FALSE(dialog.is_enabled("DIMO"));
    dialog.press("Disco");
    EXPECT_FALSE(dialog.is_enabled("PRNR"));
    EXPECT_TRUE(dialog.is_enabled("DIMO"));
    driver.key("Escape");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, PrintDestination::None);
    EXPECT_FALSE(driver.find_window("Stampa"));

    chosen.reset();
    driver.call([&] { chosen = prn_start(10, "TBAI"_cc); });
    DialogDriver second(driver, driver.window("Stampa"));
    EXPECT_TRUE(second.is_visible("VALU"));
    EXPECT_TRUE(second.is_enabled("PRNR")) << "each print starts on the printer";
    driver.key("Return");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, PrintDestination::Printer);
    EXPECT_TRUE(second.is_visible("INDI"));
    EXPECT_FALSE(second.is_enabled("DEST"));
    EXPECT_TRUE(second.is_enabled("Sospendi"));
    EXPECT_EQ(second.text("MESS"), "Stampa in corso...");
    driver.call([] { prn_close_dialog(); });
    EXPECT_FALSE(driver.find_window("Stampa"));
}

TEST_F(PrintFront, OneLongOperationAtATime) {
    ASSERT_OK(declare_client_state("GIOR"_cc));
    std::optional<ErrorCode> second;
    driver.call([&] { second = declare_client_state("JOUR"_cc); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un'altra operazione"));
    driver.answer("Correggi");
    EXPECT_EQ(second, ErrorCode(-1));
    EXPECT_EQ(driver.take_beeps(), 1);
    EXPECT_EQ(running_client_state(), "GIOR"_cc);
    clear_client_state();
    EXPECT_OK(declare_client_state("JOUR"_cc));
    clear_client_state();
}

TEST_F(PrintFront, AMissingLayoutIsShownWithItsCodeAndPrintsNothing) {
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3, "NOLA"_cc); });
    DialogDriver(driver, driver.window("Stampa")).press("Video");
    driver.key("Return");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Refused);
    EXPECT_THAT(reported, testing::ElementsAre(std::pair{msg::print_layout_missing, "NOLA"_cc}));
    EXPECT_FALSE(driver.find_window("Stampa"));
    EXPECT_EQ(running_client_state(), FourCharCode::None);
}

TEST_F(PrintFront, WithoutAPrinterThePrinterSaysSoAndTheRoutineLearnsItFailed) {
    if (platform::has_system_printer())
        GTEST_SKIP() << "this machine has a printer";
    write_modules();
    std::optional<PrintOutcome> outcome;
    driver.call([&] { outcome = print_rows(3); });
    driver.key("Return");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Failed);
    EXPECT_THAT(reported, testing::ElementsAre(std::pair{msg::no_system_printer, "OPPG"_cc}));
    EXPECT_EQ(running_client_state(), FourCharCode::None);
}

TEST_F(PrintFront, APdfPrintIsWrittenWithItsTextUnderTheNameChosen) {
    write_modules();
    std::optional<PrintOutcome> outcome;
    start_disk_print(outcome, 120, "PDF", sandbox_path("stampe/elenco"));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Completed);
    EXPECT_THAT(reported, testing::IsEmpty());
    // Only the file chosen: the temporary names have gone.
    ASSERT_THAT(prints_folder(), testing::ElementsAre("elenco.pdf"));
    EXPECT_TRUE(read_file(sandbox_path("stampe/elenco.pdf")).starts_with("%PDF"));
    const ProgramResult text = run_program({"pdftotext", sandbox_path("stampe/elenco.pdf").string(), "-"});
    ASSERT_EQ(text.exit_code, 0);
    EXPECT_THAT(text.output, testing::HasSubstr("Elenco di prova"));
    EXPECT_THAT(text.output, testing::HasSubstr("Riga stampata"));
}

TEST_F(PrintFront, PauseHoldsThePrintCancelStopsItAndLeavesTheOldFile) {
    write_modules();
    write_file(sandbox_path("stampe/elenco.pdf"), "vecchio");
    std::optional<PrintOutcome> outcome;
    start_disk_print(outcome, 2000, "PDF", sandbox_path("stampe/elenco"), 20);
    ASSERT_FALSE(outcome);
    // While the print runs, the buttons are clicked where they were: looking for them would let the print run on.
    driver.click(print_dialog, button_point(button::pause));
    DialogDriver dialog(driver, print_dialog);
    EXPECT_EQ(dialog.text("MESS"), "Stampa Sospesa");
    EXPECT_TRUE(dialog.is_enabled("Stampa"));
    EXPECT_FALSE(dialog.is_enabled("Sospendi"));
    const std::int64_t held_at = dialog.value("INDI");
    driver.advance(std::chrono::seconds(2));
    EXPECT_EQ(dialog.value("INDI"), held_at) << "a paused print stands still";
    EXPECT_FALSE(outcome);

    // Another print meanwhile is refused.
    std::optional<PrintOutcome> second;
    driver.call([&] { second = print_rows(1); });
    ASSERT_TRUE(driver.alert());
    EXPECT_THAT(driver.alert()->text, testing::HasSubstr("un'altra operazione"));
    driver.answer("Correggi");
    EXPECT_EQ(second, PrintOutcome::Refused);

    driver.pause_at_flush(20);
    dialog.press("Stampa");
    ASSERT_FALSE(outcome);
    EXPECT_GT(dialog.value("INDI"), held_at);
    driver.click(print_dialog, button_point(button::cancel));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(read_file(sandbox_path("stampe/elenco.pdf")), "vecchio");
    EXPECT_THAT(prints_folder(), testing::ElementsAre("elenco.pdf"));
    EXPECT_THAT(reported, testing::IsEmpty());

    // The next print starts.
    outcome.reset();
    start_disk_print(outcome, 5, "PDF", sandbox_path("stampe/nuovo"));
    EXPECT_EQ(outcome, PrintOutcome::Completed);
}

TEST_F(PrintFront, ADiskPrintWhoseWritesFailSaysSoOnceAndKeepsTheOldFile) {
    write_modules();
    write_file(sandbox_path("stampe/elenco.pdf"), "vecchio");
    std::optional<PrintOutcome> outcome;
    // Writes beyond 4 KB fail: a disk that is full, or a quota.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    start_disk_print(outcome, 300, "PDF", sandbox_path("stampe/elenco"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::signal(SIGXFSZ, SIG_DFL);

    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, PrintOutcome::Failed);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(read_file(sandbox_path("stampe/elenco.pdf")), "vecchio");
    EXPECT_THAT(prints_folder(), testing::ElementsAre("elenco.pdf"));
}

} // namespace
