// The periodic statistics: the stock movement rows of a period summed by category, article or typology, or by day
// within them, with the quantity, the movements' value and average price, the discount on the sale price and the
// markup over the purchase price of each group.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/decimal.h"
#include "framework/runtime/text.h"
#include "records/rules/company_rules.h"

#include <cstdint>
#include <string>

/// The window's pop-up: 1 to 6 by day and group, 7 to 9 by group alone.
enum class PeriodStatsType : std::uint8_t {
    DateCategory = 1,
    DateArticle,
    DateTypology,
    CategoryDate,
    ArticleDate,
    TypologyDate,
    Category,
    Article,
    Typology,
};

/// "Reso a Fornitore" and "Scarico a Cliente".
inline constexpr std::uint32_t default_stats_kinds = 260;

/// A blank or zero bound does not limit.
struct PeriodStatsSelection {
    PeriodStatsType type = PeriodStatsType::DateCategory;
    /// One bit for each movement kind, in the order of the window's check boxes.
    std::uint32_t kinds = default_stats_kinds;
    DayNumber from_day, to_day;
    Text<16> from_code, to_code;
    Text<6> from_category, to_category;
    Text<2> from_typology, to_typology;
};

/// The kind of a movement's causal, 1 to 12 (goods of third parties folded onto their own kind), is ticked; a kind
/// outside them, or a missing causal, always is.
bool is_movement_kind_selected(std::uint32_t kinds, int kind);

/// What a group sums. Loads count negative.
struct StatsFigures {
    Quantity quantity;
    AmountPair value;
    AmountPair sale_value;
    AmountPair purchase_value;
};

/// In the currency of the selected year; percentages at 4 decimals, cut. Nothing to compare gives 0.
struct StatsRatios {
    AmountPair average_price;
    Amount discount;
    Amount markup;
};
StatsRatios compute_stats_ratios(const CompanyRules& rules, const StatsFigures& figures);

/// Types 1 to 6: by day within each group, or by group within each day, with a subtotal for each.
PrintOutcome print_period_stats_by_date(const PeriodStatsSelection& selection, ByteView conditions,
                                        const std::string& tab_separated_file = {});
/// Types 7 to 9: a line for each group and the total.
PrintOutcome print_period_stats_by_group(const PeriodStatsSelection& selection, ByteView conditions,
                                         const std::string& tab_separated_file = {});
