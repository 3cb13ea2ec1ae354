/*
 * Checks the yearly depreciation of an asset from its residual to the row that records it. The
 * rates of the year come from the asset's card, reduced in its first year when a category says so;
 * they are applied to the updated value, and the residual caps the result. The amount is then
 * split among normal, early and accelerated depreciation, whose parts must add up to it again. The
 * run is for 2026, and the builders leave an asset out of its first year unless told otherwise.
 */
#include "records/rules/amounts.h"
#include "records/rules/depreciation.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

constexpr int run_year = 2026;

AmountPair euro(const Amount& amount) { return {{}, amount}; }

// Fiscal and normal rate start equal, and the early and accelerated rates stay zero. The default
// first year, 2024, keeps the first-year reduction from applying.
DBCERecord asset(const Amount& updated, const Percent& normal, int first_year = 2024) {
    DBCERecord asset{};
    asset.head.number = 1260001;
    asset.state = AssetState::Active;
    asset.first_year = static_cast<std::int16_t>(first_year);
    asset.updated_value = euro(updated);
    asset.fiscal_rate = normal;
    asset.normal_rate = normal;
    return asset;
}

// The default date is the last day before the year of the run, so a movement made without a date
// falls outside it.
DBRCRow movement(AssetMovement causal, const Amount& amount, DayNumber date = DTDayFromYMD(2025, 12, 31)) {
    DBRCRow row{};
    row.date = date;
    row.movement = causal;
    row.amount = euro(amount);
    return row;
}

TBCBRecord category(const Percent& reduction) {
    TBCBRecord category{};
    category.first_year_reduction = reduction;
    return category;
}

TEST(Depreciation, ResidualCountsTheFundUsedAndNotTheOtherMovements) {
    const CompanyRules rules = euro_rules();
    DBCERecord card = asset(10000_dec, 20_dec);
    card.depreciated_value = euro(4000_dec);
    card.non_depreciable_value = euro(500_dec);
    const std::vector<DBRCRow> rows = {movement(AssetMovement::FundUse, 100_dec),
                                       movement(AssetMovement::Depreciation, 4000_dec),
                                       movement(AssetMovement::Increase, 900_dec)};
    // 10000 - 4000 - 500 + 100 = 5600. Fund used is given back to the residual. The depreciation
    // row is already counted in the card's depreciated value and the increase does not raise the
    // residual, so neither is taken from the rows.
    EXPECT_EQ(depreciation_residual(rules, card, rows).second, 5600_dec);
}

TEST(Depreciation, YearOfTheTable) {
    const CompanyRules rules = euro_rules();
    const TBCBRecord halved = category(50_dec);
    struct Case {
        const char* what;
        DBCERecord card;
        // May be null, which stands for an asset without a category; its rates are then not
        // reduced even in its first year.
        const TBCBRecord* category;
        Percent minimum_share;
        Percent total_rate;
        Amount amount;
        Amount non_depreciable;
        bool fully_depreciated;
    };
    DBCERecord new_one = asset(10000_dec, 20_dec, run_year);
    DBCERecord nearly_done = asset(2500_dec, 20_dec);
    // Leaves a residual of 300, less than the 500 that 20% of 2500 would give: the year takes 300
    // and the asset is finished.
    nearly_done.depreciated_value = euro(2200_dec);
    DBCERecord below_minimum = asset(1000_dec, 20_dec);
    // The fiscal rate stays 20, so a minimum share of 50 asks for at least 10%, or 100 on a value
    // of 1000. At 6% the year depreciates 60, and the missing 40 can no longer be depreciated
    // later.
    below_minimum.normal_rate = 6_dec;
    DBCERecord below_minimum_at_the_end = below_minimum;
    // The residual is 80: after the year's 60 just 20 is left, so the non-depreciable part is 20
    // and not the full difference of 40.
    below_minimum_at_the_end.depreciated_value = euro(920_dec);
    DBCERecord without_category = new_one;
    const Case cases[] = {
        {"the first year halves the rate", new_one, &halved, 0_dec, 10_dec, 1000_dec, 0_dec, false},
        {"an asset not in its first year keeps its rate", asset(10000_dec, 20_dec), &halved, 0_dec, 20_dec, 2000_dec,
         0_dec, false},
        {"without a category the asset's own rates", without_category, nullptr, 0_dec, 20_dec, 2000_dec, 0_dec, false},
        {"a residual below the amount ends the asset", nearly_done, &halved, 0_dec, 20_dec, 300_dec, 0_dec, true},
        {"below the minimum, the difference is no longer depreciable", below_minimum, nullptr, 50_dec, 6_dec, 60_dec,
         40_dec, false},
        {"and no more of it than the year leaves", below_minimum_at_the_end, nullptr, 50_dec, 6_dec, 60_dec, 20_dec,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto year = compute_asset_depreciation(rules, c.card, {}, c.category, c.minimum_share, run_year);
        ASSERT_TRUE(year.has_value());
        EXPECT_EQ(year->rates.total(), c.total_rate);
        EXPECT_EQ(year->amount.second, c.amount);
        EXPECT_EQ(year->non_depreciable.second, c.non_depreciable);
        EXPECT_EQ(year->fully_depreciated, c.fully_depreciated);
        const DepreciationSplit& parts = year->parts;
        // The parts are rounded separately, so their sum is checked against the amount to show
        // that no cent is gained or lost.
        Amount sum = parts.normal.second;
        add_amount_2dec(parts.early.second, sum);
        add_amount_2dec(parts.accelerated.second, sum);
        EXPECT_EQ(sum, c.amount);
    }
}

TEST(Depreciation, TheMinimumRateIsReducedInTheFirstYearToo) {
    const TBCBRecord halved = category(50_dec);
    DBCERecord card = asset(1000_dec, 20_dec, run_year);
    card.early_rate = 4_dec;
    const DepreciationRates rates = year_rates(card, &halved, 50_dec, run_year);
    // Half of the fiscal 20 is 10, and the first-year reduction halves it again to 5. Without that
    // second step an asset in its first year could fall below the minimum merely because its own
    // rate was reduced.
    EXPECT_EQ(rates.minimum, 5_dec);
    EXPECT_EQ(rates.normal, 10_dec);
    EXPECT_EQ(rates.early, 2_dec);
}

TEST(Depreciation, NothingIsLeftToDepreciate) {
    DBCERecord card = asset(1000_dec, 20_dec);
    card.depreciated_value = euro(1000_dec);
    // The result is empty and not a year with amount zero, so a caller must test it before reading
    // it.
    EXPECT_FALSE(compute_asset_depreciation(euro_rules(), card, {}, nullptr, 0_dec, run_year).has_value());
}

TEST(Depreciation, WhichAssetsTheRunTakes) {
    DBCERecord card = asset(1000_dec, 20_dec, run_year);
    EXPECT_TRUE(is_depreciated_in_year(card, run_year));
    // A run for a year before the asset's first one leaves it out.
    EXPECT_FALSE(is_depreciated_in_year(card, run_year - 1));
    card.state = AssetState::FullyDepreciated;
    EXPECT_FALSE(is_depreciated_in_year(card, run_year));

    // The range decides whether a depreciation already exists for the year. The row of 31 December
    // 2025 is outside it, and the one of 31 December 2026 is inside, so the last day counts.
    const DayRange year = euro_rules().current_year;
    const std::vector<DBRCRow> last_year = {movement(AssetMovement::Depreciation, 200_dec)};
    const std::vector<DBRCRow> this_year = {movement(AssetMovement::Increase, 1_dec, DTDayFromYMD(2026, 3, 1)),
                                            movement(AssetMovement::Depreciation, 200_dec, DTDayFromYMD(2026, 12, 31))};
    EXPECT_FALSE(has_depreciation_within(last_year, year));
    EXPECT_TRUE(has_depreciation_within(this_year, year));
}

TEST(Depreciation, SplitByTheThreeRates) {
    const CompanyRules rules = euro_rules();
    struct Case {
        Percent normal, early, accelerated;
        Amount amount;
        Amount parts[3];
    };
    // The parts follow the proportion of the rates, not their size: a lone rate of 6 takes the
    // whole 60. In the case of 100.01 the first half rounds 50.005 up to 50.01, and the last part
    // is what remains, 50.00, where rounding it too would give 100.02.
    const Case cases[] = {
        {20_dec, 0_dec, 0_dec, 1000_dec, {1000_dec, 0_dec, 0_dec}},
        {10_dec, 10_dec, 0_dec, 1000_dec, {500_dec, 500_dec, 0_dec}},
        // A third each: the last part takes the cent that rounding leaves.
        {10_dec, 10_dec, 10_dec, 100_dec, {33.33_dec, 33.33_dec, 33.34_dec}},
        {10_dec, 0_dec, 10_dec, 100.01_dec, {50.01_dec, 0_dec, 50_dec}},
        {0_dec, 6_dec, 0_dec, 60_dec, {0_dec, 60_dec, 0_dec}},
    };
    for (const Case& c : cases) {
        // The split reads the rates and the amount from a row of movements, so the same rule works
        // on a row already stored.
        DBRCRow row{};
        row.normal_rate = c.normal;
        row.early_rate = c.early;
        row.accelerated_rate = c.accelerated;
        row.amount = euro(c.amount);
        const DepreciationSplit split = split_amount_by_three_shares(rules, row);
        EXPECT_EQ(split.normal.second, c.parts[0]) << c.amount;
        EXPECT_EQ(split.early.second, c.parts[1]) << c.amount;
        EXPECT_EQ(split.accelerated.second, c.parts[2]) << c.amount;
    }
}

TEST(Depreciation, TheRowOfTheYear) {
    const DBCERecord card = asset(10000_dec, 20_dec, run_year);
    const TBCBRecord halved = category(50_dec);
    const auto year = compute_asset_depreciation(euro_rules(), card, {}, &halved, 0_dec, run_year);
    ASSERT_TRUE(year.has_value());
    const DBRCRow row = depreciation_row(card, *year, DTDayFromYMD(2026, 12, 31), run_year);
    EXPECT_EQ(row.head.master.get(), 1260001);
    EXPECT_EQ(row.movement.get(), AssetMovement::Depreciation);
    // The row keeps the rate really used, 20 halved to 10, not the one on the card; 10% of 10000
    // is its 1000.
    EXPECT_EQ(row.normal_rate, 10_dec);
    EXPECT_EQ(row.amount.second, 1000_dec);
    EXPECT_EQ(row.description.trimmed(), "Anno 2026");
}

} // namespace
