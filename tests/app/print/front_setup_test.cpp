/*
 * Checks the parts of print set-up that need no dialog: form lengths, printer settings as byte
 * blocks and as resources, the initial print state, page rectangles and orientation. Settings go
 * through to_block and from_block, then through a resource file, and last through the program's
 * own preferences. Print state and current printer settings are global, so the tests that change
 * the settings empty them again at the end.
 */
#include "app/print/job_setup.h"
#include "app/print/output_drivers.h"
#include "app/print/print_registration.h"
#include "app/shell/dictionary.h"
#include "framework/platform/printing.h"
#include "framework/runtime/files/folders.h"
#include "tests/support/testing.h"

namespace {

TEST(PrintSetUp, FormLengthsFollowThePaperCode) {
    struct Case {
        int code;
        int lines;
        int answer;
    };
    // Codes 1 to 6 and 9 answer with themselves and a fixed line count. Code 0 gives no lines, and
    // a negative code carries the count itself: -50 gives 50 lines. Both of these answer 7.
    for (const Case& test : {Case{1, 24, 1}, Case{2, 33, 2}, Case{3, 36, 3}, Case{4, 48, 4}, Case{5, 66, 5},
                             Case{6, 72, 6}, Case{9, 66, 9}, Case{0, 0, 7}, Case{-50, 50, 7}}) {
        // Starts at a value that no case expects, so a call that leaves it alone fails the check,
        // even where 0 lines are expected.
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
    // Empty settings have no printer name and no margins, and must come back equal too.
    EXPECT_EQ(platform::PrinterSettings::from_block(block), settings);
    EXPECT_EQ(platform::PrinterSettings::from_block(platform::PrinterSettings{}.to_block()),
              platform::PrinterSettings{});

    // Cuts to nothing, to seven bytes and to one byte short of the whole; each must be refused and
    // not read in part.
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
    // Saving no settings is allowed, but leaves nothing to load: the load of this id fails below.
    ASSERT_OK(prn_save_page_setup(file, PageSetupId::Portrait, std::nullopt));

    // Filled beforehand, to show that a failed load leaves the caller's settings as they were.
    std::optional<platform::PrinterSettings> loaded = platform::PrinterSettings{.printer = "prima"};
    EXPECT_TRUE(prn_load_page_setup(file, PageSetupId::Portrait, loaded).failed());
    EXPECT_EQ(loaded->printer, "prima");
    ASSERT_OK(prn_load_page_setup(file, PageSetupId::Landscape, loaded));
    EXPECT_EQ(loaded, landscape);
    // Resource 2 of this type is the portrait set-up, as the next load shows. A block that cannot
    // be read gives ER_BAD_OBJECT, a different case from one that is absent.
    ASSERT_OK(RFPutResource(file, page_setup_type, 2, bytes_of(std::string_view("rovinato"))));
    EXPECT_EQ(prn_load_page_setup(file, PageSetupId::Portrait, loaded), ER_BAD_OBJECT);
    EXPECT_EQ(loaded, landscape);
}

TEST(PrintSetUp, TheStateStartsFromTheTotalAndTheReport) {
    ASSERT_OK(open_data_dictionary());
    // A total of 0 is raised to 1, so the progress has a total above zero to work with.
    prn_init_job(0, "JOUR"_cc);
    EXPECT_EQ(print_state().record_total, 1);
    EXPECT_EQ(print_state().progress_scale, 1);
    EXPECT_TRUE(has(print_state().flags, PrintFlag::FixedCurrency));
    // A large total gets a scale above 1, here 3. The code belongs to no known report, so the
    // default name stays empty.
    prn_init_job(64'000, "QQQQ"_cc);
    EXPECT_EQ(print_state().progress_scale, 3);
    EXPECT_FALSE(has(print_state().flags, PrintFlag::FixedCurrency));
    EXPECT_EQ(print_state().default_name, "");
    EXPECT_EQ(prn_is_fixed_currency_report(FourCharCode::None), 0);
    EXPECT_EQ(prn_is_fixed_currency_report("STLP"_cc), 0);
    EXPECT_EQ(prn_is_fixed_currency_report("TBAI"_cc), -1);
    close_data_dictionary();
}

TEST(PrintSetUp, ThePrintersPageLosesTheMarginsBeyondWhatThePrinterCannotReach) {
    // A4 at 600 dots per inch.
    const Size sheet{4960, 7016};
    const Size resolution{600, 600};
    platform::PrinterSettings settings{.margins = platform::Margins{1000, 1000, 1000, 1000},
                                       .minimum_margins = {250, 250, 250, 250}};
    // Margins are in thousandths of an inch: 1000 - 250 = 750, or 54 points. The right edge is 595
    // - 54 = 541 and the bottom 841 - 54 = 787.
    EXPECT_EQ(printer_page_rect(sheet, resolution, settings, true), (Rect{54, 54, 541, 787}));
    EXPECT_EQ(printer_page_rect(sheet, resolution, settings, false), (Rect{0, 0, 595, 841}));
    // Without margins the whole sheet is left, although the minimum margins are still set.
    settings.margins.reset();
    EXPECT_EQ(printer_page_rect(sheet, resolution, settings, true), (Rect{0, 0, 595, 841}));
}

TEST(PrintSetUp, TheOrientationCheckSaysWhichOrientationTheLayoutNeeds) {
    const std::unique_ptr<OutputDriver> driver = make_printer_driver();
    PrintContext job;
    struct Case {
        bool settings_landscape;
        bool layout_landscape;
        Orientation answer;
    };
    for (const Case& test :
         {Case{false, false, Orientation::Matches}, Case{true, true, Orientation::Matches},
          Case{false, true, Orientation::LandscapeNeeded}, Case{true, false, Orientation::PortraitNeeded}}) {
        // The driver reads the global settings, so each case replaces them before it asks.
        current_printer_settings() = platform::PrinterSettings{.landscape = test.settings_landscape};
        EXPECT_EQ(driver->check_orientation(job, test.layout_landscape), static_cast<std::int32_t>(test.answer));
    }
    current_printer_settings().reset();
}

TEST(PrintSetUp, ThePrintersSettingsOutliveTheProgram) {
    current_printer_settings() = platform::PrinterSettings{.printer = "Ufficio", .landscape = true};
    save_page_setups();
    // Emptied between saving and loading, so that the values checked below can only have come from
    // the preferences.
    current_printer_settings().reset();
    load_page_setups();
    ASSERT_TRUE(current_printer_settings());
    EXPECT_EQ(current_printer_settings()->printer, "Ufficio");
    EXPECT_TRUE(current_printer_settings()->landscape);
    current_printer_settings().reset();
}

} // namespace
