// The row entries of a stored document, built without a window: the rows' amounts under the global discount, their
// marks, and the lots that the document's stock movement holds for its article rows.
#include "records/warehouse/dbmv.h"
#include "records/warehouse/lots.h"
#include "tests/app/sales/document_fixture.h"

#include <gtest/gtest.h>

namespace {

// Makes by hand one of the rows that the tests pass to compute_doc_row_entries, with no stored
// document behind them. What the arguments do not name keeps its initial value, and a discount or
// VAT code left out is blank, which is how row B of the first test comes to be an article row
// without a VAT code.
DBRIRow stored_row(std::string_view code, int quantity, std::string_view price, std::string_view discount = "",
                   std::string_view vat = "") {
    DBRIRow row{};
    row.article = Text<16>(code);
    row.quantity = units(quantity);
    row.unit_price = euros(price);
    row.discount = Text<12>(discount);
    row.vat_code = Text<4>(vat);
    return row;
}

class StoredDocumentEntries : public DocumentStore {};

// Row A is 2 x 10 = 20 gross and 18 after its own 10 %. The global 50 % reaches net_unit_value and
// not net: 9 for two units, so 4.5 for one. Row B has no discount of its own, so its net stays 15
// under the same global discount.
TEST_F(StoredDocumentEntries, EachRowIsInUseWithItsAmountsUnderTheGlobalDiscountAndOnlyCodedRowsHaveAVatCode) {
    driver.call([&] {
        DBDFRecord document{};
        document.global_discount = Text<12>("50");
        const std::vector<DBRIRow> rows = {stored_row("A", 2, "10", "10", "22"),
                                           stored_row(text_row_code.view(), 0, "0"), stored_row("B", 3, "5")};
        const DocumentRowEntries made = must(compute_doc_row_entries(document, rows));
        ASSERT_EQ(made.entries.size(), 3u);
        // The lots run parallel to the entries, the text row included, so one row number serves
        // for both.
        EXPECT_EQ(made.lots.size(), 3u);
        for (const DocumentRowEntry& entry : made.entries)
            EXPECT_TRUE(entry.in_use());
        EXPECT_TRUE(has(made.entries[0].flags.get(), DocumentRowFlags::HasVatCode));
        EXPECT_FALSE(has(made.entries[1].flags.get(), DocumentRowFlags::HasVatCode)) << "a text row has no VAT line";
        EXPECT_FALSE(has(made.entries[2].flags.get(), DocumentRowFlags::HasVatCode));
        EXPECT_EQ(made.entries[0].gross.second, euro("20"));
        EXPECT_EQ(made.entries[0].net.second, euro("18")) << "the row's own discount";
        EXPECT_EQ(made.entries[0].net_unit_value.second, euro("4.5")) << "then the global discount, for one unit";
        EXPECT_EQ(made.entries[2].net.second, euro("15"));
        // Article A is not stored in this test, and the entries still come back, with 0 as the lot
        // flag.
        EXPECT_EQ(made.entries[0].lot_flag.get(), 0) << "without lots on unloads no article is read";
    });
}

// A is stored without lots, B with them and C not at all, which gives the three values of lot_flag
// checked below.
TEST_F(StoredDocumentEntries, WithLotsOnUnloadsATextRowDoesNotCountAmongTheArticleRowsOfTheMovement) {
    DBMGRecord with_lots = article("B");
    with_lots.has_lots = YesNo::Yes;
    add(article("A"));
    add(with_lots);
    keep_unload_lots(day_from_calendar({2025, 1, 1}).value());
    driver.call([&] {
        constexpr std::int32_t document_number = 77;
        DBMVRecord movement{};
        movement.document = document_number;
        const RecordId movement_id = must(db::append(movement));
        ASSERT_OK(db::read(movement, movement_id));
        if (movement.head.number.get() == 0) {
            // The link row below names the movement by this number, so a movement stored without
            // one takes its record id.
            movement.head.number = movement_id;
            ASSERT_OK(db::put(movement, movement_id));
        }
        DBLORecord lot;
        lot.article = Text<16>("B");
        lot.identifier = Text<30>("L1");
        lot.loaded = lot.stock = units(3);
        const RecordId lot_id = must(db::append(lot));
        lot.head.number = lot_id;
        ASSERT_OK(db::put(lot, lot_id));
        DBMLRecord lot_movement;
        lot_movement.direction = LotDirection::Out;
        const RecordId lot_movement_id = must(db::append(lot_movement));
        lot_movement.head.number = lot_movement_id;
        ASSERT_OK(db::put(lot_movement, lot_movement_id));
        DBRTRow link;
        link.head.master = lot_movement_id;
        link.lot = lot_id;
        link.quantity = units(3);
        link.movement = movement.head.number;
        // Article rows count from 1 and the text row between A and B takes no number, so B, at
        // index 2 of the rows, is row 2 of the movement.
        link.movement_row = 2;
        ASSERT_OK(db::append(link));

        DBDFRecord document{};
        document.head.number = document_number;
        const std::vector<DBRIRow> rows = {stored_row("A", 1, "1"), stored_row(text_row_code.view(), 0, "0"),
                                           stored_row("B", 3, "1"), stored_row("C", 1, "1")};
        const DocumentRowEntries made = must(compute_doc_row_entries(document, rows));
        EXPECT_EQ(made.entries[0].lot_flag.get(), static_cast<std::int32_t>(YesNo::No));
        EXPECT_TRUE(made.lots[0].empty());
        EXPECT_EQ(made.entries[2].lot_flag.get(), document_article_uses_lots);
        ASSERT_EQ(made.lots[2].size(), 1u) << "the second article row, past the text row";
        EXPECT_EQ(made.lots[2][0].identifier, Text<30>("L1"));
        EXPECT_EQ(made.lots[2][0].quantity, units(3));
        EXPECT_EQ(made.entries[3].lot_flag.get(), document_article_not_found);

        // No movement names document 78. That is no error: the call succeeds and B's lots are
        // empty.
        document.head.number = document_number + 1;
        const DocumentRowEntries unmoved = must(compute_doc_row_entries(document, rows));
        EXPECT_TRUE(unmoved.lots[2].empty()) << "a document without its movement has no lots to load";
    });
}

} // namespace
