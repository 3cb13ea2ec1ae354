/*
 * Drives a step-grown byte buffer through its BF calls and compares both the results and the bytes
 * left behind. The calls give back a position, a size or an error in one value, so a check against
 * a number also proves success. The cases move from capacity over editing and refused arguments to
 * who frees the storage handle, and end with fixed-size rows kept as plain bytes.
 */
#include "framework/runtime/grow_buffer.h"
#include "tests/support/testing.h"

namespace {

GrowBuffer buffer_with(std::string_view text, int step = 1) {
    GrowBuffer buffer(0, step);
    EXPECT_OK(BFAppend(buffer, text));
    return buffer;
}

TEST(GrowBuffer, GrowsAndShrinksInSteps) {
    GrowBuffer buffer(0, 100);
    EXPECT_EQ(BFAppend(buffer, nullptr, 250), 0);
    EXPECT_EQ(BFCapacity(buffer), 300);
    EXPECT_EQ(BFAlign(buffer, 150), 250);
    EXPECT_EQ(BFAppendByte(buffer, ','), 301);
    EXPECT_EQ(BFAppendByte(buffer, ',', true), 301);
    EXPECT_EQ(BFCapacity(buffer), 301);
    // Deleting 230 of 301 bytes leaves 71 in use, yet the capacity falls by two whole steps of
    // 100, from 301 to 101.
    EXPECT_OK(BFDelete(buffer, 0, 230, true));
    EXPECT_EQ(BFCapacity(buffer), 101);
    EXPECT_EQ(BFSetCapacity(buffer, 5), 5);
}

TEST(GrowBuffer, EditsItsContents) {
    GrowBuffer buffer = buffer_with("0123456789");
    EXPECT_OK(BFDelete(buffer, 2, 3));
    EXPECT_OK(BFInsertFormat(buffer, 1, "<%d>", 7));
    EXPECT_OK(BFInsert(buffer, -1, "\n!\n"));
    EXPECT_OK(BFWriteAt(buffer, "ab", 4));
    EXPECT_OK(BFFill(buffer, '-', 6, 2));
    // The two bytes from position 9 are the 9 and the first line end; they become three, and the
    // second line end lies outside the stretch and stays as it is.
    EXPECT_EQ(BFConvertLineEnds(buffer, 9, 2, {LineEndStyle::Lf, LineEndStyle::CrLf}), 3);
    EXPECT_EQ(buffer.text(), "0<7>ab--89\r\n!\n");
    Text<2> read;
    EXPECT_EQ(BFReadAt(buffer, read, 4), 6);
    EXPECT_EQ(read, "ab");
}

TEST(GrowBuffer, TakesBytesFromItself) {
    GrowBuffer buffer = buffer_with("abc");
    EXPECT_EQ(BFAppendBuffer(buffer, buffer), 3);
    // The inserted text lies in the very storage that shifts to make room, so its bytes must
    // survive the move: abc goes in after the first a of abcabc.
    EXPECT_OK(BFInsert(buffer, 1, buffer.text().substr(0, 3)));
    EXPECT_OK(BFCopy(buffer, buffer));
    EXPECT_EQ(buffer.text(), "aabcbcabc");
}

TEST(GrowBuffer, RefusesBadStretchesAndStaysAsItWas) {
    GrowBuffer buffer = buffer_with("abc", 1024);
    char out[4];
    EXPECT_EQ(BFAppend(buffer, "x", -1), ER_PARAM);
    EXPECT_EQ(BFAppend(buffer, nullptr, INT32_MAX), ER_NO_MEMORY);
    EXPECT_EQ(BFInsert(buffer, 4, "x"), ER_RANGE);
    EXPECT_EQ(BFDelete(buffer, 1, INT32_MAX), ER_RANGE);
    EXPECT_EQ(BFDelete(buffer, 1, -1), ok);
    EXPECT_EQ(BFWriteAt(buffer, "xy", 2), ER_RANGE);
    EXPECT_EQ(BFReadAt(buffer, out, 0, 0), ER_RANGE);
    EXPECT_EQ(BFLock(buffer, 4).data(), nullptr);
    EXPECT_EQ(BFCopy(buffer, GrowBuffer()), ER_PARAM);
    EXPECT_EQ(buffer.text(), "abc");

    BFDispose(buffer);
    EXPECT_EQ(BFAppend(buffer, "x"), ER_PARAM);
    EXPECT_EQ(BFLength(buffer), ER_PARAM);
    EXPECT_TRUE(buffer.empty());
}

TEST(GrowBuffer, FreesItsStorageUnlessDetached) {
    EXPECT_FALSE(is_live_handle([] { return BFHandle(buffer_with("a")); }()));
    const OwnedHandle detached = [] {
        GrowBuffer buffer = buffer_with("a");
        return BFDetachHandle(buffer);
    }();
    EXPECT_EQ(text_of(handle_bytes(detached)), "a");
}

TEST(GrowBuffer, HoldsAndFindsRows) {
    struct Row {
        Int16 number;
        Text<3> code;
    };
    GrowBuffer buffer(0);
    EXPECT_EQ(BFAppend(buffer, Row{1, "AB"}), 0);
    EXPECT_EQ(BFAppend(buffer, Row{2, "CD"}), 5);
    EXPECT_EQ(buffer.rows<Row>()[1].number, 2);
    // The result is a byte position: the second row starts at 5, and its code stands 2 bytes
    // further on.
    EXPECT_EQ(BFFindRecord(buffer, Text<3>("CD"), sizeof(Row), offsetof(Row, code)), 7);
    EXPECT_EQ(BFFindRecord(buffer, "CD too long", sizeof(Row), offsetof(Row, code)), -1);
}

} // namespace
