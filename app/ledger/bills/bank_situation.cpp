// The situation of the company banks: for each, the "salvo buon fine" and the discount credit lines, granted, used
// and still available, and their totals.
#include "app/ledger/banks/company_banks.h"
#include "app/ledger/bills/bill_prints.h"
#include "app/print/print_front.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/error_report.h"
#include "records/ledger/dbbz.h"
#include "records/rules/amounts.h"

namespace {

// The available amount is worked out first because it is both the row's result and the third
// addend. The totals must come in the order granted, used, available; the last is the sum of the
// rows' values, not a new calculation from the other two.
void add_line(const CompanyRules& rules, const AmountPair& granted, const AmountPair& used, AmountPair& available,
              std::array<AmountPair*, 3> totals) {
    available = available_credit(rules, granted, used);
    add_amount_pair(rules, granted, *totals[0]);
    add_amount_pair(rules, used, *totals[1]);
    add_amount_pair(rules, available, *totals[2]);
}

} // namespace

// Returns false also when the scan fails, after reporting it, and not only on a cancelled print.
bool print_company_banks_situation(ReportPrint& print) {
    const CompanyRules rules = company_rules();
    // At least 1, so that an empty archive does not give the progress a total of zero.
    print.set_total(std::max(1, db::count(DBBZRecord::archive_code).value()));
    print.header("HSCB"_cc, {});
    bands::lise::Fscb totals{};
    std::int32_t n = 0;
    db::Scan<DBBZRecord> banks(CompanyBankKey::by_code);
    bool go_on = true;
    for (const DBBZRecord& bank : banks) {
        if (print.cancelled()) {
            go_on = false;
            break;
        }
        print.progress(++n);
        bands::lise::Rscb row{};
        row.code = bank.code;
        row.description = Text<24>(bank.description.view());
        row.sbf_line = bank.sbf_line;
        row.sbf_line_used = bank.sbf_line_used;
        add_line(rules, bank.sbf_line, bank.sbf_line_used, row.sbf_available,
                 {&totals.sbf_line, &totals.sbf_line_used, &totals.sbf_available});
        row.discount_line = bank.discount_line;
        row.discount_line_used = bank.discount_line_used;
        add_line(rules, bank.discount_line, bank.discount_line_used, row.discount_available,
                 {&totals.discount_line, &totals.discount_line_used, &totals.discount_available});
        // A band that returns false stops the run like a cancellation, and the totals are then
        // left out.
        if (!print.band("RSCB"_cc, row)) {
            go_on = false;
            break;
        }
    }
    // The loop ends in the same way at the last bank and on a read error, so the status tells them
    // apart before totals of only some banks could be printed.
    if (const ErrorCode scanned = banks.status(); scanned.failed()) {
        report_error(scanned, "SCAN"_cc);
        return false;
    }
    // With no banks the totals band is still printed, all zeros.
    return go_on && print.band("FSCB"_cc, totals);
}
