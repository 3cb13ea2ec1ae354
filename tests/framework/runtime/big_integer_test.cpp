/*
 * Checks arithmetic on integers of a chosen byte length, held with the lowest byte first, and
 * shifts of bit strings held with the highest byte first. Operations work in place: the last
 * number passed in, or the one before the extra output, receives the result.
 */
#include "framework/runtime/big_integer.h"
#include "tests/support/testing.h"

namespace {

ByteVector integer(std::string_view text, std::size_t size = 24) {
    ByteVector value(size);
    DNBigIntFromText(text, value);
    return value;
}

TEST(BigInteger, DividesTowardZeroWithTheRemainderOfTheMagnitudes) {
    // The remainder is that of the magnitudes, so -7 by 2 gives -3 and 1, not -1. A zero divisor
    // is no error: the quotient is -1 or 1, and the remainder is the magnitude of the value.
    const struct {
        const char *value, *divisor, *quotient, *remainder;
    } cases[] = {
        {"-7", "2", "-3", "1"},
        {"7", "-2", "-3", "1"},
        {"7", "0", "-1", "7"},
        {"-7", "0", "1", "7"},
        {"1000000000000000000000000000000000000000000000000007", "-1000",
         "-1000000000000000000000000000000000000000000000000", "7"},
    };
    for (const auto& row : cases) {
        ByteVector value = integer(row.value);
        ByteVector remainder(value.size());
        DNBigIntDivide(integer(row.divisor), value, remainder);
        EXPECT_EQ(DNBigIntToText(value), row.quotient);
        EXPECT_EQ(DNBigIntToText(remainder), row.remainder);
        // The division has replaced the value by the quotient, so it is built again.
        value = integer(row.value);
        DNBigIntModulo(integer(row.divisor), value);
        EXPECT_EQ(value, remainder);
    }
    ByteVector value = integer("-25");
    // Unlike the general division, this remainder takes the sign of the value.
    EXPECT_EQ(DNBigIntDivideBy10(value), -5);
    EXPECT_EQ(DNBigIntToLong(value), -2);
}

TEST(BigInteger, WrapsAndReportsWhatLeavesTheTop) {
    ByteVector value = integer("65535", 2);
    ByteVector high(2);
    DNBigIntMultiply(value, value, high);
    EXPECT_EQ(value, ByteVector({1, 0}));
    // 65535 squared is 0xFFFE0001: the low half stays in the value and the high half goes here.
    EXPECT_EQ(high, ByteVector({0xFE, 0xFF}));
    // 1 plus 0xFFFF carries out and leaves 0; subtracting 1 then borrows and leaves 0xFFFF, which
    // reads as -1.
    EXPECT_TRUE(DNBigIntAdd(integer("-1", 2), value));
    EXPECT_TRUE(DNBigIntSubtract(integer("1", 2), value));
    EXPECT_EQ(DNBigIntToText(value), "-1");
}

TEST(BigInteger, HandlesTheExtremes) {
    const ByteVector lowest = integer("-2147483648", 4);
    EXPECT_EQ(DNBigIntToText(lowest), "-2147483648");
    EXPECT_EQ(DNBigIntCompare(lowest, integer("1", 4)), -1);
    // 128 needs a second byte because 0x80 alone would read as -128.
    for (const auto& [text, bytes] : {std::pair{"0", 0}, {"-1", 0}, {"127", 1}, {"128", 2}, {"-128", 1}, {"-129", 2}})
        EXPECT_EQ(DNBigIntSignificantBytes(integer(text, 4)), bytes) << text;
}

TEST(BigInteger, ShiftsBigEndianBitStrings) {
    ByteVector bits{0x12, 0x34, 0x56};
    // The result is the last 8 bits to leave, 0x23 of 0x123. The fill byte enters next to the kept
    // bits, 0x456, and zeros follow it.
    EXPECT_EQ(DNBitsShiftLeft(bits, 12, 0xFF), 0x23);
    EXPECT_EQ(bits, ByteVector({0x45, 0x6F, 0xF0}));
    bits = {0x12, 0x34, 0x56};
    EXPECT_EQ(DNBitsShiftRight(bits, 12, 0xFF), 0x45);
    EXPECT_EQ(bits, ByteVector({0x0F, 0xF1, 0x23}));
}

} // namespace
