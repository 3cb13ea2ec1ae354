// An article's stock is rebuilt from its own movement rows: ten times as many rows of other articles may cost it
// little more.
#include "app/archives/stock_progressives.h"
#include "benchmarks/databases/filled_databases.h"
#include "benchmarks/harness/comparison.h"
#include "framework/runtime/dates.h"
#include "records/tables/tbcm.h"
#include "tests/database/support/test_database.h"
#include "tests/records/euro_company.h"

namespace {

constexpr int movements = 1'000;
// One row in each movement is the measured article's, so the two numbers are the same whatever the
// rows per movement.
constexpr int target_rows = movements;

/// Each movement holds one row of the article measured, among rows of others.
void fill(int rows_per_movement) {
    TBCMRecord purchase;
    purchase.code = "AC";
    purchase.goods = CausalGoods::Own;
    purchase.type = StockCausalType::Purchase;
    must(db::append(purchase));
    for (int movement = 1; movement <= movements; ++movement) {
        DBMVRecord head;
        // Zero to 299 days after 1 January, so the latest date is 27 October. All fall before the
        // last day that the rebuild asks for, and no row is left out.
        head.date = DTDayFromYMD(2026, 1, 1) + movement % 300;
        head.causal = "AC";
        head.type = MovementType::Load;
        head.entry_warehouse = "01";
        head.entry_deposit = "01";
        // The head is appended before its rows, as they need its id as their master.
        const RecordId id = must(db::append(head));
        for (int row = 0; row < rows_per_movement; ++row) {
            DBRMRow line;
            line.head.master = id;
            // The other articles get a number each and occur once: with 100 rows, movement 1 has
            // A101 to A199 and movement 2 starts at A201.
            line.article = row == 0 ? std::string("TARGET") : "A" + std::to_string(movement * rows_per_movement + row);
            line.date = head.date;
            line.fiscal_quantity = 1_dec;
            line.fiscal_unit_value = {{}, 2.50_dec};
            must(db::append(line));
        }
    }
}

FilledDatabases filled("progressives");

Comparison::Side rebuild_among(int rows_per_movement) {
    return [=](benchmark::State& state) {
        db::Connection connection(db::program_definition());
        must(connection.open(filled.with(std::to_string(rows_per_movement), [=] { fill(rows_per_movement); })));
        const CompanyRules rules = euro_rules();
        const ArticleMovements target{.article = "TARGET", .last_day = DTDayFromYMD(2026, 12, 31), .warehouse = "01"};
        for (auto _ : state) {
            // A new, zeroed block for each round, so that no totals carry over from the one
            // before.
            ProgressiveBlock block{};
            must(_agg_mg(rules, target, block));
            // Each of the article's rows has a quantity of 1, so the total is also the number of
            // rows found.
            if (block.purchases.quantity != Quantity::from_units(target_rows, 0))
                state.SkipWithError("the rebuild missed rows");
        }
    };
}

const Comparison among_a_million("archives.stock of 1,000 rows among 1,000,000 against 100,000", 2.0,
                                 rebuild_among(1'000), rebuild_among(100));

} // namespace
