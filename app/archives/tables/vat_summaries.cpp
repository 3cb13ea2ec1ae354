// The VAT summaries and the purchases for resale, which the VAT settlement writes: here they are only looked at or
// corrected.

#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/vat_tables.h"
#include "resources/tables/vat.h"

namespace {

/// The register's code is also kept in a field of its own, which the register's lookup reads.
void copy_register_code(FormView& view) {
    if (view.record().size() != sizeof(VatSummaryForm))
        return;
    auto& summary = *reinterpret_cast<VatSummaryForm*>(view.record().data());
    summary.rvcd = summary.piri.view();
    (void)FMUpdateField(view, "RVCD"_cc);
}

const TableFormRules resale_purchases{.table = "TBIC"_cc};

} // namespace

ErrorCode vat_summaries_field_proc(FieldCall& call) {
    if (call.n == field_event::reformatted || call.code == "PIRI"_cc)
        copy_register_code(call.view);
    if (call.n == field_event::reformatted)
        return ok;
    static const TableFormRules summaries{.table = "TBPI"_cc};
    return table_family_proc(summaries, call);
}

ErrorCode taxable_amounts_field_proc(FieldCall& call) { return table_family_proc(resale_purchases, call); }

void register_vat_summaries() {
    register_table_field_proc("TBPI"_cc, 0, vat_summaries_field_proc);
    register_table_field_proc("TBIC"_cc, 0, taxable_amounts_field_proc);
    declare_archive(table_declaration("TBPI"_cc, {"PINL"_cc, "PIAN"_cc, "PIRI"_cc, "PICI"_cc, "PIIP"_cc, "PIVP"_cc}));
    declare_archive(table_declaration("TBIC"_cc, {"ICNL"_cc, "ICAN"_cc, "ICCI"_cc, "ICIM"_cc}));
}
