// The VAT-relevant operations of a year of 50,000 sales invoices to 5,000 customers: their update from the journal
// and the aggregated file built from them take at most twelve times the same for a tenth of both. Each side makes its
// books in a process of its own and is timed on them, the fastest of three runs of the file and one of the update.
#include "app/fiscal/relevant_operations/file_records.h"
#include "app/fiscal/relevant_operations/relevant_operations.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/sandbox.h"

#include <chrono>
#include <string>

namespace {

constexpr int whole_invoices = 50'000;
constexpr int sample_invoices = 5'000;

std::string party_code(int n) {
    std::string code = std::to_string(n);
    return "C" + std::string(5 - code.size(), '0') + code;
}

/// The customers, then the invoices, each to the customer that follows the last one's, day by day.
ErrorCode fill_books(int invoices) {
    db::Transaction transaction;
    TBAIRecord rate{};
    rate.code = "22";
    rate.list_kind = VatListKind::Taxable;
    TRY(db::append(rate));
    TBCCRecord causal{};
    causal.code = "ROFV";
    causal.type = CausalType::CustomerInvoice;
    causal.vat_handling = VatHandling::Immediate;
    TRY(db::append(causal));
    const int parties = invoices / 10;
    for (int n = 1; n <= parties; ++n) {
        DBCFRecord party{};
        party.code = Text<6>(party_code(n));
        party.is_private = YesNo::No;
        party.vat_number = Text<12>("0" + std::to_string(1'000'000'000 + n));
        TRY(db::append(party));
    }
    for (int n = 0; n < invoices; ++n) {
        DBPNRecord head{};
        head.type = EntryType::VatDocument;
        head.date = DTDayFromYMD(2026, 1 + n * 12 / invoices, 1 + n % 28);
        head.causal = "ROFV";
        head.protocol = n + 1;
        const RecordId id = TRY_VALUE(db::append(head));
        for (std::int16_t number = 1; number <= 3; ++number) {
            DBRNRow row{};
            row.head.master = id;
            row.head.number = number;
            row.date = head.date;
            row.party = Text<6>(party_code(1 + n % parties));
            if (number == 2) {
                row.flags = EntryRowFlags::VatRow | EntryRowFlags::SalesSide;
                row.vat_code = "22";
                row.taxable = Amount::from_units(10'000 + 37 * (n % 1000), 2);
                row.vat = Amount::from_units(2'200, 2);
            }
            if (number == 3)
                row.flags = EntryRowFlags::SkipsVatTotals;
            TRY(db::append(row));
        }
    }
    return transaction.commit();
}

RelevantOperationsRequest aggregated_request() {
    RelevantOperationsRequest request{};
    request.options.operation = to_underlying(RelevantOperationsTask::Update);
    request.options.source = 1;
    request.options.quadri = (1u << quadro_count) - 1;
    request.form.anno = 2026;
    request.form.iltc = 2;
    request.form.tipo = 1;
    request.form.forc = to_underlying(CommunicationFormat::Aggregated);
    return request;
}

/// The update, then the file's records from what it wrote. Below zero when the file does not count the customers.
double communication_seconds(int invoices) {
    return in_child([invoices] {
        const Sandbox sandbox;
        TestCompany company;
        company.change([](TBUTRecord& firm) {
            firm.tax_code = "01234567890";
            firm.vat_number = "01234567890";
        });
        must(fill_books(invoices));
        // The log's lines are the dictionary's texts.
        must(open_data_dictionary());
        const RelevantOperationsRequest request = aggregated_request();
        const RelevantOperationsUpdateHooks hooks{.log = [](std::string_view) { return true; },
                                                  .step = [](std::int32_t) { return true; },
                                                  .total = [](std::int32_t) {}};
        const auto start = std::chrono::steady_clock::now();
        RelevantOperationsUpdateOutcome outcome;
        if (update_relevant_operations(request, hooks, outcome).failed() || outcome.created != invoices)
            return -1.0;
        const double update = seconds_since(start);
        const double file = fastest_of(3, [&] {
            const auto begun = std::chrono::steady_clock::now();
            RelevantOperationLists lists;
            if (read_relevant_operations(request, true, {}, lists).failed())
                return -1.0;
            RelevantOperationsFileInput input{
                .form = request.form, .quadri = request.options.quadri.get(), .company = session().company};
            RelevantOperationsFile built;
            TelematicFault fault;
            if (build_relevant_operations_file(lists, input, built, fault).failed() || built.counts[0] != invoices / 10)
                return -1.0;
            return seconds_since(begun);
        });
        close_data_dictionary();
        return file < 0 ? -1.0 : update + file;
    });
}

Comparison::Side communication(int invoices) {
    return measured_once("fiscal.relevant_operations",
                         "the update and the aggregated file of " + std::to_string(invoices) + " invoices",
                         [invoices] { return communication_seconds(invoices); });
}

const Comparison growth("fiscal.relevant_operations_growth", 12, communication(whole_invoices),
                        communication(sample_invoices));

} // namespace
