// The window of the period whose open items are unlinked from the journal. The print window of the open-item reports
// will take it over.
#include "app/archives/layout_windows.h"
#include "app/ledger/open_items/open_item_checks.h"
#include "app/shell/commands.h"
#include "app/shell/progress.h"
#include "app/shell/shell_services.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/item.h"
#include "framework/ui/forms/form_view.h"
#include "framework/ui/members/procedure_table.h"
#include "records/ledger/dbpa.h"
#include "resources/ledger/procedures.h"

namespace {

constexpr int unlink_window_slot = 93;

enum Button { cancel_button = 1, accept_button = 2 };

void unlink_period(DialogObject& dialog) {
    if (WMGetSelection(dialog) > 0)
        return;
    const auto* period = WMGetFormRecord<UnlinkPeriodForm>(dialog, "FM01"_cc);
    if (period == nullptr || !confirm_unlink_open_items(period->ddat, period->adat))
        return;
    std::int32_t items = 0;
    (void)QRMGetDBStatus(DBPARecord::archive_code, 0, items);
    ProgressBox progress(shell_services().load_string_by_code("SPAP"_cc), items > 0 ? items : 100);
    const ErrorCode result = unlink_open_items(period->ddat, period->adat, &progress);
    if (result.failed())
        report_error(result, "UPAP"_cc);
}

/// The window of the period to unlink. The print window of the open-item reports will take it over.
ErrorCode unlink_open_items_proc(const DialogEvent& event) {
    DialogObject& dialog = event.dialog;
    if (event.operation == WSet && !event.item) {
        WMItemOp(dialog, "FM01"_cc, WPreset);
        Item(dialog, "FM01"_cc).accept();
    } else if (event.pressed("buts"_cc, cancel_button)) {
        dialog.request_close();
    } else if (event.pressed("buts"_cc, accept_button)) {
        unlink_period(dialog);
    }
    return ok;
}

} // namespace

void register_unlink_open_items() {
    if (!is_command_registered("UPAP"_cc))
        register_command("UPAP"_cc,
                         [](FourCharCode) { (void)open_layout_window(members::upap, windows::unlink_open_items); });
}

void add_open_item_checks_procedures(ProcedureTable& procedures) {
    procedures.add_window_proc(unlink_window_slot, "unlink_open_items_proc", unlink_open_items_proc);
}
