// The window of the receipts of the tills: the full list or the takings of each day, over a range of numbers and days
// and one till or every one.
#include "app/print/print_windows.h"
#include "app/warehouse/shop/receipts_list.h"
#include "app/warehouse/shop/shop_prints.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/warehouse/shop_prints.h"

namespace {

constexpr FourCharCode range_form = "FM01"_cc;

enum class ReceiptsPrintKind : std::uint32_t { Archive = 1, Summary = 2 };

ReceiptSelection receipt_selection(const ReceiptRangeForm& range) {
    return {.from_number = range.dnum.get(),
            .to_number = range.anum.get(),
            .from_day = range.ddat,
            .to_day = range.adat,
            .till = static_cast<std::int16_t>(range.cass.get())};
}

void print_chosen_receipts(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<ReceiptRangeForm>(dialog, range_form);
    if (!range)
        return;
    const ReceiptSelection selection = receipt_selection(*range);
    if (option_value(dialog, "TIST"_cc) == static_cast<int>(ReceiptsPrintKind::Summary))
        (void)print_receipts_summary(selection, conditions);
    else
        (void)print_receipts(selection, conditions);
}

} // namespace

void register_shop_prints() {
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
