/*
 * Turns numbers, dates and counters into fixed-width text and finds the folder an exchange file
 * goes to, checking the results against expected strings and error codes. The number tests are
 * tables whose rows do not depend on each other. The folder tests write a path file into the
 * program's folder, let exchange_folder read it, and compare the result with the real file system
 * through home and path_of. One of them also sets the company name in the shared session, from
 * which the default folder is derived.
 */
#include "app/exchange/flat_files.h"
#include "app/shell/session_area.h"
#include "framework/runtime/files/folders.h"
#include "resources/exchange/partner_files.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <filesystem>

namespace {

std::filesystem::path home() {
    std::string path;
    EXPECT_TRUE(native_path(program_folder(), path).succeeded());
    return path;
}

// Goes through weakly_canonical so that two spellings of one folder compare equal, even when the
// last parts of the path do not exist.
std::filesystem::path path_of(const FileSpec& spec) {
    std::string path;
    EXPECT_TRUE(native_path(spec, path).succeeded());
    return std::filesystem::weakly_canonical(path);
}

TEST(FlatFiles, NumbersFillTheirFieldWithLeadingZerosOrAreRefused) {
    struct Case {
        const char* name;
        std::int64_t value;
        int width;
        ErrorCode result;
        std::string_view field;
    };
    const Case cases[] = {
        {"fits", 42, 7, ok, "0000042"},
        {"exactly as wide", 9'999'999, 7, ok, "9999999"},
        {"zero", 0, 3, ok, "000"},
        {"one digit too many", 10'000'000, 7, msg::exchange_number_too_wide, ""},
        {"negative", -1, 6, msg::exchange_number_negative, ""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so the empty field expected after a refusal shows that no
        // partial digits were left in it.
        std::string field;
        EXPECT_EQ(put_int_zero_padded(c.value, c.width, field), c.result) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
    }
}

// The value is scaled by the field's decimals, rounded and padded to whole + decimals digits:
// 12.50 in 12+3 becomes 12500 in 15 digits. Refusals are judged after rounding, so 9.9996 in 1+3
// becomes 10.000 and is too wide, while -0.0001 becomes zero and passes. A sign of '+' puts one
// more character in front and lets negatives through.
TEST(FlatFiles, DecimalsAreWrittenWithoutPointAtTheirDigits) {
    struct Case {
        const char* name;
        Amount value;
        int whole;
        int decimals;
        char sign;
        ErrorCode result;
        std::string_view field;
    };
    const Case cases[] = {
        {"price 12+3", 12.50_dec, 12, 3, 0, ok, "000000000012500"},
        {"fewer decimals than the field", 8_dec, 12, 3, 0, ok, "000000000008000"},
        {"more decimals, rounded half up", 1.23456_dec, 5, 3, 0, ok, "00001235"},
        {"VAT rate 3+4", 22_dec, 3, 4, 0, ok, "0220000"},
        {"whole part too wide", 100'000_dec, 5, 3, 0, msg::exchange_number_too_wide, ""},
        {"rounding makes it too wide", 9.9996_dec, 1, 3, 0, msg::exchange_number_too_wide, ""},
        {"negative without a sign", -0.5_dec, 4, 3, 0, msg::exchange_number_negative, ""},
        {"negative that rounds to zero", -0.0001_dec, 4, 3, 0, ok, "0000000"},
        {"negative with a sign", -12.5_dec, 4, 2, '+', ok, "-001250"},
        {"positive with a sign", 12.5_dec, 4, 2, '+', ok, "+001250"},
    };
    for (const Case& c : cases) {
        std::string field;
        EXPECT_EQ(put_decimal_zero_padded(c.value, c.whole, c.decimals, c.sign, field), c.result) << c.name;
        EXPECT_EQ(field, c.field) << c.name;
    }
}

TEST(FlatFiles, TheCounterNamesTheFileAndStartsAgainAfterSevenNines) {
    EXPECT_EQ(make_counter_file_name("INVRPF", next_file_counter(41)), "INVRPF0000042.txt");
    EXPECT_EQ(make_counter_file_name("ANPROD", next_file_counter(9'999'999)), "ANPROD0000001.txt");
    EXPECT_EQ(next_file_counter(0), 1);
    EXPECT_EQ(next_file_counter(-5), 1) << "a counter spoilt on the server starts again";
    EXPECT_EQ(format_date_yyyymmdd(DTDayFromYMD(2016, 3, 5)), "20160305");
    EXPECT_EQ(format_date_yyyymmdd(DayNumber()), "00000000");
    // Seconds are dropped, not rounded: 9:07:59 stays 0907.
    EXPECT_EQ(format_time_hhmm(DTMillisFromHMS(9, 7, 59)), "0907");
}

TEST(FlatFiles, ThePathFileNamesTheFolderWhateverItsCaseAndItsLineEnd) {
    FileSpec folder;
    EXPECT_FALSE(read_path_file("INVRPT-PATH.TXT", folder)) << "absent";
    write_file(home() / "invrpt-path.txt", "   \r\nignored\r\n");
    EXPECT_FALSE(read_path_file("INVRPT-PATH.TXT", folder)) << "blank first line";

    write_file(home() / "invrpt-path.txt", "partner/out\nsecond line\n");
    ASSERT_TRUE(read_path_file("INVRPT-PATH.TXT", folder));
    ASSERT_EQ(exchange_folder("INVRPT-PATH.TXT", folder), ok);
    EXPECT_EQ(path_of(folder), std::filesystem::weakly_canonical(home() / "partner" / "out"))
        << "relative to the program's folder, made with the folder above it";
    EXPECT_TRUE(std::filesystem::is_directory(home() / "partner" / "out"));

    const std::filesystem::path elsewhere = sandbox_path("exchange");
    write_file(home() / "INVRPT-PATH.TXT", elsewhere.string() + "\r\n");
    std::filesystem::remove(home() / "invrpt-path.txt");
    ASSERT_EQ(exchange_folder("INVRPT-PATH.TXT", folder), ok);
    EXPECT_EQ(path_of(folder), std::filesystem::weakly_canonical(elsewhere)) << "absolute";
}

TEST(FlatFiles, WithoutAPathFileTheFileGoesToTheDatabasesOutFolder) {
    session().company_name = "/srv/data/books";
    FileSpec folder;
    ASSERT_EQ(exchange_folder("ANPROD-PATH.TXT", folder), ok);
    EXPECT_EQ(path_of(folder), std::filesystem::weakly_canonical(home() / "books_Out")) << "the bare name";

    // A plain file named blocked stands where a folder is needed, so blocked/out cannot be made;
    // the call must report that instead of falling back to books_Out.
    write_file(home() / "blocked", "a file where the folder should be");
    write_file(home() / "ANPROD-PATH.TXT", "blocked/out\r\n");
    EXPECT_EQ(exchange_folder("ANPROD-PATH.TXT", folder), msg::exchange_folder_not_made);
    // The session outlives this test, so the name is emptied again for whatever runs next.
    session().company_name.clear();
}

} // namespace
