// The windows "Giacenza Futura" and "Disponibilità di Magazzino".
#include "app/fiscal/date_range.h"
#include "app/orders/order_ranges.h"
#include "app/orders/stock_forecast/stock_forecast.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "resources/orders/stock_forecast.h"

namespace {

// Both windows use this code for their range form, but each reads it as its own record type.
constexpr FourCharCode range_form = "FM01"_cc;
/// The pop-up's first entry: every warehouse.
constexpr int every_warehouse = 1;

// ---- Future stock ----

void set_future_stock_defaults(DialogObject& dialog) {
    FutureStockPrintData& data = dialog.data<FutureStockPrintData>();
    data.kind = static_cast<std::uint32_t>(FutureStockLayout::Summary);
    data.warehouses = every_warehouse;
}

/// The warehouse is typed only once the pop-up asks for one alone.
void lock_warehouse(DialogObject& dialog) {
    // Also runs when the window is shown, so the field's lock agrees with the pop-up before the
    // user touches it.
    lock_form_field(dialog, "DEPO"_cc, option_value(dialog, "MAGA"_cc) == every_warehouse);
}

// Input on the form is ended before the lock changes, and taken up again only after the redraw
// shows the field's new state.
void warehouses_changed(DialogObject& dialog) {
    Item(dialog, range_form).end_accept();
    lock_warehouse(dialog);
    Item(dialog, range_form).redraw();
    Item(dialog, range_form).accept();
}

// Checks the ranges only on leaving the form, when both ends can be compared. The codes come
// first: if they are reversed, the dates are not checked and the user gets one message.
ErrorCode future_stock_fields(FieldCall& call) {
    const auto* range = call.form<const FutureStockRangeForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    TRY(check_code_range(range->dcod, range->acod, msg::article_range_reversed));
    return check_date_range(range->ddat, range->adat);
}

FutureStockSelection future_stock_selection(DialogObject& dialog, const FutureStockRangeForm& range) {
    const bool one_warehouse = option_value(dialog, "MAGA"_cc) != every_warehouse;
    // The warehouse is passed on only when one alone is asked for, so a code left in the locked
    // field does not count. A layout other than Normal is taken as Summary.
    return {
        .layout = option_value(dialog, "TIPO"_cc) == static_cast<int>(FutureStockLayout::Normal)
                      ? FutureStockLayout::Normal
                      : FutureStockLayout::Summary,
        .one_warehouse = one_warehouse,
        .warehouse = one_warehouse ? range.depo : Text<2>(),
        .from_code = range.dcod,
        .to_code = range.acod,
        .from_day = range.ddat,
        .to_day = range.adat,
    };
}

void run_future_stock(DialogObject& dialog, ByteView conditions) {
    // Without the form's record nothing is printed. No file name is passed, so the report goes
    // through the dialog.
    if (const auto* range = WMGetFormRecord<FutureStockRangeForm>(dialog, range_form))
        (void)print_future_stock(future_stock_selection(dialog, *range), conditions);
}

// ---- Stock availability ----

void set_availability_defaults(DialogObject& dialog) {
    StockAvailabilityPrintData& data = dialog.data<StockAvailabilityPrintData>();
    data.order = static_cast<std::uint8_t>(ArticleOrder::ByCode);
    data.with_zero = 0;
}

ErrorCode availability_fields(FieldCall& call) {
    const auto* range = call.form<const AvailabilityRangeForm>();
    if (call.n != field_event::leaving || !range)
        return ok;
    // Only the article codes form a range here; supplier and category are single values, matched
    // by their beginning.
    return check_code_range(range->dcod, range->acod, msg::article_range_reversed);
}

void run_availability(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<AvailabilityRangeForm>(dialog, range_form);
    if (!range)
        return;
    // The report keeps a reference to this selection, so it has to live until the print call
    // returns. The order comes from the pop-up, while the choice to include articles with nothing
    // to show is read from the dialog's data.
    const AvailabilitySelection selection{
        .order = article_order(option_value(dialog, "SORT"_cc)),
        .with_zero = dialog.data<StockAvailabilityPrintData>().with_zero.get() != 0,
        .from_code = range->dcod,
        .to_code = range->acod,
        .supplier = range->forn,
        .category = range->cate,
    };
    (void)print_stock_availability(selection, conditions);
}

} // namespace

void register_stock_forecast() {
    // The lock on the warehouse depends on both entries: shown sets it at the start, and the
    // reaction to the pop-up sets it again after each change.
    add_print_window({
        .code = "GIAF"_cc,
        .member = members::giaf,
        .window = windows::future_stock_print,
        .defaults = set_future_stock_defaults,
        .form_fields = future_stock_fields,
        .reactions = {{"MAGA"_cc, warehouses_changed}},
        .shown = lock_warehouse,
        .report = run_future_stock,
    });
    // No field of this window depends on another, so it needs neither a reaction nor a step when
    // shown.
    add_print_window({
        .code = "DIMG"_cc,
        .member = members::dimg,
        .window = windows::stock_availability_print,
        .defaults = set_availability_defaults,
        .form_fields = availability_fields,
        .report = run_availability,
    });
}
