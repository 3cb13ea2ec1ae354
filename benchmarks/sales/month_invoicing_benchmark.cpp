// At the end of the month one run turns the delivery notes into deferred invoices, each stored with its notes' marks,
// movements and entries. A firm with 2,000 notes of 10 rows for 200 customers may wait at most twelve times as long as
// one with 200 notes for 20: the notes are grouped by their key, and each invoice reads and writes its own notes only.
// Each side logs the program in to a fresh preset company whose notes were stored beforehand, and times the run; the
// fastest of three, which a busy machine disturbs least.
#include "app/program.h"
#include "app/sales/printing/batch_printing.h"
#include "benchmarks/databases/program_company.h"
#include "benchmarks/harness/child_process.h"
#include "benchmarks/harness/comparison.h"
#include "benchmarks/harness/measured_figures.h"
#include "database/database.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/warehouse/dbmg.h"
#include "tests/database/support/test_database.h"
#include "tests/driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int rows_per_note = 10;

Text<6> customer_code(int n) { return Text<6>("C" + std::to_string(10000 + n)); }

/// The customers, the articles and the month's notes, definitive and to be invoiced, each customer's spread over it.
db::Location books_with_notes(int notes, int customers) {
    const db::Location location = fresh_preset_database("invoicing-" + std::to_string(notes));
    db::Connection connection(db::program_definition());
    must(connection.open(location));
    {
        db::Transaction transaction;
        for (int n = 0; n < customers; ++n) {
            DBCFRecord customer{};
            customer.code = customer_code(n);
            customer.name = Text<40>("Cliente " + std::to_string(n));
            customer.payment_term = "RD";
            must(db::append(customer));
        }
        for (int r = 0; r < rows_per_note; ++r) {
            DBMGRecord article{};
            article.code = Text<16>("ART" + std::to_string(r));
            article.description = Text<40>("Articolo " + std::to_string(r));
            article.unit = "PZ";
            article.vat_code = "22";
            article.sales_account = "30.01.001";
            must(db::append(article));
        }
        must(transaction.commit());
    }
    for (int n = 0; n < notes; ++n) {
        db::Request<DBDFRecord> note;
        note.record.type = "DT";
        note.record.kind = DocumentKind::DeliveryNote;
        note.record.number = n + 1;
        note.record.date = DTDayFromYMD(2025, 3, 1 + n % 13);
        note.record.customer = customer_code(n % customers);
        note.record.payment_term = "RD";
        note.record.groups_delivery_notes = YesNo::Yes;
        note.record.to_invoice = YesNo::Yes;
        note.record.charges_expenses = YesNo::No;
        note.record.causal = "SC";
        note.record.exit_warehouse = "01";
        note.record.exit_deposit = "01";
        note.record.flags = DocumentFlags::Definitive;
        for (int r = 0; r < rows_per_note; ++r) {
            DBRIRow row{};
            row.article = Text<16>("ART" + std::to_string(r));
            row.description = Text<40>("Articolo " + std::to_string(r));
            row.unit = "PZ";
            row.quantity = row.fiscal_quantity = Quantity::from_units(1 + r % 4, 0);
            row.unit_price = row.net_unit_value = row.fiscal_unit_value = {{}, Amount::from_units(1000 + 37 * r, 2)};
            row.vat_code = "22";
            row.vat_rate = Percent::from_units(22, 0);
            row.counter_account = "30.01.001";
            note.rows.push_back(row);
        }
        must(note.insert());
    }
    return location;
}

/// The notes chosen as the run's scan chooses them, then the invoices stored.
double invoice_month(int notes, int customers) {
    return in_child([notes, customers] {
        const db::Location location = books_with_notes(notes, customers);
        setenv("MOXAL_STEP_SECONDS", "0", 1);
        Driver driver(moxal_main_proc, {location.address});
        double seconds = -1;
        driver.call([&] {
            TBTDRecord type{};
            if (must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT"))) == 0)
                return;
            const db::Connection& connection = *db::Connection::current();
            const std::uint64_t waits = connection.server_waits(), rows = connection.rows_read();
            const auto start = std::chrono::steady_clock::now();
            std::vector<DeferredInvoiceEntry> entries;
            db::Scan<DBDFRecord> scan(FiscalDocumentKey::by_document_number);
            for (const DBDFRecord& note : scan)
                if (note.kind.get() == DocumentKind::DeliveryNote && note.invoice_number.get() == 0)
                    entries.push_back(deferred_invoice_entry(note, PaymentKind::DirectRemittance, false));
            if (scan.status().failed())
                return;
            const std::int32_t last = generate_deferred_invoices(entries, type.last_number.get() + 1,
                                                                 DTDayFromYMD(2025, 3, 14), false, type, nullptr);
            const double taken = seconds_since(start);
            // A run that stopped early would be measured doing less than it must.
            if (last != customers)
                return;
            seconds = taken;
            // What each invoice reads, which the load of the machine does not move: a scan that grows with the
            // run shows here first.
            std::printf("sales.month_invoicing %d notes of %d customers: %.2f s, for each invoice %.1f server waits "
                        "and %.1f rows read\n",
                        notes, customers, seconds, static_cast<double>(connection.server_waits() - waits) / customers,
                        static_cast<double>(connection.rows_read() - rows) / customers);
        });
        return seconds;
    });
}

const Comparison month_invoicing("sales.month_invoicing", 12.0,
                                 measured_once("sales.month_invoicing", "2,000 notes of 10 rows for 200 customers",
                                               [] { return fastest_of(3, [] { return invoice_month(2000, 200); }); }),
                                 measured_once("sales.month_invoicing", "200 notes of 10 rows for 20 customers",
                                               [] { return fastest_of(3, [] { return invoice_month(200, 20); }); }));

} // namespace
