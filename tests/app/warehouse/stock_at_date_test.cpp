#include "app/warehouse/reports/stock_at_date.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

constexpr std::string_view books = R"(
TBMA code=01 description=Sede
TBMA code=02 description=Filiale
TBCM code=AC goods=1 type=2
TBCM code=VE goods=1 type=6
TBCM code=TR goods=1 type=12
DBMG code=VITE description="Vite 4x20" type=1
DBMV head.number=1 date=10/1/2026 causal=AC type=1 entry_warehouse=01 entry_deposit=01
DBRM article=VITE date=10/1/2026 fiscal_quantity=10 fiscal_unit_value.second=5
DBMV head.number=2 date=20/1/2026 causal=AC type=1 entry_warehouse=01 entry_deposit=01
DBRM article=VITE date=20/1/2026 fiscal_quantity=10 fiscal_unit_value.second=7
DBMV head.number=3 date=5/2/2026 causal=VE type=2 exit_warehouse=01 exit_deposit=01
DBRM article=VITE date=5/2/2026 fiscal_quantity=15 fiscal_unit_value.second=9
DBMV head.number=4 date=6/2/2026 causal=TR type=4 exit_warehouse=01 exit_deposit=01 entry_warehouse=02 entry_deposit=01
DBRM article=VITE date=6/2/2026 fiscal_quantity=2 fiscal_unit_value.second=5
)";

/// The stock of a day is the take-over's plus the rows up to and including it, of the warehouse asked for.
TEST(StockAtDate, TheTakeOverPlusTheRowsUpToTheDay) {
    TestCompany company(books);
    DBMGRecord stored;
    const RecordId id = must(db::find(stored, DBMGRecord::Key::by_code, Text<16>("VITE")));
    stored.stock[0].taken_over.opening_stock.quantity = 3_dec;
    ASSERT_OK(db::put(stored, id, warehouse_from_code("01")));

    struct Case {
        int day, month;
        const char* warehouse;
        Quantity stock;
    };
    const Case cases[] = {{9, 1, "01", 3_dec},   {10, 1, "01", 13_dec}, {4, 2, "01", 23_dec}, {5, 2, "01", 8_dec},
                          {31, 12, "01", 6_dec}, {5, 2, "02", 0_dec},   {31, 12, "02", 2_dec}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << " in " << c.warehouse);
        DBMGRecord article;
        ASSERT_OK(db::read(article, id, warehouse_from_code(c.warehouse)));
        ASSERT_OK(post_article_rows_until(company_rules(), article, DTDayFromYMD(2026, c.month, c.day),
                                          FiscalYear::Current, Text<2>(c.warehouse)));
        EXPECT_EQ(compute_stock_quantity(company_rules(), taken_over_block(article, FiscalYear::Current)), c.stock);
        EXPECT_TRUE(article.stock[0].latest.purchases.quantity.is_zero()) << "the running block stays as it was";
    }

    // The session's form: its year and its reference warehouse, the company's first while none is chosen.
    DBMGRecord article;
    ASSERT_OK(db::read(article, id, warehouse_from_code("01")));
    ASSERT_OK(post_article_rows_until_session(article, DTDayFromYMD(2026, 1, 31)));
    EXPECT_EQ(compute_stock_quantity(company_rules(), article.stock[0].taken_over), 23_dec);
}

} // namespace
