// The window of the Intrastat generation: the kind of run, purchases or sales, and the period, which begins by default
// on the day after the last one generated of the kind chosen.
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/fiscal/date_range.h"
#include "app/ledger/procedures/accounting_procedures.h"
#include "app/ledger/procedures/intrastat.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/ui/dialogs/form_item.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/vat_communication.h"

namespace {

constexpr FourCharCode form_item = "FM01"_cc;

IntrastatKind chosen_kind(const IntrastatData& options) {
    return options.side.get() == 2 ? IntrastatKind::Sales : IntrastatKind::Purchases;
}

/// The day after the last one generated of the kind chosen; none when nothing was generated yet.
DayNumber proposed_start(IntrastatKind kind) {
    SystemStatus status;
    if (db::read(status, db::current_company()).succeeded())
        session().status = status;
    const DayNumber last = last_intrastat_day(session().status, kind);
    return last.is_set() ? last + 1 : DayNumber{};
}

ErrorCode period_fields(FieldCall& call) {
    IntrastatPeriodForm* shown = call.form<IntrastatPeriodForm>();
    if (!shown)
        return ok;
    if (call.n == field_event::reformatted && !shown->ddat.is_set() && !shown->adat.is_set()) {
        shown->ddat = proposed_start(IntrastatKind::Purchases);
        (void)call.view.update_field("DDAT"_cc);
        return ok;
    }
    if (call.n != field_event::leaving)
        return ok;
    if (!shown->adat.is_set())
        return msg::date_range_wrong;
    return check_date_range(shown->ddat, shown->adat);
}

/// A change of operations proposes the day after the last one generated of the new kind.
void side_changed(DialogObject& dialog) {
    auto* period = WMGetFormRecord<IntrastatPeriodForm>(dialog, form_item);
    if (!period)
        return;
    period->ddat =
        proposed_start(option_value(dialog, "AQCE"_cc) == 2 ? IntrastatKind::Sales : IntrastatKind::Purchases);
    if (FormView* view = WMGetFormView(dialog, form_item)) {
        (void)view->update_field("DDAT"_cc);
        if (const int field = view->field_index("DDAT"_cc); field >= 0)
            view->open_field(field, false);
    }
}

/// The records generated so far, which the user looks at and corrects in their archive's list.
void open_intrastat_records(DialogObject&) {
    if (const ArchiveDesc* archive = find_archive_desc(DBDIRecord::archive_code))
        (void)open_archive_list_window(archive->list_window, list_layout_of(archive->record_layout_id),
                                       archive->record_window);
}

} // namespace

void register_intrastat() {
    add_accounting_procedure({
        .code = "GEIN"_cc,
        .member = members::gein,
        .window = windows::intrastat,
        .defaults =
            [](DialogObject& dialog) {
                IntrastatData& data = dialog.data<IntrastatData>();
                data.kind = 1;
                data.side = 1;
            },
        .form_fields = period_fields,
        .reactions = {{"AQCE"_cc, side_changed}, {"ARCH"_cc, open_intrastat_records}},
        .report =
            [](DialogObject& dialog, ByteView) {
                const auto* period = WMGetFormRecord<IntrastatPeriodForm>(dialog, form_item);
                if (!period)
                    return;
                const IntrastatData& options = dialog.data<IntrastatData>();
                if (chosen_kind(options) == IntrastatKind::Purchases)
                    generate_intrastat_purchases(options, *period);
                else
                    generate_intrastat_sales(options, *period);
            },
    });
}
