/*
 * Checks that program preferences come out usable whatever was stored: odd values, an older or
 * unknown version, a damaged file or a missing block. Validation and conversion work on local
 * copies, while the loading tests go through the one shared object behind program_prefs() and the
 * file on disk. Those tests set a recognisable value such as 0x4 in the shared object and load
 * again, to see which value the load leaves there.
 */
#include "app/shell/program_prefs.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/resources/resource_file.h"
#include "tests/support/testing.h"

namespace {

TEST(ProgramPrefs, OutOfRangeValuesTakeTheirDefaults) {
    ProgramPrefs prefs = default_program_prefs();
    prefs.request_pool_size = 20000;
    // 25 falls back to 10 while 40 further down is kept, so the rule is no plain upper limit.
    prefs.statistics_tenths = 25;
    prefs.read_ahead = 12000;
    validate_program_prefs(prefs);
    EXPECT_EQ(prefs.request_pool_size.get(), 307200u);
    EXPECT_EQ(prefs.statistics_tenths.get(), 10);
    EXPECT_EQ(prefs.read_ahead.get(), 12);
    prefs.statistics_tenths = 40;
    validate_program_prefs(prefs);
    EXPECT_EQ(prefs.statistics_tenths.get(), 40);
}

TEST(ProgramPrefs, TheFirstVersionKeepsItsPrintersAndOptionsAndGetsTheTuningDefaults) {
    ProgramPrefs old{};
    old.version = ProgramPrefs::first_version;
    old.printer_classes[2].port = 3;
    old.modules = 0x5;
    old.request_pool_size = 99; // past the 128 bytes that the first version had
    const ProgramPrefs read = program_prefs_from(bytes_of(old));
    EXPECT_EQ(read.version.get(), ProgramPrefs::current_version);
    EXPECT_EQ(read.printer_classes[2].port.get(), 3);
    EXPECT_EQ(read.modules.get(), 0x5);
    EXPECT_EQ(read.request_pool_size.get(), 307200u);
    EXPECT_EQ(read.time_in_queue.get(), 5);

    ProgramPrefs unknown = default_program_prefs();
    unknown.version = 0x20000;
    // 0x1 differs from the default 0x1FFF, so the result shows that nothing of a block with an
    // unknown version is taken over.
    unknown.modules = 0x1;
    EXPECT_EQ(program_prefs_from(bytes_of(unknown)).modules.get(), 0x1FFF);
}

TEST(ProgramPrefs, ANewFileHasTheDefaultsAndADamagedOneGivesThemWithAReport) {
    ASSERT_OK(load_program_prefs());
    EXPECT_EQ(program_prefs().modules.get(), 0x1FFF);
    program_prefs().modules = 0x4;
    ASSERT_OK(save_program_prefs());
    ASSERT_OK(load_program_prefs());
    EXPECT_EQ(program_prefs().modules.get(), 0x4);

    FileSpec spec;
    ASSERT_OK(FAGetSpecialFolder(SpecialFolder::PerUser | SpecialFolder::Preferences, spec));
    spec.set_name("Moxal_Cli.tprf");
    std::string path;
    ASSERT_OK(native_path(spec, path));
    write_file(path, "rovinato");
    std::vector<FourCharCode> reported;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    EXPECT_TRUE(load_program_prefs().failed());
    // The reporter writes into the local vector, so the previous one must be back before the test
    // ends.
    set_error_reporter(previous);
    EXPECT_EQ(reported, std::vector{"PRFS"_cc});
    EXPECT_EQ(program_prefs().modules.get(), 0x1FFF);
    EXPECT_EQ(read_file(path), "rovinato");
}

TEST(ProgramPrefs, AFileWithoutItsBlockIsReportedOnceAndGetsTheDefaults) {
    ResFile file;
    ASSERT_OK(open_prefs_file(file));
    // The file stays readable and lacks only its block, hence the tag CPGM instead of PRFS.
    ASSERT_OK(RFRemoveResource(file, "CPGM"_cc, 1));
    ASSERT_OK(RFCloseFile(file));

    std::vector<FourCharCode> reported;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { reported.push_back(tag); });
    EXPECT_TRUE(load_program_prefs().failed());
    EXPECT_EQ(program_prefs().modules.get(), 0x1FFF);
    program_prefs().modules = 0x4;
    // This load succeeds without a second report and replaces the 0x4 in memory with the defaults.
    EXPECT_OK(load_program_prefs());
    set_error_reporter(previous);
    EXPECT_EQ(reported, std::vector{"CPGM"_cc});
    EXPECT_EQ(program_prefs().modules.get(), 0x1FFF);
}

} // namespace
