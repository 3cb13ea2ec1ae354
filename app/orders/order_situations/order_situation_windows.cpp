// The windows "Situazione Ordini Clienti" and "Situazione Ordini Fornitori", and the order situation that the
// customer and supplier cards print.
#include "app/fiscal/date_range.h"
#include "app/ledger/accounts/account_reports.h"
#include "app/orders/order_ranges.h"
#include "app/orders/order_situations/order_situations.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/orders/order_situations.h"

#include <algorithm>

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr int open_rows = static_cast<int>(SituationRows::Open);
constexpr int summary = static_cast<int>(SituationExposition::Summary);
/// The control list that lights "Salto pagina" for the expositions whose rows print under their customer.
constexpr int exposition_controls = 11711;

/// Each from bound must not come after its to bound, which leaves nothing to print.
template <class Range>
ErrorCode range_fields(FieldCall& call) {
    const Range* range = call.form<const Range>();
    if (call.n != field_event::leaving || !range)
        return ok;
    TRY(check_date_range(range->ddat, range->adat));
    TRY(check_date_range(range->ddac, range->adac));
    TRY(check_number_range(range->dnum.get(), range->anum.get()));
    return check_code_range(range->dcod, range->acod);
}

template <class Range>
OrderSituationSelection read_range(const Range& range) {
    return {.from_date = range.ddat,
            .to_date = range.adat,
            .from_delivery = range.ddac,
            .to_delivery = range.adac,
            .from_number = range.dnum.get(),
            .to_number = range.anum.get(),
            .from_party = range.dcod,
            .to_party = range.acod};
}

template <class Data>
void read_options(const Data& data, OrderSituationSelection& selection) {
    selection.rows = situation_rows(data.which_rows);
    selection.exposition = static_cast<SituationExposition>(std::max<int>(data.exposition, 1));
    selection.unconfirmed = data.unconfirmed.get() != 0;
}

void run_customers(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<CustomerOrderSituationRangeForm>(dialog, form_item);
    if (!range)
        return;
    const auto& data = dialog.data<CustomerOrderSituationData>();
    OrderSituationSelection selection = read_range(*range);
    read_options(data, selection);
    selection.agent = range->agen;
    // A page for each customer only where the rows print under their customer.
    selection.page_break = data.page_break.get() != 0 && selection.exposition != SituationExposition::PartyTotals &&
                           selection.exposition != SituationExposition::OrderTotals &&
                           selection.exposition != SituationExposition::ByDeliveryDate;
    (void)print_customer_order_situation(selection, conditions);
}

void run_suppliers(DialogObject& dialog, ByteView conditions) {
    const auto* range = WMGetFormRecord<SupplierOrderSituationRangeForm>(dialog, form_item);
    if (!range)
        return;
    OrderSituationSelection selection = read_range(*range);
    read_options(dialog.data<SupplierOrderSituationData>(), selection);
    (void)print_supplier_order_situation(selection, conditions);
}

/// The card of a customer ("C..." codes) shows its customer orders, any other card its supplier orders. What goes
/// wrong the print tells the user itself.
ErrorCode print_party_situation(std::string_view code) {
    (void)(code.starts_with('C') ? print_customer_open_rows(code) : print_supplier_open_rows(code));
    return ok;
}

} // namespace

void register_order_situations() {
    add_print_window({
        .code = "SIOR"_cc,
        .member = members::sior,
        .window = windows::customer_order_situation,
        .defaults =
            [](DialogObject& dialog) {
                auto& data = dialog.data<CustomerOrderSituationData>();
                data.which_rows = open_rows;
                data.exposition = summary;
                data.page_break = 0;
            },
        .form_fields = range_fields<CustomerOrderSituationRangeForm>,
        .control_item = "EXPO"_cc,
        .control_list = exposition_controls,
        .report = run_customers,
    });
    add_print_window({
        .code = "SIAQ"_cc,
        .member = members::siaq,
        .window = windows::supplier_order_situation,
        .defaults =
            [](DialogObject& dialog) {
                auto& data = dialog.data<SupplierOrderSituationData>();
                data.which_rows = open_rows;
                data.exposition = summary;
            },
        .form_fields = range_fields<SupplierOrderSituationRangeForm>,
        .report = run_suppliers,
    });
    set_order_situation_print(print_party_situation);
}
