// The VAT settlements, which the VAT procedures write: here a settlement is looked at or corrected, a new one is
// numbered after the last, and one printed definitively can no longer be changed.

#include "app/archives/amounts.h"
#include "app/archives/archive_decl.h"
#include "app/archives/archive_windows.h"
#include "app/archives/record_window.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/vat_tables.h"
#include "app/shell/session_area.h"
#include "framework/ui/dialogs/dialog.h"
#include "framework/ui/dialogs/form_item.h"
#include "records/tables/tblq.h"
#include "resources/tables/vat.h"

namespace {

/// The settlement's page, while it shows the settlement's form.
FormView* settlement_page(DialogObject& dialog) {
    FormView* view = table_form_page(dialog);
    return view && view->form<VatSettlementForm>() ? view : nullptr;
}

void show_residual_credit(FormView& view) {
    if (VatSettlementForm* settlement = view.form<VatSettlementForm>()) {
        compute_residual_credit(company_rules(), *settlement);
        (void)FMUpdateField(view, "IRES"_cc);
    }
}

ErrorCode save_settlement() { return save_table_form("TBLQ"_cc); }

/// A copy is a new settlement, numbered after the last and not yet printed; one printed definitively is shown as such,
/// and cannot be changed.
/// The settlement is not printed unless asked, and its fields follow the lock again.
void unlock_settlement(const TableWindowSlot& slot, ArchiveDesc& archive) {
    WMItemOp(*slot.dialog, "STAM"_cc, WSet, {}, 0);
    set_record_fields_access(slot.window, *slot.dialog, archive, 0);
}

/// A settlement shown again starts unlocked.
class SettlementEvents : public ArchiveSelectors {
public:
    ErrorCode reset(ArchiveDesc& archive) override {
        if (const TableWindowSlot slot = table_window_slot(archive.code); slot.dialog)
            unlock_settlement(slot, archive);
        return ok;
    }
};

ErrorCode load_settlement(ArchiveDesc& archive, ArchiveEvent event) {
    TBLQRecord* stored = archive.record_as<TBLQRecord>();
    if (!stored)
        return ok;
    TBLQRecord& record = *stored;
    const TableWindowSlot slot = table_window_slot("TBLQ"_cc);
    if (event == ArchiveEvent::Duplicated) {
        record.flags = SettlementFlags::None;
        record.printed_on = DayNumber();
        if (FormView* view = slot.dialog ? settlement_page(*slot.dialog) : nullptr) {
            VatSettlementForm& settlement = *view->form<VatSettlementForm>();
            settlement.numi = next_vat_settlement_number();
            settlement.lqfl = 0;
            settlement.lqds = DayNumber();
            for (const FourCharCode field : {"NUMI"_cc, "LQFL"_cc, "LQDS"_cc})
                (void)FMUpdateField(*view, field);
        }
        if (slot.dialog)
            unlock_settlement(slot, archive);
        return ok;
    }
    // The residual credit is not stored: a settlement read again works it out from the credits it holds.
    if (FormView* view = slot.dialog ? settlement_page(*slot.dialog) : nullptr)
        show_residual_credit(*view);
    if (!slot.dialog || !has(record.flags.get(), SettlementFlags::PrintedDefinitively))
        return ok;
    WMItemOp(*slot.dialog, "STAM"_cc, WSet, {}, 1);
    set_record_fields_access(slot.window, *slot.dialog, archive, msg::settlement_is_definitive.value());
    return ok;
}

} // namespace

void compute_residual_credit(const CompanyRules& rules, VatSettlementForm& settlement) {
    Amount residual = settlement.idct;
    subtract_amount_cur(rules, settlement.iuct, residual);
    subtract_amount_cur(rules, settlement.iucl, residual);
    settlement.ires = residual;
}

ErrorCode vat_settlements_field_proc(FieldCall& call) {
    VatSettlementForm* settlement = call.form<VatSettlementForm>();
    if (!settlement)
        return ok;
    switch (call.n) {
        case field_event::reformatted:
            if (get_record_state("TBLQ"_cc) != record_state::stored) {
                settlement->numi = next_vat_settlement_number();
                (void)FMUpdateField(call.view, "NUMI"_cc);
            }
            show_residual_credit(call.view);
            return ok;
        case field_event::entered: return ok;
        case field_event::leaving:
        case field_event::selection: return save_settlement();
        default:
            if (call.code == "IDCT"_cc || call.code == "IUCT"_cc || call.code == "IUCL"_cc)
                show_residual_credit(call.view);
            return ok;
    }
}

void register_vat_settlements() {
    register_table_field_proc("TBLQ"_cc, 0, vat_settlements_field_proc);
    register_table_record_moves("TBLQ"_cc, {.load = load_settlement});
    register_table_events("TBLQ"_cc, std::make_shared<SettlementEvents>());
    declare_archive(table_declaration("TBLQ"_cc));
}
