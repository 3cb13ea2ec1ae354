/*
 * Derives an asset's depreciation totals by running through its movements, and converts between a
 * year and the range of numbers that its assets take. The totals build up row by row, and the
 * residual is worked out only after the last row. The rate helpers serve both the totals and the
 * amount of a single movement, so both add up the three rates in the same way.
 */
#include "records/rules/asset_figures.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"

namespace {

constexpr int first_numbered_year = 2000;
constexpr int numbers_per_year = 10000;

// The enumerators are matched against the plain int in AssetMovementFigures::causal, so their
// values must stay those that the movements carry. The enum is unscoped to let them stand as case
// labels for an int.
enum Causal {
    depreciation = 1,
    increase = 2,
    decrease = 3,
    capital_loss = 4,
    sale = 5,
    fund_use = 6,
    elimination = 7,
    capital_gain = 8,
    purchase = 9,
    earlier_depreciation = 10,
};

} // namespace

Percent minimum_depreciation_rate(const Percent& fiscal_rate, const Percent& minimum_share) {
    return percent_of_percent(fiscal_rate, minimum_share);
}

Percent total_depreciation_rate(const Percent& normal, const Percent& early, const Percent& accelerated) {
    Percent total = normal;
    add_percent_2dec(early, total);
    add_percent_2dec(accelerated, total);
    return total;
}

AssetTotals compute_asset_totals(const CompanyRules& rules, const AmountPair& depreciable_value,
                                 const Percent& fiscal_rate, const Percent& minimum_share,
                                 std::span<const AssetMovementFigures> rows) {
    AssetTotals totals{.updated = depreciable_value};
    const Percent minimum = minimum_depreciation_rate(fiscal_rate, minimum_share);
    for (const AssetMovementFigures& row : rows) {
        if (!row.dated)
            continue;
        switch (row.causal) {
            case depreciation: {
                add_amount_pair(rules, row.amount, totals.depreciated);
                const Percent rate = total_depreciation_rate(row.normal_rate, row.early_rate, row.accelerated_rate);
                // The shortfall applies to the updated value as it stands at this row, so the
                // order of the rows changes the result. With a fiscal rate of 20 and a minimum
                // share of 50 the minimum is 10; a total rate of 6 on 1000 makes 4%, or 40,
                // non-depreciable.
                if (rate < minimum) {
                    Percent shortfall = minimum;
                    sub_percent_2dec(rate, shortfall);
                    add_amount_pair(rules, calc_percent_of_halves(rules, shortfall, totals.updated),
                                    totals.non_depreciable);
                }
                break;
            }
            case increase:
            case capital_gain:
            case purchase: add_amount_pair(rules, row.amount, totals.updated); break;
            case decrease:
            case capital_loss:
            case sale:
            case elimination: subtract_amount_pair(rules, row.amount, totals.updated); break;
            case fund_use:
                subtract_amount_pair(rules, row.amount, totals.updated);
                add_amount_pair(rules, row.amount, totals.used);
                break;
            case earlier_depreciation: add_amount_pair(rules, row.amount, totals.depreciated); break;
            default: break;
        }
    }
    // A use of the fund was taken off the updated value and is added back here, so by itself it
    // leaves the residual unchanged: 1000 with 300 depreciated and 100 used gives 900 - 300 + 100
    // = 700.
    totals.residual = totals.updated;
    subtract_amount_pair(rules, totals.depreciated, totals.residual);
    subtract_amount_pair(rules, totals.non_depreciable, totals.residual);
    add_amount_pair(rules, totals.used, totals.residual);
    return totals;
}

AmountPair movement_amount_at_rates(const CompanyRules& rules, const AssetMovementFigures& row,
                                    const AmountPair& updated) {
    return calc_percent_of_halves(rules, total_depreciation_rate(row.normal_rate, row.early_rate, row.accelerated_rate),
                                  updated);
}

AmountPair deductible_value(const CompanyRules& rules, const AmountPair& total, const Percent& share) {
    return calc_percent_of_halves(rules, share, total);
}

std::int32_t first_asset_number_of_year(int year) {
    // For 2017 this is 2 * 100 - 100 = 100, which with 17 makes series 117 and first number
    // 1170001.
    const int century = year < first_numbered_year ? 0 : (year / 1000) * 100 - 100;
    return (year % 100 + century) * numbers_per_year + 1;
}

std::optional<std::int32_t> asset_number_after(int year, std::int32_t last) {
    // Zero means that none was given yet and yields the first number; 9998 yields the last,
    // 1179999 for 2017.
    if (last < 0 || last >= assets_per_year)
        return std::nullopt;
    return first_asset_number_of_year(year) + last;
}

int asset_number_year(std::int32_t number) {
    const int series = number / numbers_per_year;
    // A series from 100 up belongs to 2000 or later: 1170001 gives 117, hence 2017, and 990001
    // gives 99, hence 1999.
    return series >= 100 ? first_numbered_year + series - 100 : 1900 + series;
}

int asset_number_place(std::int32_t number) { return number % numbers_per_year; }
