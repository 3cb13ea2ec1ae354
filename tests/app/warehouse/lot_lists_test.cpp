// The lots of a stock movement's rows as the server holds them, their totals against the rows' quantities, the use
// that the rows under edit make of a lot, and the lot movements found and deleted by their stock movement.
#include "app/warehouse/lots/lot_dialog.h"
#include "app/warehouse/lots/lot_lists.h"
#include "records/warehouse/lots.h"
#include "resources/archives/lookups.h"
#include "tests/app/support/first_start.h"
#include "tests/app/support/test_company.h"
#include "tests/app/warehouse/lot_fixtures.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RowLotLists : public testing::Test {
protected:
    TestCompany company;
};

TEST_F(RowLotLists, ARowTakesItsOwnLinksAndKeepsThoseWhoseLotHasGone) {
    const std::int32_t lot = put_lot("ART1", "L1", 10);
    const std::int32_t gone = put_lot("ART1", "L2", 10);
    const std::int32_t moved = put_lot_movement(LotDirection::In);
    put_lot_link(moved, lot, 6, 7, 1);
    put_lot_link(moved, gone, 4, 7, 1);
    put_lot_link(moved, lot, 3, 7, 2);
    put_lot_link(moved, lot, 2, 8, 1);
    must(QRMKillArchFromRecID(DBLORecord::archive_code, gone));

    const RowLots lots = must(load_row_lots(7, 1));
    ASSERT_EQ(lots.list.size(), 2U);
    EXPECT_EQ(lots.list[0].number, static_cast<std::uint32_t>(lot));
    EXPECT_EQ(lots.list[0].identifier, Text<30>("L1"));
    EXPECT_EQ(lots.list[0].quantity, units(6));
    EXPECT_EQ(lots.list[0].stored, units(6));
    EXPECT_EQ(lots.list[0].current, units(6));
    EXPECT_EQ(lots.list[1].number, 0U) << "the link's lot is not stored any more";
    EXPECT_TRUE(lots.list[1].identifier.is_blank());
    EXPECT_EQ(lots.list[1].quantity, units(4));
    EXPECT_EQ(lots.total, units(10)) << "the lost lot's quantity counts";
    EXPECT_EQ(lots.lot_movement, static_cast<std::uint32_t>(moved));
}

TEST_F(RowLotLists, ARowWithoutLinksHasNoLotsEvenWhereOthersHave) {
    const std::int32_t moved = put_lot_movement(LotDirection::In);
    put_lot_link(moved, put_lot("ART1", "L1", 5), 5, 7, 1);

    const RowLots lots = must(load_row_lots(7, 2));
    EXPECT_TRUE(lots.list.empty());
    EXPECT_TRUE(lots.total.is_zero());
    EXPECT_EQ(lots.lot_movement, 0U);
    EXPECT_EQ(must(find_lot_movement_of(7)), static_cast<std::uint32_t>(moved));
    EXPECT_EQ(must(find_lot_movement_of(6)), 0U) << "another movement's rows are not this one's";
    EXPECT_EQ(must(find_lot_movement_of(8)), 0U);
}

TEST_F(RowLotLists, TheTotalComparesWithTheRowQuantity) {
    const LotList two = {lot_entry("L1", 6), lot_entry("L2", 4)};
    const struct {
        LotList list;
        std::int64_t quantity;
        int sign;
    } cases[] = {{{}, 0, 0}, {{}, 1, -1}, {two, 10, 0}, {two, 9, 1}, {two, 11, -1}};
    for (const auto& c : cases) {
        const int compared = compare_lot_list_total(units(c.quantity), c.list);
        EXPECT_EQ((compared > 0) - (compared < 0), c.sign) << c.list.size() << " lots, row of " << c.quantity;
    }
    EXPECT_EQ(lot_list_total(two), units(10));
}

TEST_F(RowLotLists, DeletingALotMovementThatIsNotStoredDeletesNothing) {
    const std::int32_t moved = put_lot_movement(LotDirection::Out);
    EXPECT_OK(delete_lot_movement(static_cast<std::uint32_t>(moved) + 10));
    EXPECT_EQ(must(db::count(DBMLRecord::archive_code)), 1);
    EXPECT_OK(delete_lot_movement(static_cast<std::uint32_t>(moved)));
    EXPECT_EQ(must(db::count(DBMLRecord::archive_code)), 0);
}

class PendingLotUse : public RowLotLists {
protected:
    PendingLotUse() { session().archives.push_back(held); }
    ~PendingLotUse() override { session().archives.clear(); }

    std::shared_ptr<ArchiveDesc> held = std::make_shared<ArchiveDesc>();
    MovementRowsFixture rows{*held};
};

TEST_F(PendingLotUse, CountsWhatEveryRowOfTheArticleClaimsBeyondWhatIsStored) {
    // Two rows of the article claim L1: one raises its stored 2 to 5, the other adds 3; another article's L1 does not
    // count, nor does the row's other lot.
    rows.add_row("ART1", 5, {lot_entry("L1", 5, 2), lot_entry("L9", 1)});
    rows.add_row("ART2", 4, {lot_entry("L1", 4)});
    rows.add_row("ART1", 3, {lot_entry("L1", 3)});
    EXPECT_EQ(subtract_pending_lot_use(Text<16>("ART1"), Text<30>("L1"), units(10), "DBMV"_cc), units(4));
    EXPECT_EQ(subtract_pending_lot_use(Text<16>("ART1"), Text<30>("L1"), units(10), "DBDF"_cc), units(10))
        << "a fiscal document's rows are not the movement's";
    EXPECT_EQ(subtract_pending_lot_use(Text<16>("ART1"), Text<30>("L1"), units(10), "DBLO"_cc), units(10));

    // While the dialog is open on the first row, its lines count in place of the row's lots.
    MovementWindowState& state = movement_state(*held);
    state.lot_dialog = std::make_shared<LotDialogContext>();
    state.lot_dialog->row = 0;
    state.lot_dialog->open = true;
    state.lot_dialog->working = {lot_entry("L1", 6, 2), lot_entry("L1", 1)};
    EXPECT_EQ(subtract_pending_lot_use(Text<16>("ART1"), Text<30>("L1"), units(10), "DBMV"_cc), units(2));
}

/// The lot movements' descriptor of the program, holding a head and its rows as the lot movements' window would.
class StoredLotMovement : public EmptyArchiveProgram {
protected:
    ErrorCode store(bool is_new, std::int32_t number, std::vector<DBRTRow> rows) {
        ErrorCode stored = ok;
        driver.call([&] {
            ArchiveDesc& movements = *find_archive_desc(DBMLRecord::archive_code);
            DBMLRecord head{};
            head.head.number = number;
            head.direction = LotDirection::In;
            movements.window.record.assign(sizeof head, 0);
            std::memcpy(movements.window.record.data(), &head, sizeof head);
            movements.window.rows.assign(reinterpret_cast<const std::uint8_t*>(rows.data()),
                                         reinterpret_cast<const std::uint8_t*>(rows.data() + rows.size()));
            movements.window.rows_allocated = movements.window.rows_in_use = static_cast<int>(rows.size());
            stored = store_lot_movement(movements, is_new, static_cast<std::uint32_t>(number));
        });
        return stored;
    }

    static DBRTRow row_of(std::int32_t lot, std::int64_t quantity) {
        DBRTRow row{};
        row.lot = lot;
        row.quantity = units(quantity);
        return row;
    }

    /// The stored lot movements, each with its rows' quantities, and the lot's stock.
    std::vector<std::vector<Quantity>> stored() {
        std::vector<std::vector<Quantity>> found;
        driver.call([&] {
            DBMLRecord movement;
            for (RecordId id = 1; id < 20; ++id)
                if (db::read(movement, id).succeeded()) {
                    std::vector<DBRTRow> rows;
                    must(db::read_rows(rows, id));
                    found.emplace_back();
                    for (const DBRTRow& row : rows)
                        found.back().push_back(row.quantity);
                }
        });
        return found;
    }

    Quantity stock_of(std::int32_t lot) {
        DBLORecord read;
        driver.call([&] { must(db::read(read, lot)); });
        return read.stock;
    }
};

TEST_F(StoredLotMovement, OneNotStoredGoesInAStoredOneIsRewrittenAndARefusedOneLeavesNothing) {
    std::int32_t lot = 0;
    driver.call([&] { lot = put_lot("ART1", "L1", 0); });
    using Rows = std::vector<std::vector<Quantity>>;

    EXPECT_OK(store(false, 0, {})) << "no rows, nothing to write";
    EXPECT_EQ(stored(), Rows{});
    EXPECT_EQ(store(false, 42, {row_of(999, 1)}), msg::code_not_found) << "a row of a lot that is not stored";
    EXPECT_EQ(stored(), Rows{});

    // Said not to be new, a number that the server does not hold goes in as a new lot movement.
    EXPECT_OK(store(false, 42, {row_of(lot, 3)}));
    ASSERT_EQ(stored(), (Rows{{units(3)}}));
    std::int32_t number = 0;
    driver.call([&] {
        DBMLRecord movement;
        must(db::read(movement, 1));
        number = movement.head.number.get();
    });
    EXPECT_EQ(stock_of(lot), units(3));

    // Its number again: the same lot movement, its rows replaced, the lot's stock moved once.
    EXPECT_OK(store(false, number, {row_of(lot, 5), row_of(lot, 1)}));
    EXPECT_EQ(stored(), (Rows{{units(5), units(1)}}));
    EXPECT_EQ(stock_of(lot), units(6));

    EXPECT_OK(store(true, number, {row_of(lot, 2)}));
    EXPECT_EQ(stored().size(), 2U) << "a new one is another lot movement";
}

} // namespace
