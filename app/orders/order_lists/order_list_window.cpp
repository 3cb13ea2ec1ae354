// The windows "Lista Ordini Clienti" and "Lista Ordini Fornitori".
#include "app/fiscal/date_range.h"
#include "app/orders/order_lists/order_list.h"
#include "app/orders/order_numbers.h"
#include "app/orders/order_ranges.h"
#include "app/print/print_windows.h"
#include "app/shell/program_prefs.h"
#include "app/shell/rights.h"
#include "framework/ui/dialogs/form_item.h"
#include "framework/ui/dialogs/item.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "resources/orders/order_lists.h"

namespace {

// Both windows keep their range form under this one item, so the same code can read either
// window's bounds from it.
constexpr FourCharCode form_item = "FM01"_cc;

/// What the two windows' data records share, read through their own structs.
template <class Data>
void set_defaults(DialogObject& dialog, bool by_progressive) {
    Data& data = dialog.data<Data>();
    data.kind = static_cast<std::uint32_t>(OrderListPrint::List);
    // Key 2 is preselected for a company that shows its orders by progressive number, key 1 for
    // one that does not.
    data.order = static_cast<std::uint8_t>(by_progressive ? 2 : 1);
    // The purge starts switched off, so deleting orders takes a deliberate choice in the window.
    data.purge = 0;
}

/// The purge asks for the right to delete the orders, and the customer edition keeps its orders.
void enable_purge(DialogObject& dialog, FourCharCode archive) {
    const bool customer_edition = is_customer_edition();
    Item(dialog, "ELOE"_cc).enable(get_command_right(archive, Right::Delete) != 0 && !customer_edition);
}

/// A range whose end comes before its start selects nothing: the form says so before the print starts. "$$" up to
/// a zone is no bound.
template <class Range>
ErrorCode range_fields(FieldCall& call) {
    const auto* range = call.form<const Range>();
    // The ranges are compared only on leaving a field; any other event, or a call without its form
    // record, passes unchecked.
    if (call.n != field_event::leaving || !range)
        return ok;
    // TRY returns at the first failing range, so the ranges below are looked at only once this one
    // is in order.
    TRY(check_date_range(range->ddat, range->adat));
    TRY(check_date_range(range->ddac, range->adac));
    TRY(check_number_range(range->dnum.get(), range->anum.get()));
    // Only a form that has agent fields compiles this check, which lets one template serve both
    // windows.
    if constexpr (requires { range->dage; })
        TRY(check_code_range(range->dage, range->aage));
    // The character "$" sorts before digits and letters, so a zone range from "01" to "$$" would
    // look reversed if it were compared as plain text.
    if (range->azon != exchange_zone)
        TRY(check_code_range(range->dzon, range->azon));
    return check_code_range(range->dcod, range->acod);
}

// Turns the window's choices into a selection and prints it. Data supplies the purge mark and
// Range the bounds, so both must be the structs of the window that kind stands for.
template <class Data, class Range>
void run(DialogObject& dialog, ByteView conditions, OrderListKind kind) {
    const auto* range = WMGetFormRecord<Range>(dialog, form_item);
    if (range == nullptr)
        return;
    // A value of 0 falls back to key 1 below, while 3, for instance, is passed on as key 3.
    // Likewise any TIPO value but 2 prints the plain list.
    const int sort = option_value(dialog, "SORT"_cc);
    OrderListSelection selection{
        .kind = kind,
        .print = option_value(dialog, "TIPO"_cc) == 2 ? OrderListPrint::InternalForm : OrderListPrint::List,
        .key = sort == 0 ? 1 : sort,
        .purge = dialog.data<Data>().purge.get() != 0,
        .from_date = range->ddat,
        .to_date = range->adat,
        .from_delivery = range->ddac,
        .to_delivery = range->adac,
        .from_number = range->dnum.get(),
        .to_number = range->anum.get(),
        .from_zone = range->dzon,
        .to_zone = range->azon,
        .from_party = range->dcod,
        .to_party = range->acod,
        .group = range->dgrp,
    };
    // Without agent fields in the form, both agent bounds stay blank and so limit nothing.
    if constexpr (requires { range->dage; }) {
        selection.from_agent = range->dage;
        selection.to_agent = range->aage;
    }
    (void)print_order_list(selection, conditions);
}

} // namespace

// Each window has to name the same data struct in its defaults and its report, and the same range
// form in its field checks and its report.
void register_order_lists() {
    add_print_window({
        .code = "LIOR"_cc,
        .member = members::lior,
        .window = windows::customer_order_list_print,
        .defaults =
            [](DialogObject& dialog) {
                // The company's numbering is asked for inside the callback, so it is read when the
                // defaults are set and not at registration.
                set_defaults<CustomerOrderListPrintData>(dialog, customer_orders_by_progressive());
            },
        .form_fields = range_fields<CustomerOrderListRangeForm>,
        .shown = [](DialogObject& dialog) { enable_purge(dialog, DBORRecord::archive_code); },
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                run<CustomerOrderListPrintData, CustomerOrderListRangeForm>(dialog, conditions,
                                                                            OrderListKind::Customer);
            },
    });
    add_print_window({
        .code = "LIAQ"_cc,
        .member = members::liaq,
        .window = windows::supplier_order_list_print,
        .defaults =
            [](DialogObject& dialog) {
                set_defaults<SupplierOrderListPrintData>(dialog, supplier_orders_by_progressive());
            },
        .form_fields = range_fields<SupplierOrderListRangeForm>,
        .shown = [](DialogObject& dialog) { enable_purge(dialog, DBAQRecord::archive_code); },
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                run<SupplierOrderListPrintData, SupplierOrderListRangeForm>(dialog, conditions,
                                                                            OrderListKind::Supplier);
            },
    });
}
