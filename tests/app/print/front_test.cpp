#include "app/print/job_setup.h"
#include "app/print/print_front.h"
#include "app/procedures.h"
#include "app/shell/dictionary.h"
#include "framework/platform/printing.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/report_layout_builder.h"
#include "resources/print/print_dialog.h"
#include "resources/resources.h"
#include "tests/driver/dialog_driver.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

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

/// The user's print modules in the program folder, holding one layout: a page header and a row band.
void write_modules(std::uint32_t version = 1) {
    BandBuilder header("INTE"_cc, BandFlag::None, {0, 0, 585, 20});
    header.field("ARCH"_cc, FieldType::Text, 10);
    header.text({0, 0, 300, 16}, "Elenco di prova");
    BandBuilder row("RIGA"_cc, BandFlag::None, {0, 0, 585, 14});
    row.text({0, 0, 300, 12}, "Riga stampata");
    LayoutBuilder layout("PROV"_cc, version, "Prova");
    layout.page_header("INTE"_cc).add(std::move(header)).add(std::move(row));

    const FileSpec spec = program_folder().with_name("QuenMod.edic");
    ASSERT_OK(RFCreate(spec, ResCreate::Replace));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    ASSERT_OK(RFPutResource(file, layout_resource_type, "PROV"_cc, layout.layout_resource(1000)));
    for (const auto& [id, bytes] : layout.band_resources(1000))
        ASSERT_OK(RFPutResource(file, band_resource_type, id, bytes));
    SDTree pictures;
    ASSERT_OK(SDOpenRoot(pictures));
    ASSERT_OK(SDSaveToResFile(pictures, file, SDSave::Compact));
    SDCloseRoot(pictures);
    ASSERT_OK(RFCloseFile(file));
}

/// A report of that many rows, as the business subsystems print theirs.
PrintOutcome print_rows(int rows, FourCharCode layout = "PROV"_cc) {
    ReportPrint print({.report = "PROV"_cc, .layout = layout, .total = rows});
    if (!print.started())
        return print.outcome();
    print.header();
    for (int n = 1; n <= rows; ++n) {
        print.progress(n);
        if (!print.print("RIGA"_cc))
            break;
    }
    return print.finish();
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
        set_error_reporter(previous_);
        close_data_dictionary();
    }

    /// Starts the print in the program and chooses a disk file of that kind in the dialog; returns when the print
    /// waits for the user again, or has ended.
    void start_disk_print(std::optional<PrintOutcome>& outcome, int rows, std::string_view kind, const fs::path& file,
                          int flushes = 0) {
        const bool replaces = fs::exists(fs::path(file).replace_extension(".pdf"));
        driver.call([&outcome, rows] { outcome = print_rows(rows); });
        DialogDriver dialog(driver, driver.window("Stampa"));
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

    std::vector<std::pair<ErrorCode, FourCharCode>> reported;
    Driver driver{dialog_main_proc(registered_procedures())};

private:
    ErrorReporter previous_;
};

TEST(PrintSetUp, FormLengthsFollowThePaperCode) {
    struct Case {
        int code;
        int lines;
        int answer;
    };
    for (const Case& test : {Case{1, 24, 1}, Case{2, 33, 2}, Case{3, 36, 3}, Case{4, 48, 4}, Case{5, 66, 5},
                             Case{6, 72, 6}, Case{9, 66, 9}, Case{0, 0, 7}, Case{-50, 50, 7}}) {
        std::int32_t lines = -1;
        EXPECT_EQ(prn_get_form_length(test.code, lines), test.answer) << test.code;
        EXPECT_EQ(lines, test.lines) << test.code;
    }
}

TEST(PrintSetUp, PrinterSettingsComeBackFromTheirBlockAndADamagedBlockIsRefused) {
    const platform::PrinterSettings settings{.printer = "Ufficio",
                                             .landscape = true,
                                             .paper_width = 8268,
                                             .paper_height = 11693,
                                             .margins = platform::Margins{1000, 1000, 1000, 1000},
                                             .minimum_margins = {250, 250, 250, 250}};
    const ByteVector block = settings.to_block();
    EXPECT_EQ(platform::PrinterSettings::from_block(block), settings);
    EXPECT_EQ(platform::PrinterSettings::from_block(platform::PrinterSettings{}.to_block()),
              platform::PrinterSettings{});

    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, block.size() - 1})
        EXPECT_FALSE(platform::PrinterSettings::from_block(ByteView(block).first(cut))) << cut;
    ByteVector long_name = block;
    long_name[8] = 0x7F; // a name longer than the block
    EXPECT_FALSE(platform::PrinterSettings::from_block(long_name));
}

TEST(PrintSetUp, PageSetUpsAreKeptInThePreferencesById) {
    const FileSpec spec = program_folder().with_name("setups.tprf");
    ASSERT_OK(RFCreate(spec, ResCreate::Replace));
    ResFile file;
    ASSERT_OK(RFOpenFile(file, spec, ResOpen::ReadWrite));
    const platform::PrinterSettings landscape{.printer = "Magazzino", .landscape = true};
    ASSERT_OK(prn_save_page_setup(file, PageSetupId::Landscape, landscape));
    ASSERT_OK(prn_save_page_setup(file, PageSetupId::Portrait, std::nullopt));

    std::optional<platform::PrinterSettings> loaded = platform::PrinterSettings{.printer = "prima"};
    EXPECT_TRUE(prn_load_page_setup(file, PageSetupId::Portrait, loaded).failed());
    EXPECT_EQ(loaded->printer, "prima");
    ASSERT_OK(prn_load_page_setup(file, PageSetupId::Landscape, loaded));
    EXPECT_EQ(loaded, landscape);
    ASSERT_OK(RFPutResource(file, page_setup_type, 2, bytes_of(std::string_view("rovinato"))));
    EXPECT_EQ(prn_load_page_setup(file, PageSetupId::Portrait, loaded), ER_BAD_OBJECT);
    EXPECT_EQ(loaded, landscape);
}

TEST_F(PrintFront, TheStateStartsFromTheTotalAndTheReport) {
    prn_init_job(0, "JOUR"_cc);
    EXPECT_EQ(print_state().record_total, 1);
    EXPECT_EQ(print_state().progress_scale, 1);
    EXPECT_TRUE(has(print_state().flags, PrintFlag::FixedCurrency));
    prn_init_job(64'000, "QQQQ"_cc);
    EXPECT_EQ(print_state().progress_scale, 3);
    EXPECT_FALSE(has(print_state().flags, PrintFlag::FixedCurrency));
    EXPECT_EQ(print_state().default_name, "");
    EXPECT_EQ(prn_is_fixed_currency_report(FourCharCode::None), 0);
    EXPECT_EQ(prn_is_fixed_currency_report("STLP"_cc), 0);
    EXPECT_EQ(prn_is_fixed_currency_report("TBAI"_cc), -1);
}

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
    driver.answer(driver.alert()->default_button);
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
    start_disk_print(outcome, 2000, "PDF", sandbox_path("stampe/elenco"), 4);
    ASSERT_FALSE(outcome);
    DialogDriver dialog(driver, driver.window("Stampa"));
    dialog.press("Sospendi");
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
    driver.answer(driver.alert()->default_button);
    EXPECT_EQ(second, PrintOutcome::Refused);

    driver.pause_at_flush(4);
    dialog.press("Stampa");
    ASSERT_FALSE(outcome);
    EXPECT_GT(dialog.value("INDI"), held_at);
    dialog.press("Annulla");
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
