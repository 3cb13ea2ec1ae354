// The procedure page "Generazione degli Ammortamenti" of the accounting procedures: the kind of run, whether to post
// the entries and to print only the totals, and the registration date, which a trial run does not ask for.
#include "app/archives/business_tables.h"
#include "app/ledger/assets/depreciation_run.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "framework/runtime/dates.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/ledger/depreciation.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;
constexpr std::uint32_t definitive_run = 2;
constexpr std::uint32_t posts_entries = 1;
constexpr std::uint32_t totals_only = 2;

void set_defaults(DialogObject& dialog) {
    DepreciationData& data = dialog.data<DepreciationData>();
    data.kind = 1;
    // A run prints each asset unless the user asks for the totals alone.
    data.options = posts_entries;
}

/// The date is today until the user types another, and again when it is emptied; it must be one that a
/// registration may have.
ErrorCode date_field(FieldCall& call) {
    DepreciationOptionsForm* shown = call.form<DepreciationOptionsForm>();
    if (!shown || (call.n != field_event::reformatted && call.n != field_event::leaving))
        return ok;
    if (!shown->data.is_set()) {
        shown->data = DTToday();
        (void)call.view.update_field("DATA"_cc);
    }
    return call.n == field_event::leaving ? check_posting_date(shown->data, YearEnd::Checked) : ok;
}

void run(DialogObject& dialog, ByteView) {
    const auto* options = WMGetFormRecord<DepreciationOptionsForm>(dialog, form_item);
    if (!options)
        return;
    const DepreciationData& data = dialog.data<DepreciationData>();
    run_depreciation({
        .definitive = data.kind.get() == definitive_run,
        .posts_entries = (data.options.get() & posts_entries) != 0,
        .totals_only = (data.options.get() & totals_only) != 0,
        .date = options->data,
    });
}

} // namespace

void register_depreciation() {
    add_accounting_procedure({
        .code = "GEAM"_cc,
        .member = members::geam,
        .window = windows::depreciation,
        .defaults = set_defaults,
        .form_fields = date_field,
        .control_item = "TIEL"_cc,
        .control_list = 1541,
        .report = run,
    });
}
