/*
 * Posts sample movements into a progressive block of totals and checks which totals change, by how
 * much and with which sign. The fixture holds the rules and the block, and its `post` sends one
 * head and row through `post_movement_row` for warehouse "01". Postings within a test add up in
 * the same block, so later expectations include earlier ones. The last test fills the block by
 * hand and checks the stock and average cost worked out from it.
 */
#include "records/rules/stock.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// The deposits differ, so what enters shows in `in_deposit[0]` and what leaves in `in_deposit[1]`,
// without cancelling out in one slot. Both warehouses default to the "01" that `post` posts for,
// so both sides of a transfer count.
DBMVRecord head(MovementType type, DayNumber date, Text<2> entry = "01", Text<2> exit = "01") {
    DBMVRecord head;
    head.type = type;
    head.date = date;
    head.entry_warehouse = entry;
    head.exit_warehouse = exit;
    head.entry_deposit = "01";
    head.exit_deposit = "02";
    return head;
}

DBRMRow row(const Quantity& quantity, const Amount& value = {}) {
    DBRMRow row;
    row.fiscal_quantity = quantity;
    row.fiscal_unit_value = euro(value);
    return row;
}

class Stock : public testing::Test {
protected:
    void post(const DBMVRecord& head, const DBRMRow& row, int kind, PostingSign sign = PostingSign::Add,
              StockTotal* extra = nullptr) {
        post_movement_row(rules, head, row, block, "01", get_movement_deposits(head), kind, sign, extra);
    }

    CompanyRules rules = euro_rules();
    ProgressiveBlock block{};
};

TEST_F(Stock, PurchasesKeepTheLastCostOfTheLatestDay) {
    // The purchase value is 10 × 5 + 10 × 4 + 10 × 0 = 90. The load of 1 March is posted second
    // but is older, so it leaves the last cost alone; that of 11 March is newer but has no price,
    // so cost and date stay those of 10 March.
    post(head(MovementType::Load, day(10, 3)), row(10_dec, 5_dec), 2);
    post(head(MovementType::Load, day(1, 3)), row(10_dec, 4_dec), 2);
    post(head(MovementType::Load, day(11, 3)), row(10_dec), 2);
    EXPECT_EQ(block.purchases.quantity, 30_dec);
    EXPECT_EQ(block.purchases.value, euro(90_dec));
    EXPECT_EQ(block.last_cost, euro(5_dec));
    EXPECT_EQ(block.last_purchase_date, day(10, 3));
    EXPECT_EQ(block.in_deposit[0], 30_dec);
    EXPECT_EQ(block.own_goods, 30_dec);
}

TEST_F(Stock, TransfersMoveOnlyWhatTheyShould) {
    post(head(MovementType::WarehouseTransfer, day(1, 3), "01", "02"), row(4_dec), 12);
    EXPECT_EQ(block.transferred_in, 4_dec);
    EXPECT_EQ(block.transferred_out, 0_dec);
    EXPECT_EQ(block.in_deposit[0], 4_dec);
    EXPECT_EQ(block.own_goods, 4_dec);

    // A move between deposits takes 3 from the second slot and adds them to the first, 4 + 3 = 7,
    // while the stock and own goods stay at 4.
    post(head(MovementType::DepositTransfer, day(1, 3)), row(3_dec), 11);
    EXPECT_EQ(block.in_deposit[0], 7_dec);
    EXPECT_EQ(block.in_deposit[1], -3_dec);
    EXPECT_EQ(compute_stock_quantity(rules, block), 4_dec);
    EXPECT_EQ(block.own_goods, 4_dec);
}

TEST_F(Stock, TakingBackUndoesAPosting) {
    StockTotal extra{};
    post(head(MovementType::Load, day(1, 3)), row(2_dec, 3_dec), 2, PostingSign::Add, &extra);
    post(head(MovementType::Load, day(1, 3)), row(2_dec, 3_dec), 2, PostingSign::TakeBack, &extra);
    EXPECT_EQ(block.purchases.quantity, 0_dec);
    EXPECT_EQ(block.purchases.value, euro(0_dec));
    EXPECT_EQ(extra.quantity, 0_dec);
    // Taking back does not clear the date: it stays that of the posting undone.
    EXPECT_EQ(block.last_purchase_date, day(1, 3));
}

TEST_F(Stock, AnUnknownDepositChangesTheTotalsAndNoSlot) {
    DBMVRecord odd = head(MovementType::Unload, day(2, 3));
    odd.exit_deposit = "77";
    post(odd, row(1_dec), 6);
    EXPECT_EQ(block.sales.quantity, 1_dec);
    EXPECT_EQ(block.own_goods, -1_dec);
    for (const Quantity& deposit : block.in_deposit)
        EXPECT_EQ(deposit, 0_dec);
    EXPECT_EQ(block.last_unload_date, day(2, 3));
}

// What one unit of each kind moves, on a head whose warehouses are both the one posted unless `exit_only`.
struct KindCase {
    int kind;
    bool exit_only = false;
    int opening = 0, purchases = 0, sales = 0, other_loads = 0, other_unloads = 0;
    int transferred_in = 0, transferred_out = 0, own = 0, third_party = 0;
    // `load_slot` is the first deposit, `unload_slot` the second, and `extra` the quantity in the
    // separate total handed to `post`.
    int load_slot = 0, unload_slot = 0, extra = 0;
    bool dates_unload = false;
};

TEST_F(Stock, EachKindMovesItsTotals) {
    // Kinds 3 and 7 lower a total: 3 loads the deposit and reduces the sales, 7 unloads it and
    // reduces the purchases. Kind 12 with both sides in one warehouse leaves the own goods at 0;
    // with the exit side alone it takes 1 from them.
    const KindCase cases[] = {
        {.kind = 0},
        {.kind = 1, .opening = 1, .own = 1, .load_slot = 1},
        {.kind = 2, .purchases = 1, .own = 1, .load_slot = 1, .extra = 1},
        {.kind = 3, .sales = -1, .own = 1, .load_slot = 1},
        {.kind = 4, .other_loads = 1, .own = 1, .load_slot = 1},
        {.kind = 5, .sales = 1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 6, .sales = 1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 7, .purchases = -1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 8, .other_unloads = 1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 9, .other_unloads = 1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 10, .other_unloads = 1, .own = -1, .unload_slot = -1, .dates_unload = true},
        {.kind = 11, .load_slot = 1, .unload_slot = -1},
        {.kind = 12, .transferred_in = 1, .transferred_out = 1, .load_slot = 1, .unload_slot = -1},
        {.kind = 12, .exit_only = true, .transferred_out = 1, .own = -1, .unload_slot = -1},
        {.kind = 13, .third_party = 1, .load_slot = 1},
        {.kind = 14, .third_party = 1, .load_slot = 1},
        {.kind = 15, .third_party = 1, .load_slot = 1},
        {.kind = 16, .third_party = 1, .load_slot = 1},
        {.kind = 17, .third_party = -1, .unload_slot = -1},
        {.kind = 20, .third_party = -1, .unload_slot = -1},
        {.kind = 22, .third_party = -1, .unload_slot = -1},
        {.kind = 23, .load_slot = 1, .unload_slot = -1},
        {.kind = 24, .load_slot = 1, .unload_slot = -1},
        {.kind = 24, .exit_only = true, .third_party = -1, .unload_slot = -1},
        {.kind = 25},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.exit_only ? " out" : ""));
        // The cases share one fixture, so without this reset the totals of one kind would run into
        // the next.
        block = {};
        StockTotal extra{};
        // With `exit_only` the entry warehouse becomes "02", so only the exit side falls on the
        // warehouse posted.
        post(head(MovementType::WarehouseTransfer, day(5, 3), c.exit_only ? "02" : "01", "01"), row(1_dec), c.kind,
             PostingSign::Add, &extra);
        const auto units = [](int count) { return Quantity::from_units(count, 0); };
        EXPECT_EQ(block.opening_stock.quantity, units(c.opening));
        EXPECT_EQ(block.purchases.quantity, units(c.purchases));
        EXPECT_EQ(block.sales.quantity, units(c.sales));
        EXPECT_EQ(block.other_loads.quantity, units(c.other_loads));
        EXPECT_EQ(block.other_unloads.quantity, units(c.other_unloads));
        EXPECT_EQ(block.transferred_in, units(c.transferred_in));
        EXPECT_EQ(block.transferred_out, units(c.transferred_out));
        EXPECT_EQ(block.own_goods, units(c.own));
        EXPECT_EQ(block.third_party_goods, units(c.third_party));
        EXPECT_EQ(block.in_deposit[0], units(c.load_slot));
        EXPECT_EQ(block.in_deposit[1], units(c.unload_slot));
        EXPECT_EQ(extra.quantity, units(c.extra));
        // Transfers and outgoing third-party goods lower a deposit too, but leave the unload date
        // empty.
        EXPECT_EQ(block.last_unload_date, c.dates_unload ? day(5, 3) : DayNumber());
    }
}

TEST_F(Stock, StockAndAverageCost) {
    block.purchases = {10_dec, euro(50_dec)};
    block.sales.quantity = 4_dec;
    block.transferred_out = 1_dec;
    // 10 bought - 4 sold - 1 transferred out = 5.
    EXPECT_EQ(compute_stock_quantity(rules, block), 5_dec);
    EXPECT_EQ(compute_average_cost(rules, block, AverageCostOptions::PurchasesOnly), euro(5_dec));
    // With the opening stock the average is (50 + 40) / (10 + 10) = 4.50; the purchases alone gave
    // 50 / 10 = 5, regardless of the sales.
    block.opening_stock = {10_dec, euro(40_dec)};
    EXPECT_EQ(compute_average_cost(rules, block, AverageCostOptions::WithOpeningStock), euro(4.50_dec));
    // With no quantity to divide by, the result is an empty pair.
    EXPECT_EQ(compute_average_cost(rules, ProgressiveBlock{}, AverageCostOptions::WithOtherLoads), AmountPair());
}

} // namespace
