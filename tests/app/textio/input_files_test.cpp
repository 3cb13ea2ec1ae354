// The small file and text functions of the imports that write to the operation log.
#include "app/textio/operation_log.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/system_error.h"
#include "tests/support/testing.h"

namespace {

FileSpec spec_of(std::string_view name) { return spec_from_native_path(sandbox_path(name).native()); }

TEST(OperationLogFiles, AFileThatCannotBeOpenedIsReportedAndGivesNoHandle) {
    std::vector<FourCharCode> told;
    const ErrorReporter previous =
        set_error_reporter([&](ErrorCode, FourCharCode tag, std::string_view, Severity) { told.push_back(tag); });
    FileHandle file;
    EXPECT_TRUE(open_input_file(spec_of("missing.txt"), file).failed());
    EXPECT_FALSE(file);
    EXPECT_EQ(told, std::vector{"filo"_cc});
    set_error_reporter(previous);

    write_file(sandbox_path("present.txt"), "abc");
    EXPECT_OK(open_input_file(spec_of("present.txt"), file));
    ASSERT_TRUE(file);
    EXPECT_EQ(FAReadChar(file), 'a');
    close_input_file(file);
    EXPECT_FALSE(file);
}

TEST(OperationLogFiles, FieldsAreFollowedByATab) {
    FileHandle file = FACreateAndOpen(spec_of("out.txt"), FileMode::Open | FileMode::DeleteFirst);
    for (const std::string_view field : {"", "AB12", "", "ultimo"})
        EXPECT_OK(write_field_tab(file, field));
    EXPECT_OK(FACloseFile(file));
    EXPECT_EQ(read_file(sandbox_path("out.txt")), "\tAB12\t\tultimo\t");
}

TEST(OperationLogFiles, OnlyTheDigitsAreCopied) {
    const struct {
        std::string_view text;
        std::size_t width;
        int size;
        std::string digits;
    } cases[] = {
        {"  4711 ", 7, 0, "4711"},   {"      ", 6, 0, ""},  {"12345", 5, 3, "12"}, {"0012 -3", 7, 0, "00123"},
        {"12345678", 4, -1, "1234"}, {"1a2,3.4", 7, 1, ""}, {"9", 5, 0, "9"},      {"A1B2", 4, 10, "12"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(copy_digits(test.text, test.width, test.size), test.digits) << test.text << " " << test.size;
}

// A buffer of m bytes takes the digits of the first m - 1 characters, whatever those characters are: blanks and signs
// use up the limit as digits do.
TEST(OperationLogFiles, TheLimitCountsTheCharactersScanned) {
    const struct {
        std::string_view text;
        std::size_t width;
        int size;
        std::string digits;
    } cases[] = {
        {"  4711 ", 7, 3, ""},     // only the two blanks are scanned
        {"  4711 ", 7, 5, "47"},   // blank, blank, 4, 7
        {"A1B2", 4, 3, "1"},       // A, 1
        {"0012 -3", 7, 6, "0012"}, // the blank after 0012 is the fifth character; the 3 is never reached
        {"1-2-3", 5, 4, "12"},     // 1, -, 2
        {"12345", 3, 10, "123"},   // the width is the tighter limit
    };
    for (const auto& test : cases)
        EXPECT_EQ(copy_digits(test.text, test.width, test.size), test.digits) << test.text << " " << test.size;
}

} // namespace
