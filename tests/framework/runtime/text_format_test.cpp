/*
 * Checks the text formatter against whole expected strings. Each argument carries its own type, so
 * a plain %d shows a 64-bit value in full. Separators come from settings shared by all calls, so
 * the test that changes them ends by restoring the defaults that the others expect.
 */
#include "framework/runtime/big_integer.h"
#include "framework/runtime/international.h"
#include "framework/runtime/text_format.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

TEST(TextFormat, ShowsDatesTimesAmountsAndCodes) {
    const Amount amount = -1234567.50_dec;
    // Day 0 is 1 March 1900: 42369 days lead to 1 March 2016 and 306 more to 1 January 2017.
    // 45'296'000 is 12:34:56 in milliseconds.
    EXPECT_EQ(TXFormat("%#D %#+T %F", DayNumber(42675), 45'296'000, amount), "010117 123456 -1.234.567,50");
    EXPECT_EQ(TXFormat("%20D %T %#F %F", DayNumber(), 45'296'000, amount, sizeof amount, &amount),
              "01/03/00 12:34 -1234567,50 -1.234.567,50");
    // The bytes are little-endian: 0xFC18 is -1000.
    EXPECT_EQ(TXFormat("%B %B %#B", BigInt<2>{0x18, 0xFC}, 999, 1000), "-1.000 999 1000");
    EXPECT_EQ(TXFormat("%-6R|%#R", "AB\0\0"_cc, "AB\0\1"_cc), "AB    |AB..");
    // The argument is a repeat count; 61 is the code of the equals sign.
    EXPECT_EQ(TXFormat("%t%#t%61t", 1, 2, 3), "\t  ===");
}

TEST(TextFormat, FollowsTheInternationalSettings) {
    EXPECT_OK(TXIntlSet("decp"_cc, '.'));
    EXPECT_OK(TXIntlSet("sepm"_cc, '\''));
    EXPECT_OK(TXIntlSet("pcl6"_cc, 3));
    EXPECT_EQ(TXIntlSet("vers"_cc, 1), ER_PARAM);
    EXPECT_EQ(TXIntlSet("pcl7"_cc, 1), ER_PARAM);
    EXPECT_EQ(international().preset_decimals[5], 3);
    EXPECT_EQ(TXFormat("%F", 1234.5678_dec), "1'234.5678");
    TXIntlInit();
    EXPECT_EQ(TXFormat("%F", 1234.5678_dec), "1.234,5678");
}

TEST(TextFormat, ShowsIntegersOfAnyType) {
    EXPECT_EQ(TXFormat("%05d|%-05d|%+5u|% d|%08.3d|%.0d", -42, 1, 7, 3, 5, 0), "-0042|1    |    7| 3|     005|");
    EXPECT_EQ(TXFormat("%#x %#06X %#o %x %hd %p", 0, 255, 8, -1, 65535, 4096), "0x0 0X00FF 010 ffffffff -1 0x00001000");
    EXPECT_EQ(TXFormat("%d %d %d %d", INT64_MIN, UINT64_MAX, Int16(-3), ER_PARAM),
              "-9223372036854775808 18446744073709551615 -3 -8388612");
    int count = 0;
    // A negative * width means left-adjusted, so 1 fills three columns and %n stores 3.
    EXPECT_EQ(TXFormat("%*d%n%c%%", -3, 1, &count, 'x'), "1  x%");
    EXPECT_EQ(count, 3);
}

TEST(TextFormat, ShowsRealsRoundedHalfUp) {
    EXPECT_EQ(TXFormat("%.2g %.2g %g %#g %G", 0.000123456, 123456.0, 100.0, 1.5, 1e-10),
              "0.00012 1.2e+05 100 1.50000 1E-10");
    // 9.995 lies just below its decimal value in binary and still gives 10.00; -1.25 gives -1.3,
    // so halves move away from zero.
    EXPECT_EQ(TXFormat("%.2f %.0f %.1f %.2f %f %06.1f", 9.995, 0.5, 0.004, 0.005, 0.0, -1.25),
              "10.00 1 0.0 0.01 0.000000 -001.3");
    EXPECT_EQ(TXFormat("%.1e %e %g %f %f", 9.96, 0.0, 0.0, -INFINITY, NAN), "1.0e+01 0.000000e+00 0 Inf NaN");
}

TEST(TextFormat, NeverReadsPastAText) {
    const struct {
        Text<4> code = "AB";
        char unterminated[2] = {'x', 'y'};
        char next = '!';
    } record;
    EXPECT_EQ(TXFormat("%s|%s|%.1s", record.code, record.unterminated, &record.next), "AB  |xy|!");
    // With # the first byte is a length, cut to what the view holds: \177 claims 127 bytes, but
    // two follow.
    EXPECT_EQ(TXFormat("%5.3s|%#s|%#s", "abcdef", "\3abcdef", std::string_view("\177ab")), "  abc|abc|ab");

    char buffer[4];
    EXPECT_EQ(TXVFormat(buffer, "abcdef", {}), 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST(TextFormat, CopiesTheRestAfterARefusedConversion) {
    // "% s" reads as a blank flag and an s conversion without an argument, so it and all after it
    // are copied as they stand.
    EXPECT_EQ(TXFormat("IVA 22% su %s"), "IVA 22% su %s");
    for (const std::string rest : {"%s %d", "%510d %d", "%Ld", "%.2c", "%5%", "%y", "%.600d", "%F", "%f", "%n", "%"})
        EXPECT_EQ(TXFormat("%d " + rest, 1, 2, 3), "1 " + rest);
}

TEST(TextFormat, SurvivesRandomFormats) {
    constexpr std::string_view alphabet = "%%%%%#+-0 *.19hlLdiuoxXpcsneEfgGDTFBRt";
    const Amount amount = 1.5_dec;
    std::vector<FormatArgument> arguments{INT64_MIN,  -1,     400,          1e308,     5e-324,
                                          "\377text", amount, DayNumber(3), ByteView()};
    std::mt19937 random(1);
    for (int round = 0; round < 20000; ++round) {
        std::string format(12, ' ');
        for (char& character : format)
            character = alphabet[random() % alphabet.size()];
        std::shuffle(arguments.begin(), arguments.end(), random);
        // A conversion takes at least two characters, so twelve hold six at most; the bound allows
        // each 512.
        ASSERT_LT(TXVFormat(format, arguments).size(), 6 * 512u) << format;
    }
}

} // namespace
