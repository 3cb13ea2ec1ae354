// The procedure page "Disposizioni di Pagamento" of the accounting procedures: its defaults, "Accetta", which runs
// the payment orders, and "Aggiorna", which opens the proposals in window 1630.
#include "app/fiscal/date_range.h"
#include "app/ledger/payments/payment_orders.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/print/selection_conditions.h"
#include "app/shell/session_area.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;

void set_defaults(DialogObject& dialog) {
    PaymentOrdersData& data = dialog.data<PaymentOrdersData>();
    data.mode = static_cast<std::uint8_t>(PaymentTypeMode::OnlyType);
    data.kind = 1; // the first payment type, a bank transfer
    data.states = payment_state_flags::normal;
    data.form = to_underlying(PaymentForm::List);
    data.cbi_file = 0;
    data.entries = 0;
}

/// The entries and the value date are today, and the bank is the one the company proposes; a redraw keeps what
/// the user typed. A due-date range that ends before it begins selects nothing: the form says so before the run.
ErrorCode page_fields(FieldCall& call) {
    PaymentOrdersSelectionForm* shown = call.form<PaymentOrdersSelectionForm>();
    if ((call.n != field_event::reformatted && call.n != field_event::leaving) || !shown)
        return ok;
    PaymentOrdersSelectionForm& block = *shown;
    if (call.n == field_event::leaving)
        return check_date_range(block.ddat, block.adat);
    const bool fresh = !block.indt.is_set() && !block.dtva.is_set() && block.baas.is_blank();
    if (!fresh)
        return ok;
    block.indt = block.dtva = DTToday();
    block.baas = session().company.bank;
    for (const FourCharCode field : {"INDT"_cc, "DTVA"_cc, "BAAS"_cc})
        (void)call.view.update_field(field);
    return ok;
}

/// Runs `work` with the page's choices, its selection block and the packed conditions.
template <class Work>
void with_selection(DialogObject& dialog, ByteView conditions, Work work) {
    if (const auto* block = WMGetFormRecord<PaymentOrdersSelectionForm>(dialog, form_item))
        work(dialog.data<PaymentOrdersData>(), *block, conditions);
}

} // namespace

void register_payment_orders() {
    add_accounting_procedure({
        .code = "DPAG"_cc,
        .member = members::dpag,
        .window = windows::payment_orders,
        .defaults = set_defaults,
        .form_fields = page_fields,
        .control_item = "MODO"_cc,
        .control_list = 1621,
        .report =
            [](DialogObject& dialog, ByteView conditions) {
                with_selection(dialog, conditions,
                               [](const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block,
                                  ByteView conditions) { run_payment_orders(data, block, conditions); });
            },
        .update =
            [](DialogObject& dialog, ByteView conditions) {
                with_selection(
                    dialog, conditions,
                    [](const PaymentOrdersData& data, const PaymentOrdersSelectionForm& block, ByteView conditions) {
                        open_payment_update(read_payment_selection(data, block, conditions));
                    });
            },
    });
}
