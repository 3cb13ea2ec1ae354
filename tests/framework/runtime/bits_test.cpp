/*
 * Checks setting, clearing and finding bits by number, and the widening of integers.
 */
#include "framework/runtime/bits.h"
#include "tests/support/testing.h"

namespace {

TEST(Bits, FindsOnlyAmongTheCountedBits) {
    ByteVector bytes(2);
    BOSetBit8(bytes, 12);
    // Two bytes hold bits 0 to 15, so 16 and -1 change nothing; bit 12 is 0x10 in the second byte.
    BOSetBit8(bytes, 16);
    BOSetBit8(bytes, -1);
    EXPECT_EQ(bytes, ByteVector({0, 0x10}));
    EXPECT_EQ(BOFindBit8(bytes, 10, true), -1);
    // A count beyond the array is cut to its size.
    EXPECT_EQ(BOFindBit8(bytes, 1000, true), 12);

    std::uint32_t words[] = {0xFFFFFFFF, 0xFFFFFFFF};
    EXPECT_EQ(BOFindBit32(words, 1000, false), -1);
    BOClearBit32(words, 63);
    EXPECT_FALSE(BOTestBit32(words, 63));
    EXPECT_EQ(BOFindBit32(words, 64, false), 63);

    std::uint16_t mask = 0;
    EXPECT_EQ(BOLowestClear16(0x00FF, &mask), 8);
    EXPECT_EQ(mask, 0x0100);
}

TEST(Bits, WidensWithOrWithoutTheSign) {
    std::int32_t wide = 0;
    BOWidenSigned(bytes_of(std::int16_t{-2}), writable_bytes_of(wide));
    EXPECT_EQ(wide, -2);
    // The same 16 bits, 0xFFFE, now count as 65534.
    BOWidenUnsigned(bytes_of(std::int16_t{-2}), writable_bytes_of(wide));
    EXPECT_EQ(wide, 65534);
}

} // namespace
