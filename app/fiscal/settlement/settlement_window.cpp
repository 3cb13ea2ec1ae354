// The window "Calcolo della Liquidazione Periodica": the period from the day after the last settlement, the activity,
// the kind of run and the credit of the previous year that the period uses to offset other taxes.
#include "app/fiscal/settlement/settlement.h"
#include "app/fiscal/settlement/settlement_period.h"
#include "app/print/print_windows.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/vat_settlement.h"
#include "resources/ledger/journal.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::uint32_t all_activities = 1;
constexpr std::uint32_t provisional = 1;
constexpr std::uint32_t checked = 1;

void set_defaults(DialogObject& dialog) {
    VatSettlementData& data = dialog.data<VatSettlementData>();
    data.scope = all_activities;
    data.kind = provisional;
    // The settlement is worked to the cent unless the user asks for whole units.
    data.exact = checked;
    data.advance = 0;
}

/// The period starts after the last settlement, and the credit left to offset is the company's; both as stored now.
void fill_from_status(FieldCall& call, SettlementPeriodForm& form) {
    form.data = session().status.last_settlement_date;
    form.ires = residual_offsetting_credit();
    if (form.what.get() < 1 || form.what.get() > 4)
        form.what = 1;
    for (const FourCharCode field : {"DATA"_cc, "IRES"_cc, "WHAT"_cc})
        (void)call.view.update_field(field);
}

ErrorCode form_fields(FieldCall& call) {
    SettlementPeriodForm* form = call.form<SettlementPeriodForm>();
    if (!form)
        return ok;
    switch (call.n) {
        case field_event::reformatted: fill_from_status(call, *form); return ok;
        case field_event::leaving: return check_settlement_period(*form);
        default: return ok;
    }
}

SettlementRequest read_request(DialogObject& dialog, const SettlementPeriodForm& form) {
    const VatSettlementData& data = dialog.data<VatSettlementData>();
    return {
        .one_activity = option_value(dialog, "QATT"_cc) == 2,
        .activity = form.what.get(),
        .exact = (data.exact.get() & checked) != 0,
        .definitive = option_value(dialog, "TIST"_cc) == 2,
        .deducts_advance = (data.advance.get() & checked) != 0,
        .description = form.peri,
        .last_settlement = form.data,
        .last_day = form.adat,
        .credit_used_now = form.util,
    };
}

void run(DialogObject& dialog, ByteView) {
    FormView* view = WMGetFormView(dialog, form_item);
    SettlementPeriodForm* form = view ? view->form<SettlementPeriodForm>() : nullptr;
    if (!form)
        return;
    const SettlementOutcome outcome = calc_periodic_vat_settlement(read_request(dialog, *form));
    if (outcome.stored == 0)
        return;
    start_next_settlement_period(*view, *form, form->adat);
}

} // namespace

void register_vat_settlement() {
    add_print_window({
        .code = "CALP"_cc,
        .member = members::calp,
        .window = windows::vat_settlement,
        .defaults = set_defaults,
        .form_fields = form_fields,
        .report = run,
    });
}
