/*
 * Works out what one year does to a fixed asset. The residual is found first, and an asset with
 * nothing left ends there; then come the rates of the year, the amount they give on the updated
 * value, and the cap that keeps this amount within the residual. The final amount is split among
 * the three kinds of rate, and depreciation_row turns the result into a movement. These functions
 * change neither the asset nor its rows: they return new values for the caller to store.
 */
#include "records/rules/depreciation.h"

#include "records/rules/amounts.h"
#include "records/rules/percentages.h"
#include "records/rules/rounding.h"

#include <string>

namespace {

/// The half that decides a comparison: the first currency when the books are kept in it, else the second.
const Amount& deciding_half(const CompanyRules& rules, const AmountPair& pair) {
    return rules.current_year_currency == AccountCurrency::Lire ? pair.first : pair.second;
}

/// amount × share ÷ total, half up at the currency's amount decimals.
Amount share_of(const CompanyRules& rules, const Percent& share, const Percent& total, const Amount& amount,
                AccountCurrency currency) {
    const int decimals = rules.decimals(currency);
    // Four decimals more than the amount hold the product with a rate of two decimals in full, so
    // rounding happens once, in the quotient. The total must not be zero.
    const Amount product = rounded_product(decimals + 4, amount, share);
    return rounded_quotient(decimals, product, total);
}

AmountPair share_of_pair(const CompanyRules& rules, const Percent& share, const Percent& total,
                         const AmountPair& amount) {
    return in_both_currencies(
        [&](AccountCurrency currency) { return share_of(rules, share, total, half_of(amount, currency), currency); });
}

} // namespace

// An amount of 100.00 with three rates of 10 has a total rate of 30: the normal part is 33.33, the
// early part 33.33, and the accelerated part takes the remaining 33.34.
DepreciationSplit split_amount_by_three_shares(const CompanyRules& rules, const DBRCRow& row) {
    DepreciationSplit split;
    split.total_rate = row.normal_rate;
    add_percent_2dec(row.early_rate, split.total_rate);
    add_percent_2dec(row.accelerated_rate, split.total_rate);
    // Also catches a row whose rates are all zero, which would otherwise divide by a zero total.
    if (split.total_rate <= row.normal_rate) {
        split.normal = row.amount;
        return split;
    }

    split.normal = share_of_pair(rules, row.normal_rate, split.total_rate, row.amount);
    AmountPair remainder = row.amount;
    subtract_amount_pair(rules, split.normal, remainder);
    // Without an accelerated rate the early part is the last one, so it takes the remainder
    // instead of a share rounded on its own.
    if (row.accelerated_rate.is_zero()) {
        split.early = remainder;
        return split;
    }

    split.early = share_of_pair(rules, row.early_rate, split.total_rate, row.amount);
    subtract_amount_pair(rules, split.early, remainder);
    split.accelerated = remainder;
    return split;
}

// An updated value of 1000 with 400 depreciated, 50 of fund use and 100 not depreciable leaves
// 1000 - 400 + 50 - 100 = 550. Movements of other kinds are passed over.
AmountPair depreciation_residual(const CompanyRules& rules, const DBCERecord& asset, std::span<const DBRCRow> rows) {
    AmountPair residual = asset.updated_value;
    subtract_amount_pair(rules, asset.depreciated_value, residual);
    for (const DBRCRow& row : rows)
        if (row.movement.get() == AssetMovement::FundUse)
            add_amount_pair(rules, row.amount, residual);
    subtract_amount_pair(rules, asset.non_depreciable_value, residual);
    return residual;
}

// The minimum is left out: it is a limit to compare the total with, not a part of it.
Percent DepreciationRates::total() const {
    Percent total = normal;
    add_percent_2dec(early, total);
    add_percent_2dec(accelerated, total);
    return total;
}

// A fiscal rate of 20 with a minimum share of 50 gives a minimum of 10.
DepreciationRates year_rates(const DBCERecord& asset, const TBCBRecord* category, const Percent& minimum_share,
                             int year) {
    DepreciationRates rates{
        .minimum = percent_of_percent(asset.fiscal_rate, minimum_share),
        .normal = asset.normal_rate,
        .early = asset.early_rate,
        .accelerated = asset.accelerated_rate,
    };
    if (category == nullptr || asset.first_year.get() != year || category->first_year_reduction.is_zero())
        return rates;
    const Percent& reduction = category->first_year_reduction;
    // The minimum is reduced with the others, so that comparing it with the total still makes
    // sense in the first year. A reduction of 50 turns a rate of 20 into 10.
    for (Percent* rate : {&rates.minimum, &rates.normal, &rates.early, &rates.accelerated})
        *rate = percent_of_percent(*rate, reduction);
    return rates;
}

bool is_depreciated_in_year(const DBCERecord& asset, int year) {
    return asset.state.get() == AssetState::Active && asset.first_year.get() <= year;
}

// Movements without a date are ignored, and one dated on the first or last day of the year counts.
bool has_depreciation_within(std::span<const DBRCRow> rows, const DayRange& fiscal_year) {
    for (const DBRCRow& row : rows)
        if (row.movement.get() == AssetMovement::Depreciation && row.date.is_set() && fiscal_year.contains(row.date))
            return true;
    return false;
}

std::optional<AssetDepreciation> compute_asset_depreciation(const CompanyRules& rules, const DBCERecord& asset,
                                                            std::span<const DBRCRow> rows, const TBCBRecord* category,
                                                            const Percent& minimum_share, int year) {
    AssetDepreciation result;
    result.residual = depreciation_residual(rules, asset, rows);
    if (!half_of(result.residual, rules.currency_of(rules.selected_year)).is_positive())
        return std::nullopt;
    result.rates = year_rates(asset, category, minimum_share, year);
    const Percent total = result.rates.total();
    result.amount = calc_percent_of_halves(rules, total, asset.updated_value);

    // One half decides, but both are replaced together so that the pair stays consistent. With a
    // residual of 150 and a computed amount of 200, the year takes 150 and the asset is finished;
    // an equal amount finishes it too.
    if (deciding_half(rules, result.residual) <= deciding_half(rules, result.amount)) {
        result.amount = result.residual;
        result.fully_depreciated = true;
    } else if (total < result.rates.minimum) {
        // With a minimum of 10, a total of 6 and an updated value of 1000, the year depreciates 60
        // and the missing 4 percent, 40, is no longer depreciable.
        Percent below = result.rates.minimum;
        sub_percent_2dec(total, below);
        result.non_depreciable = calc_percent_of_halves(rules, below, asset.updated_value);
        AmountPair left = result.residual;
        subtract_amount_pair(rules, result.amount, left);
        // What is left after the year's amount limits this part, so the two together do not exceed
        // the residual.
        if (deciding_half(rules, left) < deciding_half(rules, result.non_depreciable))
            result.non_depreciable = left;
    }

    // A temporary row that carries just what the split reads. It is filled after the cap, so the
    // parts add up to the final amount.
    DBRCRow row{};
    row.normal_rate = result.rates.normal;
    row.early_rate = result.rates.early;
    row.accelerated_rate = result.rates.accelerated;
    row.amount = result.amount;
    result.parts = split_amount_by_three_shares(rules, row);
    return result;
}

// The row is linked to the asset by its internal number. The non-depreciable part and the split
// are not in it, so a caller that needs them must take them from the depreciation itself.
DBRCRow depreciation_row(const DBCERecord& asset, const AssetDepreciation& depreciation, DayNumber date, int year) {
    DBRCRow row{};
    row.head.master = asset.head.number;
    row.date = date;
    row.movement = AssetMovement::Depreciation;
    row.normal_rate = depreciation.rates.normal;
    row.early_rate = depreciation.rates.early;
    row.accelerated_rate = depreciation.rates.accelerated;
    row.amount = depreciation.amount;
    row.description = Text<24>("Anno " + std::to_string(year));
    return row;
}
