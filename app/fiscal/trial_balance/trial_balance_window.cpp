// The print window of the trial balance: its kind, the mode that says where the totals come from, and the dates that
// the mode reads, which are the only ones open to typing.
#include "app/fiscal/account_movements.h"
#include "app/fiscal/trial_balance/trial_balance.h"
#include "app/print/print_windows.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/trial_balance.h"

namespace {

// Turns the window's controls into a TrialBalanceRequest and hands it to print_trial_balance. The
// chosen mode steers the rest: it decides which dates are locked, how a typed pair is checked and
// which dates the report reads. The lock is applied when the window is shown and again when the
// UPDT option changes, and the report callback then reads the form as it stands.
constexpr FourCharCode form_item = "FM01"_cc;

TrialBalanceMode mode_of(DialogObject& dialog) {
    const int mode = option_value(dialog, "UPDT"_cc);
    // The range is tested before the cast, so an option value outside 1 to 4, such as 0, becomes
    // LatestEntry and not a value without an enumerator.
    return mode >= to_underlying(TrialBalanceMode::LatestEntry) && mode <= to_underlying(TrialBalanceMode::Period)
               ? static_cast<TrialBalanceMode>(mode)
               : TrialBalanceMode::LatestEntry;
}

void set_defaults(DialogObject& dialog) {
    TrialBalancePrintData& data = dialog.data<TrialBalancePrintData>();
    data.kind = static_cast<std::uint8_t>(TrialBalanceKind::AllLevels);
    data.mode = static_cast<std::uint8_t>(TrialBalanceMode::LatestEntry);
    data.unmoved = 0;
}

void protect_unread_dates(DialogObject& dialog) {
    const TrialBalanceMode mode = mode_of(dialog);
    lock_form_field(dialog, "DDAT"_cc, mode != TrialBalanceMode::Period);
    // The to date stays open in UpToDate and Period, the from date in Period alone; LatestEntry
    // and LastCarry lock both.
    lock_form_field(dialog, "ADAT"_cc, mode != TrialBalanceMode::Period && mode != TrialBalanceMode::UpToDate);
}

ErrorCode date_fields(FieldCall& call) {
    const auto* dates = call.form<const TrialBalanceDatesForm>();
    // Any other event passes with ok, and so does a call without a form or a dialog, since both
    // are dereferenced below.
    if ((call.n != field_event::leaving && call.n != field_event::selection) || !dates || call.view.dialog() == nullptr)
        return ok;
    return check_trial_balance_dates(mode_of(*call.view.dialog()), dates->ddat, dates->adat);
}

void run(DialogObject& dialog) {
    const auto* dates = WMGetFormRecord<TrialBalanceDatesForm>(dialog, form_item);
    if (dates == nullptr)
        return;
    const int kind = option_value(dialog, "TIPO"_cc);
    // The kind is bounded like the mode: 1 to 5 pass and anything else prints AllLevels. Both
    // dates are passed even when locked, because the mode tells the report which of them to read.
    print_trial_balance({
        .kind = kind >= to_underlying(TrialBalanceKind::AllLevels) && kind <= to_underlying(TrialBalanceKind::Suppliers)
                    ? static_cast<TrialBalanceKind>(kind)
                    : TrialBalanceKind::AllLevels,
        .mode = mode_of(dialog),
        .prints_unmoved = option_value(dialog, "NMOV"_cc) != 0,
        .from = dates->ddat,
        .to = dates->adat,
        .skips_flagged_rows = ledger_print_filters().skips_flagged_rows,
    });
}

} // namespace

void register_trial_balance() {
    // The special filter is a pointer to the same flag that run() copies into the request, so a
    // change made through it reaches the next report.
    add_print_window({
        .code = "BILV"_cc,
        .member = members::bilv,
        .window = windows::trial_balance_print,
        .defaults = set_defaults,
        .form_fields = date_fields,
        .reactions = {{.item = "UPDT"_cc, .react = protect_unread_dates}},
        .shown = protect_unread_dates,
        .report = [](DialogObject& dialog, ByteView) { run(dialog); },
        .special_filter = &ledger_print_filters().skips_flagged_rows,
    });
}
