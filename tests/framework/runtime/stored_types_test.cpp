/*
 * Pins down the byte layout of stored records and how fixed-length text fields are padded, cut and
 * compared.
 */
#include "framework/runtime/bytes.h"
#include "framework/runtime/stored.h"
#include "tests/support/testing.h"

namespace {

struct Card {
    Text<3> code;
    Int32 number;
    Stored<FourCharCode> archive;
    DayNumber opened;
};

static_assert(sizeof(Card) == 13 && alignof(Card) == 1 && std::is_trivially_copyable_v<Card>);
static_assert(!std::is_convertible_v<ErrorCode, bool> && !std::is_convertible_v<bool, ErrorCode>);
static_assert(!std::is_convertible_v<int, DayNumber> && !std::is_convertible_v<int, FourCharCode>);

TEST(StoredTypes, ARecordIsPackedLittleEndianAndBlankPadded) {
    Card card{"A", 0x01020303, "DBCF"_cc, DayNumber(0x0605)};
    // 0x01020303 becomes 0x01020304, stored as 4 3 2 1; the code DBCF is reversed in the same way.
    ++card.number;
    EXPECT_EQ(text_of(bytes_of(card)), "A  \4\3\2\1FCBD\5\6");
}

TEST(StoredTypes, TextIsCutToItsFieldAndOrderedByUnsignedBytes) {
    Text<4> text;
    EXPECT_TRUE(text.is_blank());
    text = "Città"_w;
    EXPECT_EQ(text, "Citt");
    text = "è"_w;
    EXPECT_EQ(text, "è"_w);
    // è is byte 0xE8, negative as a signed char, and must still sort after z.
    EXPECT_GT(text, Text<4>("z"));
}

} // namespace
