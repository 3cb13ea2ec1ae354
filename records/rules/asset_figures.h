// The figures of a fixed asset that follow from its value and its movements, and the numbers that new assets take.
#pragma once

#include "records/rules/company_rules.h"

#include <cstdint>
#include <optional>
#include <span>

/// What the figures read of one movement of an asset.
struct AssetMovementFigures {
    bool dated = false; ///< a movement without a date counts for nothing
    int causal = 0;     ///< AssetMovement, or 0 for none yet
    Percent normal_rate;
    Percent early_rate;
    Percent accelerated_rate;
    AmountPair amount;
};

/// The derived values of an asset: the updated value, what was depreciated, what the fund gave back, what can no
/// longer be depreciated because a year's rate fell below the minimum, and what remains to depreciate.
struct AssetTotals {
    AmountPair updated;
    AmountPair depreciated;
    AmountPair used;
    AmountPair non_depreciable;
    AmountPair residual;

    friend bool operator==(const AssetTotals&, const AssetTotals&) = default;
};

/// The minimum rate of a year: the fiscal rate times the company's minimum share, over 100, at 2 decimals.
Percent minimum_depreciation_rate(const Percent& fiscal_rate, const Percent& minimum_share);

/// The three rates together, at 2 decimals.
Percent total_depreciation_rate(const Percent& normal, const Percent& early, const Percent& accelerated);

/// The rows in order from the value admitted to depreciation: a depreciation adds to what was depreciated, and below
/// the minimum rate the shortfall of the updated value becomes non-depreciable; increases, capital gains and
/// purchases raise the updated value, decreases, losses, sales and eliminations lower it; a use of the fund lowers it
/// and adds to what was used; an earlier depreciation adds to what was depreciated. Each currency at its decimals.
AssetTotals compute_asset_totals(const CompanyRules& rules, const AmountPair& depreciable_value,
                                 const Percent& fiscal_rate, const Percent& minimum_share,
                                 std::span<const AssetMovementFigures> rows);

/// The amount of a movement at its three rates of the updated value, each currency at its decimals.
AmountPair movement_amount_at_rates(const CompanyRules& rules, const AssetMovementFigures& row,
                                    const AmountPair& updated);

/// The value admitted to depreciation: the deductible share of the total value, each currency at its decimals.
AmountPair deductible_value(const CompanyRules& rules, const AmountPair& total, const Percent& share);

/// An asset's numbers are of its year: the two last digits, with 100 added from 2000 on, before four digits of its
/// own (2017 gives 1170001 upwards, 1999 990001 upwards).
std::int32_t first_asset_number_of_year(int year);
inline constexpr int assets_per_year = 9999;
/// The number after the `last` place given in the year; none past the last of the year.
std::optional<std::int32_t> asset_number_after(int year, std::int32_t last);
/// The year whose series a number belongs to, and its place in it (1 to 9999).
int asset_number_year(std::int32_t number);
int asset_number_place(std::int32_t number);
