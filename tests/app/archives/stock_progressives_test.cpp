/*
 * Rebuilds an article's stock and average cost from a small set of movements and checks the
 * figures against sums that can be done by hand. The tests share one text of records, load it into
 * a company of their own, and let _agg_mg scan the rows of an article into a ProgressiveBlock,
 * from which the quantity and the cost are computed. The last two tests damage the data first, to
 * tell a movement that is missing, which the scan passes over, from a causal that cannot be read,
 * which ends it.
 */
#include "app/archives/stock_progressives.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

// Each DBRM row belongs to the DBMV above it. For VITE in warehouse 01 in January the quantities
// are +10, +20, -12 and -2. The other rows are there to be left out: DADO by article, movement 5
// by warehouse and movement 6 by date. Their 99 and 1000 would make a wrong filter obvious.
constexpr std::string_view movements = R"(
TBCM code=GI goods=1 type=1
TBCM code=AC goods=1 type=2
TBCM code=VE goods=1 type=6 description="Vendita al banco"
TBCM code=RF goods=1 type=7
DBMV head.number=1 date=2/1/2026 causal=GI type=1 entry_warehouse=01 entry_deposit=01
DBRM article=VITE date=2/1/2026 fiscal_quantity=10 fiscal_unit_value.second=4
DBMV head.number=2 date=10/1/2026 causal=AC type=1 entry_warehouse=01 entry_deposit=01
DBRM article=VITE date=10/1/2026 fiscal_quantity=20 fiscal_unit_value.second=5.50
DBRM article=DADO date=10/1/2026 fiscal_quantity=99 fiscal_unit_value.second=1
DBMV head.number=3 date=15/1/2026 causal=VE type=2 exit_warehouse=01 exit_deposit=01
DBRM article=VITE date=15/1/2026 fiscal_quantity=12 fiscal_unit_value.second=9
DBMV head.number=4 date=20/1/2026 causal=RF type=2 exit_warehouse=01 exit_deposit=01
DBRM article=VITE date=20/1/2026 fiscal_quantity=2 fiscal_unit_value.second=5.50
DBMV head.number=5 date=20/1/2026 causal=AC type=1 entry_warehouse=02 entry_deposit=01
DBRM article=VITE date=20/1/2026 fiscal_quantity=1000 fiscal_unit_value.second=1
DBMV head.number=6 date=3/2/2026 causal=AC type=1 entry_warehouse=01 entry_deposit=01
DBRM article=VITE date=3/2/2026 fiscal_quantity=1000 fiscal_unit_value.second=1
)";

TEST(StockProgressives, RebuildStockAndAverageCostFromTheMovements) {
    TestCompany company(movements);
    const CompanyRules rules = company_rules();
    ProgressiveBlock block{};
    const ArticleMovements vite{.article = "VITE",
                                .first_day = DTDayFromYMD(2026, 1, 1),
                                .last_day = DTDayFromYMD(2026, 1, 31),
                                .warehouse = "01"};
    ASSERT_OK(_agg_mg(rules, vite, block));

    // The sale and the RF unload both lower the stock: 10 + 20 - 12 - 2 = 16.
    EXPECT_EQ(compute_stock_quantity(rules, block), 16_dec);
    // The sale at 9 has no part in the average, while RF takes its 2 pieces back out at 5.50: (40
    // + 110 - 11) / 28 = 4.964, so 4.96. Without RF it would be 150 / 30 = 5.00.
    EXPECT_EQ(compute_average_cost(rules, block, AverageCostOptions::WithOpeningStock).second, 4.96_dec);
    EXPECT_EQ(block.in_deposit[0], 16_dec);
    EXPECT_EQ(block.last_cost.second, 5.50_dec);
    // The later of the two unloads counts, RF on the 20th and not the sale on the 15th.
    EXPECT_EQ(block.last_unload_date, DTDayFromYMD(2026, 1, 20));
}

TEST(StockProgressives, AMissingMovementLeavesItsRowOut) {
    TestCompany company(movements);
    // Id 3 is the sale, as the movements get their ids in the order of the text. Its row stays
    // behind without a head.
    ASSERT_OK(db::remove<DBMVRecord>(3));
    DBRMRow orphan;
    orphan.head.master = 3;
    orphan.article = "VITE";
    orphan.fiscal_quantity = 12_dec;

    const CompanyRules rules = company_rules();
    ProgressiveBlock block{};
    // Added by itself, such a row reports the missing key; the scan below meets the same case and
    // still succeeds. Without the sale's 12 pieces the stock is 10 + 20 - 2 = 28.
    EXPECT_EQ(add_dbmv_to_progressives(rules, orphan, block, "01"), ER_NO_KEY);
    const ArticleMovements vite{.article = "VITE", .last_day = DTDayFromYMD(2026, 1, 31), .warehouse = "01"};
    ASSERT_OK(_agg_mg(rules, vite, block));
    EXPECT_EQ(compute_stock_quantity(rules, block), 28_dec);
}

TEST(StockProgressives, ACausalThatCannotBeReadEndsTheScan) {
    TestCompany company(movements);
    // The session is closed while the stored bytes are changed and opened again afterwards, so
    // that the scan reads the shortened record. The description "Vendita al banco" occurs in one
    // causal only, which is how the condition finds it and why exactly 1 record is cut.
    QRMLogout();
    // The sale's causal comes back short, as from a damaged file.
    EXPECT_EQ(
        cut_stored_records(company.database.location.address, 40, "instr(data, CAST('Vendita al banco' AS BLOB)) > 0"),
        1);
    company.database.log_in();

    ProgressiveBlock block{};
    const ArticleMovements vite{.article = "VITE", .last_day = DTDayFromYMD(2026, 1, 31), .warehouse = "01"};
    EXPECT_EQ(_agg_mg(company_rules(), vite, block), ER_DATA_DAMAGED);
}

} // namespace
