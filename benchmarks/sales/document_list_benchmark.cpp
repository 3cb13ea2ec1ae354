// The documents list of one month, in the order by date, into a tab-separated file, by the program logged in to the
// preset company: the same month of 100 documents of 5 rows among 10,000 documents may take at most twice as long as
// among 1,000. The list walks the key of the dates from the month's first day and stops after its last, so the
// documents of other months cost nothing; each side prints the documents that the list read beside its time.
#include "app/program.h"
#include "app/sales/printing/document_list.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/connection.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/sales/dbdf.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int month_documents = 100;
constexpr int rows_per_document = 5;
constexpr int runs = 5;

AmountPair in_euro(int cents) { return {{}, Amount::from_units(cents, 2)}; }

/// Document n of the archive: the first `month_documents` in March, the others spread over the other months.
DayNumber document_day(int n) {
    if (n < month_documents)
        return *day_from_calendar({2025, 3, 1 + n % 28});
    constexpr int other_months[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return *day_from_calendar({2025, other_months[n % 11], 1 + n % 28});
}

/// A fresh preset company with that many definitive invoices of one customer, written as they are stored.
db::Location books_of(int documents) {
    const db::Location location = fresh_preset_database("document-list-" + std::to_string(documents));
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    db::Transaction transaction;
    DBCFRecord customer{};
    customer.code = "C00001";
    customer.name = "Cliente Alfa";
    must(db::append(customer));
    for (int n = 0; n < documents; ++n) {
        DBDFRecord document{};
        document.head.number = Int32(n + 1);
        document.kind = DocumentKind::Invoice;
        document.number = Int32(n + 1);
        document.date = document_day(n);
        document.customer = "C00001";
        document.name = "Cliente Alfa";
        document.flags = DocumentFlags::Definitive;
        document.taxable = in_euro(50'000);
        document.vat = in_euro(11'000);
        document.total = in_euro(61'000);
        const RecordId id = must(db::append(document));
        for (int r = 0; r < rows_per_document; ++r) {
            DBRIRow row{};
            row.head.master = Int32(static_cast<std::int32_t>(id));
            row.head.number = Int16(static_cast<std::int16_t>(r + 1));
            row.article = Text<16>("ART" + std::to_string(r));
            row.description = "Articolo";
            row.quantity = Quantity::from_units(2, 0);
            row.unit_price = row.net_unit_value = in_euro(5'000);
            row.vat_code = "22";
            row.vat_rate = Percent::from_units(22, 0);
            must(db::append(row));
        }
    }
    must(transaction.commit());
    return location;
}

/// The mean time of the month's list over `runs` runs after one that warms the pages; below zero when a run failed
/// or listed fewer documents than the month has.
double list_month(int documents) {
    return in_child([documents] {
        const db::Location location = books_of(documents);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            const std::string file = (std::filesystem::current_path() / "lista.txt").string();
            const DocumentListOptions options{.type = DocumentListType::Normal,
                                              .kind = 8,
                                              .notes = NotesToList::Both,
                                              .order = DocumentListOrder::Date,
                                              .from_date = *day_from_calendar({2025, 3, 1}),
                                              .to_date = *day_from_calendar({2025, 3, 31})};
            DocumentListResult result = list_fiscal_documents(options, {}, file);
            if (result.outcome != PrintOutcome::Completed || result.listed != month_documents)
                return;
            const auto start = std::chrono::steady_clock::now();
            for (int n = 0; n < runs; ++n) {
                result = list_fiscal_documents(options, {}, file);
                if (result.outcome != PrintOutcome::Completed)
                    return;
            }
            seconds = seconds_since(start) / runs;
            std::printf("sales.document_list one month of %d documents among %d: %.6f s a list, %d documents read\n",
                        month_documents, documents, seconds, result.read);
        });
        return seconds;
    });
}

const Comparison month_list("sales.document_list_growth", 2,
                            measured_once("sales.document_list", "one month among 10,000 documents",
                                          [] { return fastest_of(3, [] { return list_month(10'000); }); }),
                            measured_once("sales.document_list", "one month among 1,000 documents",
                                          [] { return fastest_of(3, [] { return list_month(1'000); }); }));

} // namespace
