// The print window of the period whose open items are unlinked from the journal.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/print/print_windows.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/progress.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/ledger/dbpa.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/procedures.h"

namespace {

void unlink_period(DialogObject& dialog) {
    const auto* period = WMGetFormRecord<UnlinkPeriodForm>(dialog, "FM01"_cc);
    if (period == nullptr)
        return;
    // A period without both dates, or that ends before it starts, unlinks nothing: the user is told so, and corrects
    // it.
    if (!period->ddat.is_set() || !period->adat.is_set() || period->ddat > period->adat) {
        (void)show_message_by_code(msg::date_range_wrong);
        return;
    }
    if (!confirm_unlink_open_items(period->ddat, period->adat))
        return;
    std::int32_t items = 0;
    (void)QRMGetDBStatus(DBPARecord::archive_code, 0, items);
    ProgressBox progress(program_text("SPAP"_cc), items > 0 ? items : 100);
    const ErrorCode result = unlink_open_items(period->ddat, period->adat, &progress);
    if (result.failed())
        report_error(result, "UPAP"_cc);
}

} // namespace

void register_unlink_open_items() {
    add_print_window({
        .code = "UPAP"_cc,
        .member = members::upap,
        .window = windows::unlink_open_items,
        .report = [](DialogObject& dialog, ByteView) { unlink_period(dialog); },
    });
}
