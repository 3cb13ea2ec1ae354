// The yearly depreciation of a fixed asset: what is left to depreciate, the rates of the year, the amount, the part
// that is no longer depreciable and the split of the amount into its ordinary, anticipated and accelerated parts.
#pragma once

#include "records/ledger/dbce.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbcb.h"

#include <optional>
#include <span>

/// A year's depreciation by kind. The parts add up to the row's amount.
struct DepreciationSplit {
    Percent total_rate;
    AmountPair normal;
    AmountPair early;
    AmountPair accelerated;
};

/// Splits the row's amount in proportion to its three rates, each currency at its amount decimals. With only an
/// ordinary rate the whole amount is ordinary; otherwise the last part with a rate takes what rounding leaves.
DepreciationSplit split_amount_by_three_shares(const CompanyRules& rules, const DBRCRow& row);

/// The updated value less what is depreciated and what is not depreciable, plus the fund already used.
AmountPair depreciation_residual(const CompanyRules& rules, const DBCERecord& asset, std::span<const DBRCRow> rows);

/// The rates a year's depreciation uses; all have 2 decimals.
struct DepreciationRates {
    Percent minimum;
    Percent normal;
    Percent early;
    Percent accelerated;

    Percent total() const;
};

/// The asset's own rates, with the minimum that its fiscal rate and the company's share give. In the asset's first
/// year each is reduced by the category's first-year reduction, when it has one; without a category they stand.
DepreciationRates year_rates(const DBCERecord& asset, const TBCBRecord* category, const Percent& minimum_share,
                             int year);

/// Active and started by that year.
bool is_depreciated_in_year(const DBCERecord& asset, int year);
/// Whether a depreciation movement falls within the fiscal year: a run that has already gone through it.
bool has_depreciation_within(std::span<const DBRCRow> rows, const DayRange& fiscal_year);

/// What one year does to an asset.
struct AssetDepreciation {
    DepreciationRates rates;
    AmountPair residual;
    AmountPair amount;          ///< of the year
    AmountPair non_depreciable; ///< below the minimum rate
    bool fully_depreciated = false;
    DepreciationSplit parts;
};

/// Nothing when the residual, in the currency of the selected year, is not above zero.
std::optional<AssetDepreciation> compute_asset_depreciation(const CompanyRules& rules, const DBCERecord& asset,
                                                            std::span<const DBRCRow> rows, const TBCBRecord* category,
                                                            const Percent& minimum_share, int year);

/// The depreciation movement of the year: causal 1, the rates used and the amount, described "Anno " and the year.
DBRCRow depreciation_row(const DBCERecord& asset, const AssetDepreciation& depreciation, DayNumber date, int year);
