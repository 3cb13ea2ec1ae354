// The statistics windows of the warehouse and of the sales utilities hand their choices to the engine.
#include "app/sales/statistics/statistics.h"
#include "app/sales/utilities/sales_utilities.h"
#include "app/shell/messages.h"
#include "app/warehouse/utilities/statistics_hook.h"
#include "resources/ledger/journal.h"

#include <array>

namespace {

/// The kind of each of the warehouse window's boxes, in their order.
constexpr std::array<int, 12> warehouse_box_kinds = {1, 2, 3, 4, 9, 6, 7, 8, 5, 10, 11, 12};
/// The sales window's boxes are the kinds of unloads, from 5.
constexpr int first_sales_kind = 5;

// Turns the ticked boxes into the engine's mask of movement kinds: bit n of boxes stands for entry
// n of kinds, counted from 0. With the warehouse table, boxes 0b10001 pick entries 0 and 4, so the
// bits of kinds 1 and 9 are set. Bits beyond the table's length are ignored.
std::uint32_t kinds_of_boxes(std::uint32_t boxes, std::span<const int> kinds) {
    std::uint32_t chosen = 0;
    for (std::size_t box = 0; box < kinds.size(); ++box)
        if ((boxes & (1u << box)) != 0)
            chosen |= movement_kind_bit(kinds[box]);
    return chosen;
}

// Takes a window's position as the enumerator with the same number, so it serves only enums whose
// choices are numbered 1 to 3. Other positions, such as 0 or 4, give the fallback.
template <class Choice>
Choice choice_of(int position, Choice fallback) {
    return position >= 1 && position <= 3 ? static_cast<Choice>(position) : fallback;
}

ByteVector conditions_of(ByteView conditions) { return {conditions.begin(), conditions.end()}; }

// Returns ok whatever becomes of the print, since run_statistics_window shows a wrong period
// itself and returns nothing.
ErrorCode warehouse_statistics(const WarehouseStatisticsRequest& window) {
    const WarehouseStatisticsData& options = window.options;
    const WarehouseStatisticsRangeForm& range = window.range;
    StatisticsRequest request{
        .kind = StatisticsKind::Warehouse,
        .first_grouping = options.first_grouping,
        .second_grouping = options.second_grouping,
        .ranking = options.ranking.get() != 0,
        .ranking_basis = options.value_or_quantity == 2 ? RankingBasis::Quantity : RankingBasis::Value,
        .detail = options.detail.get() != 0 ? StatisticsDetail::Detail : StatisticsDetail::Normal,
        .use_sign = options.sign.get() != 0,
        .by_stock = options.by_stock.get() != 0,
        .one_warehouse = options.warehouse == 2,
        .goods = choice_of(options.goods, StatisticsGoods::Own),
        .movement_kinds = kinds_of_boxes(options.movement_kinds.get(), warehouse_box_kinds),
        .from_date = range.ddat,
        .to_date = range.adat,
        .from_code = range.dcod,
        .to_code = range.acod,
        .category = range.cate,
        .typology = range.tipo,
        .supplier = range.forn,
        .warehouse = range.maga,
        .conditions = conditions_of(window.conditions),
    };
    run_statistics_window(request);
    return ok;
}

// No sign and no by-stock option are set here, so those fields keep the request's defaults. The
// detail is one of three choices, where the warehouse window has a yes or no.
void sales_statistics(const SalesStatisticsData& choices, const SalesStatisticsSelectionForm& selection,
                      ByteView conditions) {
    // Box 0 becomes kind 5 and box 7 becomes kind 12: the kinds simply count up, where the
    // warehouse's boxes need a table of their own.
    std::array<int, 8> kinds{};
    for (std::size_t box = 0; box < kinds.size(); ++box)
        kinds[box] = first_sales_kind + static_cast<int>(box);
    const StatisticsRequest request{
        .kind = StatisticsKind::Sales,
        .first_grouping = choices.first_grouping,
        .second_grouping = choices.second_grouping,
        .ranking = choices.ranking.get() != 0,
        .ranking_basis = choices.ranking_basis == 2 ? RankingBasis::Quantity : RankingBasis::Value,
        .detail = choice_of(choices.detail, StatisticsDetail::Normal),
        .one_warehouse = choices.warehouse_mode == 2,
        .goods = choice_of(choices.goods, StatisticsGoods::Own),
        .movement_kinds = kinds_of_boxes(choices.movement_kinds.get(), kinds),
        .document_types = static_cast<SalesDocumentTypes>(choices.document_types.get()),
        .from_date = selection.ddat,
        .to_date = selection.adat,
        .from_code = selection.dcod,
        .to_code = selection.acod,
        .warehouse = selection.maga,
        .conditions = conditions_of(conditions),
    };
    run_statistics_window(request);
}

} // namespace

void run_statistics_window(const StatisticsRequest& request) {
    // The order is checked only when both dates are set, since a period with an open end has
    // nothing to compare. The same day in both is accepted as a period of one day.
    if (request.from_date.is_set() && request.to_date.is_set() && request.to_date < request.from_date) {
        (void)show_message_by_code(msg::date_range_wrong);
        return;
    }
    (void)print_statistics(request);
}

void register_statistics() {
    set_warehouse_statistics(warehouse_statistics);
    // One function serves both sales hooks, so the two run the same statistic.
    set_sales_statistics(sales_statistics, sales_statistics);
}
