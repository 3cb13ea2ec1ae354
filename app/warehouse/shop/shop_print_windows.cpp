// The shop's print windows: the receipts of the tills, the full list or the takings of each day over a range of numbers
// and days and one till or every one; the shop-window labels of a range of articles; and the periodic statistics.
#include "app/print/print_windows.h"
#include "app/warehouse/shop/periodic_statistics.h"
#include "app/warehouse/shop/receipts_list.h"
#include "app/warehouse/shop/shop_labels.h"
#include "app/warehouse/shop/shop_prints.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/warehouse/shop_prints.h"

namespace {

// The three windows use the same code for their range form, but each has a record type of its own:
// the type given to WMGetFormRecord must be that of the window being read.
constexpr FourCharCode range_form = "FM01"_cc;

// Compared with the number chosen in the window's TIST option, and stored as its default.
enum class ReceiptsPrintKind : std::uint32_t { Archive = 1, Summary = 2 };

// Zeros and unset days pass through as they are, since the selection reads them as no limit.
ReceiptSelection receipt_selection(const ReceiptRangeForm& range) {
    return {.from_number = range.dnum.get(),
            .to_number = range.anum.get(),
            .from_day = range.ddat,
            .to_day = range.adat,
            .till = static_cast<std::int16_t>(range.cass.get())};
}

void print_chosen_receipts(DialogObject& dialog, ByteView conditions) {
    // Without the form's record nothing is printed; going on with an empty selection would take
    // every receipt.
    const auto* range = WMGetFormRecord<ReceiptRangeForm>(dialog, range_form);
    if (!range)
        return;
    const ReceiptSelection selection = receipt_selection(*range);
    // Any choice other than Summary prints the full list.
    if (option_value(dialog, "TIST"_cc) == static_cast<int>(ReceiptsPrintKind::Summary))
        (void)print_receipts_summary(selection, conditions);
    else
        (void)print_receipts(selection, conditions);
}

void set_label_defaults(DialogObject& dialog) {
    // Written as the numbers of the enumerators, 2 for Small and 1 for Code, which
    // print_chosen_labels turns back into the enums.
    ShopLabelsPrintData& data = dialog.data<ShopLabelsPrintData>();
    data.type = static_cast<std::uint8_t>(ShopLabelType::Small);
    data.order = static_cast<std::uint8_t>(ShopLabelOrder::Code);
}

/// "Abbinato" stands in the pop-up, dimmed: the three sizes are the ones this print makes.
void label_window_shown(DialogObject& dialog) {
    // The lowest bit stands for choice 1, so bits 1 to 3 leave choices 2, 3 and 4 enabled and
    // choice 1 dimmed.
    constexpr std::uint32_t the_three_sizes = 0b1110;
    Item(dialog, "TIPO"_cc).enable_only(the_three_sizes);
}

void print_chosen_labels(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<ShopLabelRangeForm>(dialog, range_form);
    if (!range)
        return;
    // The option numbers are checked against the enum's range before the cast. A type of 1 or
    // above 4 becomes Small, and an order outside 1 to 3 becomes Code.
    const int type = option_value(dialog, "TIPO"_cc);
    const int order = option_value(dialog, "SORT"_cc);
    const ShopLabelSelection selection{
        .type = type >= 2 && type <= 4 ? static_cast<ShopLabelType>(type) : ShopLabelType::Small,
        .order = order >= 1 && order <= 3 ? static_cast<ShopLabelOrder>(order) : ShopLabelOrder::Code,
        .every_format = dialog.data<ShopLabelsPrintData>().every_format.get() != 0,
        .from_code = range->dcod,
        .to_code = range->acod,
        .from_supplier = range->dfor,
        .to_supplier = range->afor,
        .from_category = range->dcat,
        .to_category = range->acat,
        .label_text = range->teet,
    };
    (void)print_shop_labels(selection, conditions);
}

void set_statistics_defaults(DialogObject& dialog) {
    PeriodicStatisticsPrintData& data = dialog.data<PeriodicStatisticsPrintData>();
    data.type = static_cast<std::uint8_t>(PeriodStatsType::DateCategory);
    // The default is 260, that is 256 + 4, so two movement kinds start ticked.
    data.kinds = default_stats_kinds;
}

void print_chosen_statistics(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<PeriodRangeForm>(dialog, range_form);
    if (!range)
        return;
    // A number outside 1 to 9 falls back to DateCategory. The ticked kinds come from the window's
    // own data, while the bounds come from the range form.
    const int type = option_value(dialog, "TIPO"_cc);
    const PeriodStatsSelection selection{
        .type = type >= 1 && type <= 9 ? static_cast<PeriodStatsType>(type) : PeriodStatsType::DateCategory,
        .kinds = dialog.data<PeriodicStatisticsPrintData>().kinds.get(),
        .from_day = range->ddat,
        .to_day = range->adat,
        .from_code = range->dcod,
        .to_code = range->acod,
        .from_category = range->dcat,
        .to_category = range->acat,
        .from_typology = range->dtip,
        .to_typology = range->atip,
    };
    // Relies on the order of the enumerators: TypologyDate is 6, the last type with days.
    // ArticleDate, 5, prints by date, and Category, 7, by group alone.
    if (selection.type <= PeriodStatsType::TypologyDate)
        (void)print_period_stats_by_date(selection, conditions);
    else
        (void)print_period_stats_by_group(selection, conditions);
}

} // namespace

// Ties each print window to the functions above: one sets its defaults, and another reads the
// choices and prints.
void register_shop_prints() {
    add_print_window({
        .code = "STPR"_cc,
        .member = members::stpr,
        .window = windows::periodic_statistics_print,
        .defaults = set_statistics_defaults,
        .report = print_chosen_statistics,
    });
    // The only one of the three with a step for when the window is shown, needed to dim the type
    // that this print does not make.
    add_print_window({
        .code = "ETPV"_cc,
        .member = members::etpv,
        .window = windows::shop_labels_print,
        .defaults = set_label_defaults,
        .shown = label_window_shown,
        .report = print_chosen_labels,
    });
    add_print_window({
        .code = "SSCO"_cc,
        .member = members::ssco,
        .window = windows::receipts_print,
        .defaults =
            [](DialogObject& dialog) {
                dialog.data<ReceiptsPrintData>().kind = static_cast<std::uint32_t>(ReceiptsPrintKind::Archive);
            },
        .report = print_chosen_receipts,
    });
}
