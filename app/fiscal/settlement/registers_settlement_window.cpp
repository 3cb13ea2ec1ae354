// The window "Stampa della Liquidazione Periodica" of the settlement data: the statement or the return, the kind of
// run, the period from the day after the last settlement, the credit of the previous year that the period uses to
// offset other taxes and the VAT register whose numbered sheets the statement continues.
#include "app/fiscal/settlement/registers_settlement.h"
#include "app/fiscal/settlement/settlement.h"
#include "app/fiscal/settlement/settlement_period.h"
#include "app/print/print_windows.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/settlement_data.h"
#include "resources/fiscal/vat_settlement.h"
#include "resources/fiscal/vat_year.h"
#include "resources/ledger/journal.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::uint8_t statement = 1;
constexpr std::uint32_t provisional = 1;
constexpr std::uint32_t checked = 1;

void set_defaults(DialogObject& dialog) {
    SettlementDataData& data = dialog.data<SettlementDataData>();
    data.content = statement;
    data.kind = provisional;
    data.advance = 0;
    data.prepares_return = 0;
    // The settlement is worked to the cent unless the user asks for whole units.
    data.exact = checked;
}

/// The period starts after the last settlement, the credit left to offset is the company's, both as stored now, and
/// the first register numbers the sheets.
void fill_from_status(FieldCall& call, SettlementDataPeriodForm& form) {
    form.data = session().status.last_settlement_date;
    form.ires = residual_offsetting_credit();
    if (form.whrg.get() < 1)
        form.whrg = 1;
    for (const FourCharCode field : {"DATA"_cc, "IRES"_cc, "WHRG"_cc})
        (void)call.view.update_field(field);
}

/// A period must end after the last settlement, the credit used cannot exceed the credit left, and the sheets need a
/// register.
ErrorCode check_form(const SettlementDataPeriodForm& form) {
    TRY(check_settlement_period(form));
    if (form.whrg.get() < 1)
        return msg::vat_year_register_missing;
    return ok;
}

ErrorCode form_fields(FieldCall& call) {
    SettlementDataPeriodForm* form = call.form<SettlementDataPeriodForm>();
    if (!form)
        return ok;
    switch (call.n) {
        case field_event::reformatted: fill_from_status(call, *form); return ok;
        case field_event::leaving: return check_form(*form);
        default: return ok;
    }
}

RegistersSettlementRequest read_request(DialogObject& dialog, const SettlementDataPeriodForm& form) {
    const SettlementDataData& data = dialog.data<SettlementDataData>();
    return {
        .declaration = option_value(dialog, "MTSQ"_cc) == 2,
        .definitive = option_value(dialog, "TIST"_cc) == 2,
        .deducts_advance = (data.advance.get() & checked) != 0,
        .prepares_return = (data.prepares_return.get() & checked) != 0,
        .exact = (data.exact.get() & checked) != 0,
        .description = form.peri,
        .last_settlement = form.data,
        .last_day = form.adat,
        .credit_used_now = form.util,
        .numbering_register = form.whrg.get(),
    };
}

void run(DialogObject& dialog, ByteView) {
    FormView* view = WMGetFormView(dialog, form_item);
    SettlementDataPeriodForm* form = view ? view->form<SettlementDataPeriodForm>() : nullptr;
    if (!form)
        return;
    if (const ErrorCode refused = check_form(*form); refused.failed()) {
        show_message_by_code(refused);
        return;
    }
    const RegistersSettlementOutcome outcome = print_settlement_data(read_request(dialog, *form));
    if (!outcome.closed)
        return;
    start_next_settlement_period(*view, *form, session().status.last_settlement_date);
}

} // namespace

void register_settlement_data_print() {
    add_print_window({
        .code = "LIPE"_cc,
        .member = members::lipe,
        .window = windows::settlement_data,
        .defaults = set_defaults,
        .form_fields = form_fields,
        .report = run,
    });
}
