#include "records/rules/asset_figures.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

AmountPair euro(const Amount& amount) { return {{}, amount}; }

AssetMovementFigures movement(int causal, const Amount& amount, const Percent& normal = {}, const Percent& early = {},
                              bool dated = true) {
    return {.dated = dated, .causal = causal, .normal_rate = normal, .early_rate = early, .amount = euro(amount)};
}

TEST(AssetFigures, EachCausalMovesItsOwnFigures) {
    const CompanyRules rules = euro_rules();
    struct Case {
        const char* what;
        std::vector<AssetMovementFigures> rows;
        Amount updated, depreciated, used, non_depreciable, residual;
    } const cases[] = {
        {"no movements", {}, 1000_dec, 0_dec, 0_dec, 0_dec, 1000_dec},
        {"a depreciation at the minimum", {movement(1, 200_dec, 10_dec)}, 1000_dec, 200_dec, 0_dec, 0_dec, 800_dec},
        // Minimum 20% x 50% = 10%: two rows at 4% leave 6% of the updated value each.
        {"two depreciations below the minimum",
         {movement(1, 40_dec, 4_dec), movement(1, 40_dec, 2_dec, 2_dec)},
         1000_dec,
         80_dec,
         0_dec,
         120_dec,
         800_dec},
        {"increase, capital gain and purchase",
         {movement(2, 100_dec), movement(8, 10_dec), movement(9, 1_dec)},
         1111_dec,
         0_dec,
         0_dec,
         0_dec,
         1111_dec},
        {"decrease, loss, sale and elimination",
         {movement(3, 100_dec), movement(4, 10_dec), movement(5, 1_dec), movement(7, 2_dec)},
         887_dec,
         0_dec,
         0_dec,
         0_dec,
         887_dec},
        {"a use of the fund leaves the residual", {movement(6, 100_dec)}, 900_dec, 0_dec, 100_dec, 0_dec, 1000_dec},
        {"an earlier depreciation has no rates", {movement(10, 300_dec)}, 1000_dec, 300_dec, 0_dec, 0_dec, 700_dec},
        {"a row without a date counts for nothing",
         {movement(2, 500_dec, {}, {}, false), movement(1, 50_dec, 0_dec, {}, false)},
         1000_dec,
         0_dec,
         0_dec,
         0_dec,
         1000_dec},
        {"an unknown causal counts for nothing",
         {movement(0, 500_dec), movement(11, 5_dec)},
         1000_dec,
         0_dec,
         0_dec,
         0_dec,
         1000_dec},
        // The shortfall is of the updated value as it stands at the row.
        {"the shortfall follows the updated value",
         {movement(2, 1000_dec), movement(1, 100_dec, 5_dec)},
         2000_dec,
         100_dec,
         0_dec,
         100_dec,
         1800_dec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AssetTotals totals = compute_asset_totals(rules, euro(1000_dec), 20_dec, 50_dec, c.rows);
        EXPECT_EQ(totals.updated, euro(c.updated));
        EXPECT_EQ(totals.depreciated, euro(c.depreciated));
        EXPECT_EQ(totals.used, euro(c.used));
        EXPECT_EQ(totals.non_depreciable, euro(c.non_depreciable));
        EXPECT_EQ(totals.residual, euro(c.residual));
    }
}

TEST(AssetFigures, RatesAndValuesRoundAtEachCurrencysDecimals) {
    const CompanyRules rules = euro_rules();
    EXPECT_EQ(minimum_depreciation_rate(15_dec, 33.33_dec), Percent(5_dec)); // 4,9995
    EXPECT_EQ(total_depreciation_rate(10.5_dec, 2.25_dec, 1_dec), Percent(13.75_dec));
    EXPECT_EQ(deductible_value(rules, {1000_dec, 333.33_dec}, 40_dec), (AmountPair{400_dec, 133.33_dec}));
    const AssetMovementFigures row = movement(1, {}, 7_dec, 3_dec);
    EXPECT_EQ(movement_amount_at_rates(rules, row, {12345_dec, 1234.56_dec}), (AmountPair{1235_dec, 123.46_dec}));
}

TEST(AssetNumbers, AYearsSeriesHoldsNineThousandNineHundredNinetyNineNumbers) {
    struct Case {
        int year;
        std::int32_t last;
        std::optional<std::int32_t> next;
    } const cases[] = {
        {2017, 41, 1170042},   {1999, 0, 990001},          {2000, 0, 1000001},
        {2026, 9998, 1269999}, {2026, 9999, std::nullopt}, {1987, 12, 870013},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(asset_number_after(c.year, c.last), c.next);
        if (c.next) {
            EXPECT_EQ(asset_number_year(*c.next), c.year);
            EXPECT_EQ(asset_number_place(*c.next), c.last + 1);
        }
    }
}

} // namespace
