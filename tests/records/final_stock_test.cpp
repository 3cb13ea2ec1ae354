/*
 * Checks the value given to an article's closing stock and the upkeep of its yearly rows. Short
 * lists of years are turned into the fixed array of inventory rows, oldest first, and valued by
 * LIFO, FIFO, average cost and last cost. Other tests cover how a year maps to its row, which year
 * is valued next, and how old rows are merged when the array is shifted.
 */
#include "framework/runtime/dates.h"
#include "records/rules/final_stock.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

// One row in short form. A last cost left out of the braces is zero, which the valuation treats as
// unknown.
struct Year {
    Quantity loaded;
    Quantity remaining;
    Amount average;
    Amount last_cost;
};

// Rows beyond the given years stay empty. The list must not be longer than inventory_year_count,
// since the index is not checked here.
std::array<InventoryYear, inventory_year_count> rows_of(const std::vector<Year>& years) {
    std::array<InventoryYear, inventory_year_count> rows{};
    for (std::size_t i = 0; i < years.size(); ++i) {
        rows[i].loaded = years[i].loaded;
        rows[i].remaining = years[i].remaining;
        rows[i].average_value = {{}, years[i].average};
        rows[i].last_cost = {{}, years[i].last_cost};
    }
    return rows;
}

// In the first case LIFO keeps 100 at 10 and 20 of the next 50 at 12, making 1240. FIFO takes the
// 120 left from the latest loads, 40 at 13 and 80 at 12, making 1480. Average and last cost
// multiply 120 by the valued year's 13 and 14.
TEST(FinalStock, ValuesTheLastYearOfTheRunByEachMethod) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* what;
        std::vector<Year> years;
        int valued;
        // The row where the unbroken run of years with stock begins. Layers come from this row on,
        // but the last cost may be found in an earlier one: 10 pieces at row 0's 9 give 90.
        int run_start;
        Amount lifo, fifo, average, last_cost;
    };
    const Case cases[] = {
        {"rising then falling: the decrease comes off the latest increase",
         {{100_dec, 100_dec, 10_dec, 11_dec}, {80_dec, 150_dec, 12_dec, 12.5_dec}, {40_dec, 120_dec, 13_dec, 14_dec}},
         2,
         0,
         1240_dec,
         1480_dec,
         1560_dec,
         1680_dec},
        {"a decrease that eats three layers leaves the oldest one's value",
         {{100_dec, 100_dec, 10_dec}, {50_dec, 150_dec, 12_dec}, {50_dec, 200_dec, 13_dec}, {0_dec, 60_dec, 14_dec}},
         3,
         0,
         600_dec,
         770_dec,
         840_dec,
         {}},
        {"a single year is valued at its average whatever the method",
         {{100_dec, 100_dec, 10_dec, 9_dec}},
         0,
         0,
         1000_dec,
         1000_dec,
         1000_dec,
         900_dec},
        {"a year without stock ends the run: the earlier layers are gone",
         {{100_dec, 100_dec, 10_dec}, {0_dec, 0_dec, 11_dec}, {50_dec, 50_dec, 8_dec}},
         2,
         2,
         400_dec,
         400_dec,
         400_dec,
         0_dec},
        {"a year without average takes the run's latest one",
         {{100_dec, 100_dec, 10_dec}, {50_dec, 150_dec, 0_dec}},
         1,
         0,
         1500_dec,
         1500_dec,
         1500_dec,
         0_dec},
        {"the last cost looks back beyond the run",
         {{10_dec, 10_dec, 10_dec, 9_dec}, {0_dec, 0_dec, 0_dec}, {10_dec, 10_dec, 7_dec}},
         2,
         2,
         70_dec,
         70_dec,
         70_dec,
         90_dec},
        {"a year past the tenth row is valued in row 9",
         {{1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 1_dec, 1_dec},
          {1_dec, 3_dec, 2_dec}},
         inventory_year_index(2040, 2020),
         0,
         5_dec,
         4_dec,
         6_dec,
         0_dec},
    };
    for (const Case& c : cases) {
        const auto rows = rows_of(c.years);
        for (const auto& [method, expected] :
             {std::pair{FinalStockMethod::Lifo, c.lifo}, std::pair{FinalStockMethod::Fifo, c.fifo},
              std::pair{FinalStockMethod::AverageCost, c.average},
              std::pair{FinalStockMethod::LastCost, c.last_cost}}) {
            const FinalStockValuation valuation = value_final_stock(rules, rows, c.valued, method);
            // The run depends on the stock alone, so its start is the same for the four methods.
            EXPECT_EQ(valuation.run_start, c.run_start) << c.what;
            EXPECT_EQ(valuation.value().second, expected) << c.what << ", method " << static_cast<int>(method);
        }
    }
}

// The 100 pieces of the year before do not carry over: what counts is the stock remaining in the
// valued year.
TEST(FinalStock, AnArticleWithoutStockInTheValuedYearHasNoLayers) {
    const auto rows = rows_of({{100_dec, 100_dec, 10_dec}, {0_dec, 0_dec, 0_dec}});
    const FinalStockValuation valuation = value_final_stock(euro_rules(), rows, 1, FinalStockMethod::Lifo);
    EXPECT_TRUE(valuation.layers.empty());
    EXPECT_TRUE(valuation.value().second.is_zero());
}

// Years outside the array are held to its ends: 2018 gives row 0 and 2035 gives row 9 when the
// first year is 2020.
TEST(FinalStock, YearsAndTheirRows) {
    EXPECT_EQ(inventory_year_index(2018, 2020), 0);
    EXPECT_EQ(inventory_year_index(2023, 2020), 3);
    EXPECT_EQ(inventory_year_index(2035, 2020), 9);
    // A company that never set its first inventory year starts with the year that closes now.
    CompanyRules rules;
    // With neither a stored year nor fiscal dates there is nothing to start from, and the result
    // stays 0.
    EXPECT_EQ(first_inventory_year(0, rules), 0);
    rules.current_year = {DTDayFromYMD(2026, 1, 1), DTDayFromYMD(2026, 12, 31)};
    EXPECT_EQ(first_inventory_year(0, rules), 2025);
    // A fiscal year across two calendar years counts as the one it ends in, here 2025.
    rules.previous_year = {DTDayFromYMD(2024, 7, 1), DTDayFromYMD(2025, 6, 30)};
    EXPECT_EQ(first_inventory_year(0, rules), 2025);
    EXPECT_EQ(first_inventory_year(2020, rules), 2020);
    // A company that has valued nothing yet starts at its first inventory year, row 0.
    EXPECT_EQ(year_to_value(2024, 0), 2024);
    EXPECT_EQ(year_to_value(2024, 2023), 2024);
    // After a valued year the next one follows, so 2026 leads to 2027.
    EXPECT_EQ(year_to_value(2024, 2026), 2027);
}

// Dropping one year folds row 0 into row 1 and moves the result to row 0. Loads and unloads are
// summed, but remaining is a closing stock, so the later year's 120 stands. The later year has no
// last cost, so the earlier 9 is kept.
TEST(FinalStock, DroppingTheOldestYearsMergesTheLastDroppedOne) {
    const CompanyRules rules = euro_rules();
    auto rows = rows_of({{100_dec, 100_dec, 10_dec, 9_dec}, {50_dec, 120_dec, 16_dec, 0_dec}, {1_dec, 1_dec, 1_dec}});
    rows[0].unloaded = 5_dec;
    rows[1].unloaded = 30_dec;
    shift_inventory_years(rules, rows, 1);
    EXPECT_EQ(rows[0].loaded, Quantity(150_dec));
    EXPECT_EQ(rows[0].unloaded, Quantity(35_dec));
    EXPECT_EQ(rows[0].remaining, Quantity(120_dec));
    EXPECT_EQ(rows[0].average_value.second, Amount(12_dec)); // (100 x 10 + 50 x 16) / 150
    EXPECT_EQ(rows[0].last_cost.second, Amount(9_dec));
    // The old row 2 has moved down unchanged, and the rows freed behind it are empty.
    EXPECT_EQ(rows[1].remaining, Quantity(1_dec));
    EXPECT_TRUE(rows[9].remaining.is_zero() && rows[2].remaining.is_zero());

    // Two years without loads: nothing to weigh by, and the average that one of them has stays.
    auto idle = rows_of({{0_dec, 10_dec, 8_dec}, {0_dec, 10_dec, 0_dec}});
    shift_inventory_years(rules, idle, 1);
    EXPECT_EQ(idle[0].average_value.second, Amount(8_dec));
}

} // namespace
