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
#include "framework/ui/shell/event_loop.h"
#include "records/tables/tbpi.h"
#include "resources/tables/vat.h"

namespace {

/// The register's code is also kept in a field of its own, which the register's lookup reads.
void copy_register_code(FormView& view) {
    VatSummaryForm* summary = view.form<VatSummaryForm>();
    if (!summary)
        return;
    summary->rvcd = summary->piri.view();
    (void)FMUpdateField(view, "RVCD"_cc);
}

const TableFormRules resale_purchases{.table = "TBIC"_cc};

/// The two answers asked before the summaries print, and whether Control was held as the print started.
struct SummaryPrintChoice {
    bool totals_only = true;
    bool current_year_only = false;
    /// The running totals, not yet settled (settlement 0), in place of the settled ones.
    bool running_totals = false;
};

bool answered_yes(FourCharCode question) { return show_message_box(program_text(question), 1, ButtonSet::NoYes) != 1; }

/// Control counts whether it is held as "Stampa" is pressed or as the last question is answered.
SummaryPrintChoice ask_summary_print() {
    SummaryPrintChoice choice;
    const bool control_at_start = has(WMGetModifiers(), ModifierKeys::Control);
    choice.totals_only = answered_yes("RPSI"_cc);
    choice.current_year_only = answered_yes("RPAC"_cc);
    choice.running_totals = control_at_start || has(WMGetModifiers(), ModifierKeys::Control);
    return choice;
}

/// The amounts of a summary that its totals add up.
constexpr AmountPair TBPIRecord::*summed_amounts[] = {
    &TBPIRecord::period_taxable,
    &TBPIRecord::period_vat,
    &TBPIRecord::period_non_deductible,
    &TBPIRecord::year_taxable,
    &TBPIRecord::year_vat,
    &TBPIRecord::year_non_deductible,
    &TBPIRecord::period_eu_taxable,
    &TBPIRecord::year_eu_taxable,
    &TBPIRecord::period_eu_self_invoiced,
    &TBPIRecord::period_out_of_scope,
    &TBPIRecord::year_eu_self_invoiced,
    &TBPIRecord::year_out_of_scope,
    &TBPIRecord::deferred_vat,
};

void add_summary(const TBPIRecord& row, TBPIRecord& total) {
    total.vat_register = row.vat_register;
    total.vat_code = row.vat_code;
    total.settlement = row.settlement;
    total.vat_year = row.vat_year;
    for (const auto member : summed_amounts)
        add_amount_pair(row.*member, total.*member);
}

/// In the list's order by register, each VAT code's total follows its lines and each register's its codes; in the
/// order by settlement, each register's total follows its lines and each settlement's its registers.
struct SummaryBreaks {
    bool by_register = true;

    bool ends_subtotal(const TBPIRecord& total, const TBPIRecord& row) const {
        return total.vat_register != row.vat_register ||
               (by_register ? total.vat_code != row.vat_code : total.settlement != row.settlement);
    }
    bool ends_group(const TBPIRecord& total, const TBPIRecord& row) const {
        return by_register ? total.vat_register != row.vat_register : total.settlement != row.settlement;
    }
    /// What a total shows of the lines it adds up.
    void label(TBPIRecord& subtotal, TBPIRecord& group) const {
        if (by_register) {
            group.vat_code = Text<4>();
        } else {
            subtotal.vat_code = Text<4>();
            group.vat_register = Text<2>();
            group.vat_code = Text<4>();
        }
    }
};

/// The summaries of one year, in the list's order, each total after the lines it adds up. False once the user has
/// cancelled.
bool print_summary_year(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands,
                        const ArchiveLayout& layout, int year, const SummaryPrintChoice& choice) {
    const SummaryBreaks breaks{.by_register = archive.list.key_number == 1};
    std::optional<TBPIRecord> subtotal;
    std::optional<TBPIRecord> group;
    const auto print_total = [&](std::optional<TBPIRecord>& total) {
        const bool printed = !total || print.band(bands.extra, ConstRecordDescriptor(layout.fields, bytes_of(*total)));
        total.reset();
        return printed;
    };
    archive.list.read_ahead_count = 0;
    for (int n = 1; n <= archive.list.list_count; ++n) {
        print.progress(n);
        if (print.cancelled() || read_list_record(archive, n).failed())
            continue;
        TBPIRecord row;
        const ByteSpan entry = list_entry(archive);
        std::memcpy(&row, entry.data(), std::min(entry.size(), sizeof row));
        if (row.vat_year.get() != year || (row.settlement.get() == 0) != choice.running_totals)
            continue;
        if (subtotal && breaks.ends_subtotal(*subtotal, row) && !print_total(subtotal))
            return false;
        if (group && breaks.ends_group(*group, row) && !print_total(group))
            return false;
        if (!choice.totals_only && !print.band(bands.row, ConstRecordDescriptor(layout.fields, bytes_of(row))))
            return false;
        add_summary(row, subtotal.emplace(subtotal.value_or(TBPIRecord{})));
        add_summary(row, group.emplace(group.value_or(TBPIRecord{})));
        breaks.label(*subtotal, *group);
    }
    return !print.cancelled() && print_total(subtotal) && print_total(group);
}

/// The current VAT year, then the next one unless only the current was asked.
void print_summaries(ReportPrint& print, ArchiveDesc& archive, const TableListBands& bands,
                     const SummaryPrintChoice& choice) {
    const std::optional<ArchiveLayout> layout = load_archive_layout("TBPI"_cc);
    if (!layout)
        return;
    const int year = session().status.vat_year.get();
    if (print_summary_year(print, archive, bands, *layout, year, choice) && !choice.current_year_only)
        (void)print_summary_year(print, archive, bands, *layout, year + 1, choice);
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
    declare_archive(table_declaration("TBPI"_cc));
    declare_archive(table_declaration("TBIC"_cc));
}
