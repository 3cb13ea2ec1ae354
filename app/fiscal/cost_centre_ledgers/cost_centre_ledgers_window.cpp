// The print window "Partitari Centri di Costo".
#include "app/fiscal/cost_centre_ledgers/cost_centre_ledgers.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_windows.h"
#include "app/shell/archive_desc.h"
#include "framework/ui/forms/form_view.h"
#include "resources/ledger/journal.h"

namespace {

void set_defaults(DialogObject& dialog) {
    CostCentreLedgersData& data = dialog.data<CostCentreLedgersData>();
    data.which = static_cast<std::uint8_t>(LedgerCentres::All);
    data.options = 0;
}

/// A to date before the from date is refused, when it is typed and when the form is left; an empty one is no limit.
ErrorCode check_dates(FieldCall& call) {
    const auto* form = call.form<const CostCentreLedgersSelectionForm>();
    if ((call.n != field_event::leaving && call.n != cost_centre_ledgers_selection_fields::adat) || !form)
        return ok;
    // The record already holds what was typed.
    return check_date_range(form->ddat, form->adat);
}

void run(DialogObject& dialog, ByteView conditions) {
    const auto* form = WMGetFormRecord<CostCentreLedgersSelectionForm>(dialog, "FM01"_cc);
    if (form == nullptr)
        return;
    (void)print_cost_centre_ledgers(read_cost_centre_ledgers_selection(dialog.data<CostCentreLedgersData>(), *form),
                                    conditions);
}

} // namespace

void register_cost_centre_ledgers() {
    // Without the archives of the movements and of the aggregations there is nothing to print.
    if (get_archive_handler("DBMC"_cc) == nullptr || get_archive_handler("DBCA"_cc) == nullptr)
        return;
    add_print_window({
        .code = "PACR"_cc,
        .member = members::pacr,
        .window = windows::cost_centre_ledgers,
        .defaults = set_defaults,
        .form_fields = check_dates,
        .report = run,
    });
}
