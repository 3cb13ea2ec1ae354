/*
 * Checks lists of texts or handles stored in one block, each item under an id and a number counted
 * from 1. The calls return that number on success, which is why the checks compare with it. The
 * cases fix the stored bytes, then how deleted room is used again, then lists that hold handles.
 */
#include "framework/runtime/resources/item_list.h"
#include "tests/support/testing.h"

namespace {

using namespace std::string_view_literals;

std::string all_texts(const ListRef& list) {
    std::string all;
    std::string text;
    // The first number without an item returns an error instead of itself and ends the loop.
    for (int number = 1; TXListRefGetText(list, number, text) == number; ++number)
        all += text + ' ';
    return all;
}

TEST(ItemList, ABuiltListHasTheStoredLayout) {
    ByteVector block;
    const ListItem items[] = {{"FMER"_cc, "Errore"}, {"FMER"_cc, "bis"}};
    ASSERT_OK(build_item_list(block, items));
    EXPECT_EQ(text_of(block), "\0\0\0\0\0\0\0\0\x41\0\0\0\2\0\0\0\2\0\0\0\x38\0\0\0\x09\0\0\0\x09\0\0\0\0\0\0\0"
                              "REMF\0\0\0\0\6\0REMF\6\0\0\0\3\0Errorebis"sv);

    char buffer[] = "####";
    int length = 0;
    EXPECT_EQ(TXListGetText(block, "FMER"_cc, &length, std::span(buffer, 3)), 1);
    // Only the three bytes offered are written, with no ending zero, while length still tells the
    // full 6.
    EXPECT_STREQ(buffer, "Err#");
    EXPECT_EQ(length, 6);
    EXPECT_EQ(TXListFind(block, 3), ER_NOT_FOUND);
    EXPECT_EQ(TXListFindText(block, "BI"), ER_PARAM);
    EXPECT_EQ(TXListFindText(block, "BI", nullptr, TextMatch::IgnoreCase), 2);
}

TEST(ItemList, ReusesDeletedStorageOnlyWhenNoFreshSlotRemains) {
    ListRef list;
    ResourceId found_id;
    ASSERT_OK(TXListRefNew(list, "TEST"_cc, 5, 4));
    for (const char* text : {"a", "bbbb", "cc"})
        ASSERT_OK(TXListRefAdd(list, code_from_text(text), text));
    EXPECT_EQ(TXListRefAdd(list, "bbbb"_cc, ""), ER_DUPLICATE);
    EXPECT_EQ(TXListRefDelete(list, "bbbb"_cc), 2);
    EXPECT_EQ(TXListRefDelete(list, 1), 1);
    // The texts so far took 7 of 4 times 5 bytes, and deleting gave none back to the fresh room:
    // 13 remain, so 14 do not fit.
    EXPECT_EQ(TXListRefAdd(list, any_id, std::string(14, 'x')), ER_FULL);
    EXPECT_EQ(TXListRefAdd(list, any_id, "fresh"), 2);
    // The four slots are used up now, and the deleted ones hold 4 bytes and 1 byte. So 5 bytes are
    // refused, 123 takes the first and z the second.
    EXPECT_EQ(TXListRefAdd(list, any_id, "12345"), ER_FULL);
    EXPECT_EQ(TXListRefAdd(list, any_id, "123"), 3);
    EXPECT_EQ(TXListRefAdd(list, any_id, "z"), 4);
    EXPECT_EQ(TXListRefAdd(list, any_id, ""), ER_FULL);
    EXPECT_EQ(all_texts(list), "cc fresh 123 z ");
    EXPECT_EQ(TXListGetId(TXListRefLock(list), 4, found_id), 4);
    EXPECT_EQ(found_id, any_id);
}

TEST(ItemList, AValueListKeepsHandles) {
    ByteVector block(46);
    EXPECT_EQ(TXListInit(block), ER_PARAM);
    ASSERT_OK(TXListInit(block, 1));
    const OwnedHandle inner = MMNewHandle(1);
    EXPECT_EQ(TXListAddValue(block, "VARS"_cc, inner), 1);
    // The list is already full, yet the answer is not ER_FULL: the repeated id is noticed first.
    EXPECT_EQ(TXListAddValue(block, "VARS"_cc, inner), ER_PARAM);
    EXPECT_EQ(TXListAddValue(block, "ACTS"_cc, inner), ER_FULL);
    MemHandle found{};
    EXPECT_EQ(TXListGetHandle(block, "VARS"_cc, found), 1);
    EXPECT_EQ(found, inner.get());
}

} // namespace
