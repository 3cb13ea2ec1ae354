// The print of the parties that the VAT list's file takes, with the totals of the last rebuild.
#include "app/fiscal/vat_list/vat_list.h"
#include "app/print/print_front.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_value.h"
#include "records/core/syst.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/vat_list.h"
#include "resources/fiscal/vat_list.h"

#include <algorithm>

namespace {

// Prints two sections, customers then suppliers, through one ReportPrint and one progress counter
// that both share. Each section opens with a title band, prints a band for each party that passes
// the file's own test, and closes with the summed figures and the number of parties. The year
// comes from the refreshed company status, so the print covers the same list as the telematic
// file.
constexpr FourCharCode report_code = "ALLE"_cc;
constexpr FourCharCode side_band = "ELSI"_cc;
constexpr FourCharCode party_band = "ELRO"_cc;
constexpr FourCharCode total_band = "ELTO"_cc;

struct SideTotals {
    VatListFigures figures;
    int parties = 0;
};

/// The side's parties in the order of their codes, each with its totals, and the side's grand total. ok at the end,
/// ER_PRINT_CANCELLED once the user has cancelled, or the failure of the scan.
ErrorCode print_side(ReportPrint& print, char initial, FourCharCode title, int year, const CompanyRules& rules,
                     std::int32_t& counter) {
    const std::string side = program_text(title);
    print.fill(side_band, {});
    set_value_by_code(print.record(side_band), "ELSD"_cc, Text<20>(side));
    if (!print.print(side_band))
        return ER_PRINT_CANCELLED;
    SideTotals totals;
    db::Scan<DBCFRecord> parties(PartyKey::by_code);
    while (const DBCFRecord* party = parties.next()) {
        // The counter steps before the filter: each side scans the whole archive, so skipped
        // parties must count for the progress to reach its total.
        print.progress(++counter);
        if (party->code.view().front() != initial || !is_cf_in_vat_list_file(*party, year, false))
            continue;
        if (!print.band(party_band, *party)) {
            (void)parties.status();
            return ER_PRINT_CANCELLED;
        }
        const VatListFigures figures = vat_list_figures(*party);
        // The figures are added slot by slot under the company's rules, each total with the one at
        // the same index.
        for (std::size_t n = 0; n < vat_list_total_count; ++n)
            add_amount_cur(rules, figures.amounts[n], totals.figures.amounts[n]);
        ++totals.parties;
    }
    // A scan that broke off returns here, before the total band, so a partial sum is never printed
    // as the side's total.
    TRY(parties.status());
    // An empty party record carries the sums: they go into the fields where a party keeps its own
    // totals, and the band is filled from it like a party's band.
    DBCFRecord sums{};
    set_vat_list_figures(sums, totals.figures);
    print.fill(total_band, sums);
    const RecordDescriptor band = print.record(total_band);
    // The title and the number of parties have no place in the party record, so they are set by
    // code on the filled band.
    set_value_by_code(band, "ELTD"_cc, Text<12>(side));
    set_value_by_code(band, "ELNR"_cc, Int32(totals.parties));
    return print.print(total_band) ? ok : ER_PRINT_CANCELLED;
}

} // namespace

void print_vat_list(const std::string& tab_separated_file) {
    SystemStatus& status = session().status;
    if (const ErrorCode refreshed = QRMUpdate_Local_Systatus(status); refreshed.failed()) {
        report_error(refreshed, report_code);
        return;
    }
    const int year = status.vat_lists_year.get();
    if (year <= 0) {
        (void)show_message_by_code(msg::vat_list_not_updated);
        return;
    }
    const ErrorCode counted = db::count(DBCFRecord::archive_code);
    // Two passes over the archive: 200 parties give a total of 400, while an empty archive or a
    // failed count gives 1.
    ReportPrint print({.report = report_code,
                       .total = std::max(1, 2 * static_cast<int>(counted.succeeded() ? counted.value() : 0)),
                       .tab_separated_file = tab_separated_file});
    if (!print.started())
        return;
    print.header(ConstRecordDescriptor(
        bands::alle::Hdel{.year = static_cast<std::int32_t>(year), .analysed_to = status.vat_lists_analysed_to}));
    const CompanyRules rules = company_rules();
    std::int32_t counter = 0;
    ErrorCode printed = print_side(print, 'C', "ELCL"_cc, year, rules, counter);
    // The suppliers are printed only if the customers' section went through; a cancel or a failure
    // there ends the report.
    if (printed.succeeded())
        printed = print_side(print, 'F', "ELFO"_cc, year, rules, counter);
    // A cancelled print is not an error: it goes on to finish() without a message, while a real
    // failure is reported and returns before it.
    if (printed.failed() && printed != ER_PRINT_CANCELLED) {
        report_error(printed, report_code);
        return;
    }
    (void)print.finish();
}
