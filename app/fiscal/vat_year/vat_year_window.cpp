// The window of the period whose deferred VAT is unlinked from the journal.
#include "app/fiscal/date_range.h"
#include "app/fiscal/vat_year/vat_year.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/fiscal/vat_year.h"

namespace {

/// A missing or reversed period is refused before anything is asked.
ErrorCode check_period(DayNumber from, DayNumber to) {
    if (!from.is_set() || !to.is_set())
        return msg::date_range_wrong;
    return check_date_range(from, to);
}

ErrorCode period_fields(FieldCall& call) {
    const auto* period = call.form<DeferredVatUnlinkPeriodForm>();
    if (period == nullptr || call.n != field_event::leaving)
        return ok;
    return check_period(period->ddat, period->adat);
}

void unlink_period(DialogObject& dialog) {
    const auto* period = WMGetFormRecord<DeferredVatUnlinkPeriodForm>(dialog, "FM01"_cc);
    if (period == nullptr)
        return;
    if (const ErrorCode refused = check_period(period->ddat, period->adat); refused.failed()) {
        show_message_by_code(refused);
        return;
    }
    if (!confirm_unlink_deferred_vat(period->ddat, period->adat))
        return;
    DeferredVatUnlinking outcome;
    {
        ProgressBox progress(program_text("SIDF"_cc), 100);
        outcome = unlink_deferred_vat(period->ddat, period->adat, &progress);
    }
    // The server's log alone would leave the user believing that every item was unlinked.
    if (outcome.failed > 0)
        (void)show_message_box(TXFormat(program_text("SIDE"_cc), outcome.failed), 1, ButtonSet::Error);
}

} // namespace

void register_vat_year() {
    add_print_window({
        .code = "UIVD"_cc,
        .member = members::uivd,
        .window = windows::deferred_vat_unlink,
        .form_fields = period_fields,
        .report = [](DialogObject& dialog, ByteView) { unlink_period(dialog); },
        .closes_after_report = true,
    });
}
