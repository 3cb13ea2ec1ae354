// The VAT summaries and the purchases for resale, which the VAT settlement writes: here they are only looked at or
// corrected.

#include "app/archives/amounts.h"
#include "app/archives/archive_windows.h"
#include "app/archives/tables/table_forms.h"
#include "app/archives/tables/tables.h"
#include "app/archives/tables/vat_tables.h"
#include "app/print/print_front.h"
#include "app/print/window_prints.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/record_io.h"
#include "app/shell/session_area.h"
#include "records/tables/tbpi.h"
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

/// The two answers asked before the summaries print.
struct SummaryPrintChoice {
    bool totals_only = true;
    bool current_year_only = false;
};

bool answered_yes(std::string_view question) { return show_message_box(question, 1, ButtonSet::NoYes) != 1; }

SummaryPrintChoice ask_summary_print() {
    SummaryPrintChoice choice;
    choice.totals_only = answered_yes("Volete eseguire la stampa sintetica?");
    choice.current_year_only = answered_yes("Volete eseguire solo la stampa dell'anno IVA in corso?");
    return choice;
}

void add_summary(const TBPIRecord& row, TBPIRecord& total) {
    total.vat_register = row.vat_register;
    total.vat_code = row.vat_code;
    total.vat_year = row.vat_year;
    for (const auto member : {&TBPIRecord::period_taxable, &TBPIRecord::period_vat, &TBPIRecord::period_non_deductible,
                              &TBPIRecord::deferred_vat})
        add_amount_pair(row.*member, total.*member);
}

/// The summaries of one year settled so far, in the list's order: by register and VAT code, each code's total after
/// its lines and each register's after its codes. False once the user has cancelled.
bool print_summary_year(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands,
                        const ArchiveLayout& layout, int year, bool totals_only) {
    std::optional<TBPIRecord> code_total;
    std::optional<TBPIRecord> register_total;
    const auto print_total = [&](std::optional<TBPIRecord>& total) {
        const bool printed = !total || print.band(bands.extra, ConstRecordDescriptor(layout.fields, bytes_of(*total)));
        total.reset();
        return printed;
    };
    archive.read_ahead_count = 0;
    for (int n = 1; n <= archive.list_count; ++n) {
        print.progress(n);
        if (print.cancelled() || read_list_record(archive, n).failed())
            continue;
        TBPIRecord row;
        const ByteSpan entry = list_entry(archive);
        std::memcpy(&row, entry.data(), std::min(entry.size(), sizeof row));
        if (row.vat_year.get() != year || row.settlement.get() == 0)
            continue;
        if (code_total && (code_total->vat_code != row.vat_code || code_total->vat_register != row.vat_register) &&
            !print_total(code_total))
            return false;
        if (register_total && register_total->vat_register != row.vat_register && !print_total(register_total))
            return false;
        if (!totals_only && !print.band(bands.row, ConstRecordDescriptor(layout.fields, bytes_of(row))))
            return false;
        add_summary(row, code_total.emplace(code_total.value_or(TBPIRecord{})));
        add_summary(row, register_total.emplace(register_total.value_or(TBPIRecord{})));
        register_total->vat_code = Text<4>(); // a register's total is of all its codes
    }
    return !print.cancelled() && print_total(code_total) && print_total(register_total);
}

/// The current VAT year, then the next one unless only the current was asked.
void print_summaries(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands,
                     const SummaryPrintChoice& choice) {
    const std::optional<ArchiveLayout> layout = load_archive_layout("TBPI"_cc);
    if (!layout)
        return;
    const int year = session().status.vat_year.get();
    if (print_summary_year(print, archive, bands, *layout, year, choice.totals_only) && !choice.current_year_only)
        (void)print_summary_year(print, archive, bands, *layout, year + 1, choice.totals_only);
}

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
    // The answers live from the questions to the end of the print that they choose.
    const auto choice = std::make_shared<SummaryPrintChoice>();
    register_table_print_variant(
        "TBPI"_cc,
        {.prepare = [choice](ArchiveDesc&) { return (*choice = ask_summary_print(), true); },
         .body = [choice](ReportPrint& print, ArchiveDesc& archive,
                          const TableListBands& bands) { print_summaries(print, archive, bands, *choice); }});
    register_table_field_proc("TBPI"_cc, 0, vat_summaries_field_proc);
    register_table_field_proc("TBIC"_cc, 0, taxable_amounts_field_proc);
    declare_archive(table_declaration("TBPI"_cc, {"PINL"_cc, "PIAN"_cc, "PIRI"_cc, "PICI"_cc, "PIIP"_cc, "PIVP"_cc}));
    declare_archive(table_declaration("TBIC"_cc, {"ICNL"_cc, "ICAN"_cc, "ICCI"_cc, "ICIM"_cc}));
}
