#include "records/rules/stock.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

DayNumber day(int d, int m) { return DTDayFromYMD(2026, m, d); }
AmountPair euro(const Amount& amount) { return {{}, amount}; }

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

TEST_F(Stock, StockAndAverageCost) {
    block.purchases = {10_dec, euro(50_dec)};
    block.sales.quantity = 4_dec;
    block.transferred_out = 1_dec;
    EXPECT_EQ(compute_stock_quantity(rules, block), 5_dec);
    EXPECT_EQ(compute_average_cost(rules, block, AverageCostOptions::PurchasesOnly), euro(5_dec));
    block.opening_stock = {10_dec, euro(40_dec)};
    EXPECT_EQ(compute_average_cost(rules, block, AverageCostOptions::WithOpeningStock), euro(4.50_dec));
    EXPECT_EQ(compute_average_cost(rules, ProgressiveBlock{}, AverageCostOptions::WithOtherLoads), AmountPair());
}

} // namespace
