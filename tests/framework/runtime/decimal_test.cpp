/*
 * Exercises signed decimal numbers held in a few bytes: a first byte with sign and scale, then the
 * magnitude. Arithmetic calls take an operand and an accumulator and leave the result in the
 * accumulator, so the second number is overwritten. One test replays thousands of cases printed by
 * a Python script through apply; the others pin single rules with literals, raw bytes or text.
 * Text may use a comma or a point for the decimals but is written back with a comma.
 */
#include "framework/runtime/big_integer.h"
#include "framework/runtime/decimal.h"
#include "tests/support/testing.h"

#include <sstream>

namespace {

// A word that matches none of the five names ends in DNRoundToMultiple, which takes operand as the
// multiple and has no use for rule. Plain rounding, in turn, ignores operand.
ErrorCode apply(std::string_view operation, int rule, Rounding mode, DecimalView operand, DecimalRef accumulator) {
    if (operation == "add")
        return DNAdd(rule, mode, operand, accumulator);
    if (operation == "subtract")
        return DNSubtract(rule, mode, operand, accumulator);
    if (operation == "multiply")
        return DNMultiply(rule, mode, operand, accumulator);
    if (operation == "divide")
        return DNDivide(rule, mode, operand, accumulator);
    if (operation == "round")
        return DNRound(rule, mode, accumulator);
    return DNRoundToMultiple(mode, accumulator, operand);
}

// With own_scale the decimals typed in the text set the scale, so "-0,50" keeps two. A failed read
// is reported but does not stop the test, and amount is returned all the same.
Amount parsed(std::string_view text, int scale = own_scale, Rounding mode = Rounding::HalfUp) {
    Amount amount;
    EXPECT_OK(DNFromText(scale, mode, text, amount)) << text;
    return amount;
}

TEST(Decimal, AgreesWithPython) {
    const ProgramResult python = run_python("tests/framework/runtime/decimal_cases.py");
    ASSERT_EQ(python.exit_code, 0) << python.errors;

    std::istringstream lines(python.output);
    int cases = 0;
    for (std::string line; std::getline(lines, line); ++cases) {
        std::string operation, operand_text, accumulator_text, expected;
        int size = 0, rule = 0, mode = 0;
        std::istringstream(line) >> operation >> size >> rule >> mode >> operand_text >> accumulator_text >> expected;

        // Both numbers get the size named in the line, so the case itself decides when a result
        // overflows.
        ByteVector operand_bytes(size), accumulator_bytes(size);
        const DecimalRef operand(operand_bytes), accumulator(accumulator_bytes);
        ASSERT_OK(DNFromText(own_scale, Rounding::Cut, operand_text, operand)) << line;
        ASSERT_OK(DNFromText(own_scale, Rounding::Cut, accumulator_text, accumulator)) << line;
        const ErrorCode result = apply(operation, rule, Rounding{mode}, operand, accumulator);
        ASSERT_EQ(result, expected == "range" ? ER_RANGE : ok) << line;
        // After an overflow only the code is compared, not the bytes left in the accumulator.
        ASSERT_EQ(result.failed() ? "range" : DNToText(accumulator), expected) << line;
    }
    // Without this floor a script that printed no cases would pass.
    EXPECT_GT(cases, 30000);
}

TEST(Decimal, PricesAnInvoiceRow) {
    Amount total = 19.99_dec;
    const Quantity quantity = 3_dec;
    EXPECT_OK(DNMultiply(ScaleRule::Accumulator, Rounding::HalfUp, quantity, total));
    EXPECT_EQ(total, 59.97_dec);

    Amount vat = 10.05_dec;
    // 10.05 times 0.22 is 2.2110, and rule 2 asks for two decimals, hence 2.21.
    EXPECT_OK(DNMultiply(2, Rounding::HalfUp, 0.22_dec, vat));
    EXPECT_EQ(vat, 2.21_dec);

    // One object is both operand and accumulator, so the sum must not depend on the operand
    // staying unchanged while the result is written.
    EXPECT_OK(DNAdd(ScaleRule::Larger, Rounding::Cut, vat, vat));
    EXPECT_EQ(vat, 4.42_dec);
}

TEST(Decimal, IsStoredAsSignScaleAndMagnitude) {
    const Percent rate = -655.36_dec;
    // 655.36 is 65536 hundredths, or 0x010000, stored from the low byte as 00 00 01. The first
    // byte 0x82 joins the sign bit 0x80 and scale 2. The length 4 is spelled out because the first
    // zero byte would otherwise end the text.
    EXPECT_EQ(text_of(bytes_of(rate)), std::string_view("\x82\0\0\1", 4));
    EXPECT_EQ(text_of(bytes_of(Percent::from_units(-65536, 2))), text_of(bytes_of(rate)));
}

TEST(Decimal, ComparesByValueAcrossSizesAndScales) {
    EXPECT_EQ(Percent(1.5_dec), Amount(1.500_dec));
    EXPECT_LT(Amount(-2_dec), Quantity(-1.99_dec));
    Percent largest, smallest;
    DNSetMaximum(largest);
    DNSetMinimum(smallest);
    EXPECT_GT(largest, smallest);
    EXPECT_GT(largest, Percent(0.000000000000001_dec));
}

TEST(Decimal, DivisionCutsAtTheWorkingScaleAndRefusesZero) {
    Amount share = 2.00_dec;
    // The quotient 0.666... is cut to two decimals before the mode can act, so even HalfUp gives
    // 0.66 and not 0.67.
    EXPECT_OK(DNDivide(2, Rounding::HalfUp, 3.00_dec, share));
    EXPECT_EQ(share, 0.66_dec);

    // A multiple of zero is accepted and leaves the number as it was.
    EXPECT_OK(DNRoundToMultiple(Rounding::Up, share, 0_dec));
    EXPECT_EQ(share, 0.66_dec);
    // Dividing by zero fails but still writes the accumulator: it becomes zero with the three
    // decimals asked for.
    EXPECT_EQ(DNDivide(3, Rounding::HalfUp, 0_dec, share), ER_PARAM);
    EXPECT_EQ(DNToText(share), "0,000");
}

TEST(Decimal, OverflowKeepsTheLowBytesAndIsReported) {
    Percent small;
    // Three magnitude bytes hold at most 16777215. Here 16777217 hundredths, 0x1000001, keep their
    // low bytes, 1, along with sign and scale: -0.01. In the same way 16777218 leaves 2 below.
    EXPECT_EQ(DNResize(Amount(-167772.17_dec), small), ER_RANGE);
    EXPECT_EQ(small, -0.01_dec);
    EXPECT_EQ(DNFromLong(0, 16777218, small), ER_RANGE);
    EXPECT_EQ(small, 2_dec);
    EXPECT_EQ(DNFromText(0, Rounding::Cut, std::string(100, '9'), small), ER_RANGE);

    small = 7_dec;
    // A bad scale, unlike an overflow, is refused with the number untouched.
    EXPECT_EQ(DNRound(16, Rounding::Cut, small), ER_PARAM);
    EXPECT_EQ(small, 7_dec);
}

TEST(Decimal, ResizingKeepsTheValueInEverySize) {
    // Bytes: scale and sign, then the magnitude from its low byte. The stray bits of the first byte are dropped.
    struct Case {
        ByteVector from;
        std::size_t size;
        ByteVector expected;
        ErrorCode result;
    };
    // Shrinking fails only when a dropped byte is not zero: the 9 goes from sixteen bytes to four
    // without loss, while the row that also ends in 1 gives ER_RANGE, with the low bytes still
    // delivered.
    const Case cases[] = {
        {{0x82, 1, 0, 0, 0, 0}, 8, {0x82, 1, 0, 0, 0, 0, 0, 0}, ok},
        {{0x72, 0x39, 0x30, 0, 0, 0, 0, 0}, 6, {0x02, 0x39, 0x30, 0, 0, 0}, ok},
        {{0x02, 1, 2, 3, 4, 5, 6, 7}, 6, {0x02, 1, 2, 3, 4, 5}, ER_RANGE},
        {{0x83, 1, 2, 3, 4, 5, 6, 7}, 16, {0x83, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0}, ok},
        {{0x01, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, {0x01, 9, 0, 0}, ok},
        {{0x01, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 8, {0x01, 9, 0, 0, 0, 0, 0, 0}, ER_RANGE},
        {{0x00, 0, 0, 1}, 16, {0x00, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ok},
    };
    for (int row = 0; const Case& test : cases) {
        // The filler 0xEE exposes a byte that DNResize did not write.
        ByteVector out(test.size, 0xEE);
        EXPECT_EQ(DNResize(DecimalView(test.from), DecimalRef(out)), test.result) << "row " << row;
        EXPECT_EQ(out, test.expected) << "row " << row++;
    }
}

TEST(Decimal, ReadsAndWritesText) {
    EXPECT_EQ(DNToText(parsed("-0,50")), "-0,50");
    // A lone point marks the decimals; points repeated before a comma, as in the next case, only
    // group digits.
    EXPECT_EQ(DNToText(parsed("1.235", 2)), "1,24");
    EXPECT_EQ(DNToText(parsed("1.234.567,5")), "1234567,5");
    EXPECT_EQ(DNToText(parsed("  12", 1)), "12,0");
    EXPECT_EQ(DNToText(parsed("0,12345678901234567")), "0,123456789012346");
    // The only digit that is not zero stands in the 61st decimal, yet Up must still see it and
    // give 0,01.
    EXPECT_EQ(DNToText(parsed("0," + std::string(60, '0') + "1", 2, Rounding::Up)), "0,01");

    char area[8];
    // The answer is the full length, 9, though only seven characters and the final zero fit. The
    // sign stays and stars replace the digits.
    EXPECT_EQ(DNToText(-12345678_dec, area), 9);
    EXPECT_STREQ(area, "-******");
}

TEST(Decimal, NegativeZeroKeepsItsSignButCountsAsZero) {
    Amount zero = parsed("-0");
    EXPECT_EQ(DNSign(zero), -1);
    EXPECT_EQ(DNNegate(zero), 0);
    EXPECT_EQ(DNToText(zero), "0");
    EXPECT_EQ(zero, Amount());

    Amount rounded_away = -0.01_dec;
    // Cutting -0.01 to a multiple of 0.05 gives zero with the minus still stored; the text leaves
    // it out.
    EXPECT_OK(DNRoundToMultiple(Rounding::Cut, rounded_away, 0.05_dec));
    EXPECT_EQ(DNSign(rounded_away), -1);
    EXPECT_EQ(DNToText(rounded_away), "0,00");
}

TEST(Decimal, ConvertsToAndFromIntegers) {
    Amount amount;
    EXPECT_OK(DNFromLong(2, -100, amount));
    EXPECT_EQ(DNToText(amount), "-100,00");
    EXPECT_EQ(DNToInteger(-12.99_dec), -12);

    BigInt<12> work;
    // The answer is the number's own scale, 2, while work receives the value at the requested
    // scale 3: -1250.
    EXPECT_EQ(DNUnpack(3, -1.25_dec, work), 2);
    EXPECT_EQ(DNBigIntToLong(work), -1250);
    // Goes from three decimals to one: -1250 becomes -12.5 tenths, and HalfUp moves the half away
    // from zero to -13.
    EXPECT_OK(DNRescaleInt(1, 3, Rounding::HalfUp, work));
    EXPECT_OK(DNPack(1, work, amount));
    EXPECT_EQ(amount, -1.3_dec);

    DNBigIntFromLong(-300, writable_bytes_of(amount));
    // The bytes of amount hold a plain integer until this call turns them into a decimal. 128 is
    // 0x80: minus sign, scale 0.
    EXPECT_EQ(DNFromIntegerInPlace(writable_bytes_of(amount)), 128);
    EXPECT_EQ(amount, -300_dec);
}

} // namespace

// Plain text is an optional minus and digits with at most one comma or point, which may also come
// first or last.
TEST(Decimal, PlainTextIsWhatTheReaderReadsAsItMeans) {
    for (const std::string_view text : {"12", "-12", "12,50", "12.5", ",5", "5,"})
        EXPECT_TRUE(DNIsPlainText(text)) << text;
    // The reader would take each of these for some number.
    for (const std::string_view text : {"", "-", "abc", "1a", "1,2,3", "1.2,3", " 12", "--1", "+1"})
        EXPECT_FALSE(DNIsPlainText(text)) << text;
}
