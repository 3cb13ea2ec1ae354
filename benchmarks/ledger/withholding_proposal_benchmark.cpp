// "Proponi" fills a month's withholding payment while the user waits, in books that keep every fee of every year:
// it reads only the month by the fees' payment dates, so that ten times the fees cost it little more. Each side
// prints the records read beside its time.
#include "app/ledger/payees/withholding_payments_figures.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/run_folder.h"
#include "database/administration.h"
#include "database/connection.h"
#include "database/request.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "tests/database/support/test_database.h"
#include "tests/records/euro_company.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

const RunFolder folder("moxal-withholding-");

/// Fees paid on every day of the years before 2025 and of 2025 itself, March 2025 holding the same 40 in both books.
db::Location books_of(int fees) {
    const db::Location location = db::Location::file(folder / ("fees-" + std::to_string(fees) + ".moxl"));
    must(create_database(location));
    db::Connection connection;
    must(connection.open(location));
    const DayNumber march = DTDayFromYMD(2025, 3, 1);
    db::Transaction filling;
    for (int n = 0; n < fees; ++n) {
        db::Request<DBPMRecord> fee;
        fee.record.record_type = FeeRecordType::Registration;
        fee.record.payee = "P00001";
        fee.record.tax_code = n % 3 == 0 ? "1038" : "1040";
        fee.record.withholding = {Amount::from_units(100'000 + n, 0), Amount::from_units(5'000 + n % 100, 2)};
        // The first 40 in March; the rest on the days before it, back over the years.
        fee.record.payment_date = n < 40 ? march + n % 31 : march - 1 - (n % 9000);
        must(fee.insert());
    }
    must(filling.commit());
    return location;
}

const db::Location& small_books() {
    static const db::Location location = books_of(5'000);
    return location;
}

const db::Location& large_books() {
    static const db::Location location = books_of(50'000);
    return location;
}

Comparison::Side proposal_in(int fees, const db::Location& (*books)()) {
    return [fees, books](benchmark::State& state) {
        const db::Location& location = books();
        db::Connection connection;
        must(connection.open(location));
        const CompanyRules rules = euro_rules();
        FeeProposal proposal;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            WithholdingPaymentHeadForm head{};
            head.pmme = 3;
            head.pmac = 2025;
            WithholdingPaymentRowsForm rows{};
            if (propose_month_fees(rules, head, rows.rows, proposal).failed() || proposal.written != 40) {
                state.SkipWithError("the proposal did not bring the month's 40 fees");
                return;
            }
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "ledger.withholding_proposal among %d fees: %d records read, %.3f ms a proposal\n", fees,
                     proposal.records_read, spent.count() / static_cast<double>(state.iterations()));
    };
}

const Comparison proposal("ledger.withholding_proposal", 12, proposal_in(50'000, large_books),
                          proposal_in(5'000, small_books));

} // namespace
