// Workstations that make invoices of one type definitive: two at the same time use each number once and skip none,
// and one killed while it confirms leaves the whole invoice or none of it, on either engine.
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/document_records.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/processes.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// Two tests drive the confirmation of invoices from child processes that share one company
// database, on SQLite and on PostgreSQL. In both, an invoice is stored without a number, then
// confirmed by taking the numbering lock of type FT, storing the definitive document and
// unlocking, in that order. The children send the numbers they were given back to the parent
// through reports. The parent logs out before it starts them and logs in again to read the outcome
// from the archives. One test lets two children compete for a hundred numbers; the other kills a
// child at random moments and compares documents, movements, entries and the type's counter.
constexpr std::string_view additions = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897
DBMG code=ART description="Articolo" unit=PZ vat_code=22
)";

// The added lines follow the preset template in one text and supply the customer and the article
// that invoice() names by code.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

/// An invoice of one row of 100,00 at 22 %, paid at once, stored as its window stores it: without a number.
db::WithRows<DBDFRecord> invoice() {
    db::WithRows<DBDFRecord> made;
    made.record.type = "FT";
    made.record.kind = DocumentKind::Invoice;
    made.record.date = DTDayFromYMD(2026, 3, 15);
    made.record.customer = "C00001";
    made.record.accounting_causal = "FV";
    made.record.causal = "SC";
    made.record.is_intra_eu = YesNo::No;
    DBRIRow& row = made.rows.emplace_back();
    row.article = "ART";
    row.unit = "PZ";
    row.quantity = Quantity::from_units(1, 0);
    row.unit_price = {{}, Amount::from_units(100, 0)};
    row.vat_code = "22";
    row.vat_rate = Percent::from_units(22, 0);
    row.counter_account = "30.01.001";
    // One computation supplies the figures of both the row and the head, so the two agree: 100,00
    // at 22 % makes 122,00 in total.
    const DocumentFigures figures = must(compute_stored_document_figures(
        company_rules(), document_summary_settings(), made.record, made.rows, nullptr, false, AccountCurrency::Euro));
    store_row_figures(figures.rows[0], made.rows[0]);
    DueDateCache none;
    store_document_figures(figures, none, made.record);
    return made;
}

class NumberingWorkstations : public testing::TestWithParam<EngineKind> {
protected:
    NumberingWorkstations() {
        // The flag is joined to those already set, so the company's other settings stay as they
        // are.
        company.change(
            [](SystemStatus& status) { status.flags = status.flags.get() | StatusFlags::IntegratedAccounting; });
    }

    // Googletest builds a new fixture for each test and engine, so each one starts with a company
    // of its own. The first test relies on that when it expects the numbers to begin at 1.
    TestCompany company{books(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, NumberingWorkstations, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         testing::PrintToStringParamName());

TEST_P(NumberingWorkstations, FiftyInvoicesEachUseTheNumbersOneToAHundredOnce) {
    constexpr int each = 50;
    // The parent gives up its session here because each child logs in for itself; it logs in again
    // further down, before it reads the results.
    QRMLogout();
    const auto confirm_invoices = [&](Child& self) {
        company.database.log_in();
        TBTDRecord type{};
        // The type is read once, ahead of the loop. The other workstation moves the last number on
        // in the meantime, so a number worked out from this reading alone would repeat.
        must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
        int waits = 0;
        // A workstation without a window waits a moment between tries, as the box would.
        const NumberingWait wait = [&waits] {
            // The count goes back to the parent, which uses it as proof that the two really
            // competed.
            ++waits;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return true;
        };
        for (int n = 0; n < each; ++n) {
            db::Request<DBDFRecord> stored;
            static_cast<db::WithRows<DBDFRecord>&>(stored) = invoice();
            const RecordId id = must(stored.insert());
            DefinitiveDocument document{.id = id, .head = stored.record, .rows = stored.rows};
            NumberingLock numbering;
            // A result of zero or less is taken as no lock, and nothing is confirmed without one.
            if (must(lock_document_numbering(type, numbering, wait)) <= 0)
                throw std::runtime_error("no lock");
            const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
            // The lock is given back before the result is checked, so that a failed confirmation
            // does not leave the loop with the type still locked.
            unlock_tbtd_numbering(numbering, outcome.number_used(), document.head.date);
            must(outcome.result);
            self.report(outcome.number);
        }
        // The waits travel on the same channel as the numbers, told apart by their sign: 7 waits
        // are sent as -7, and the parent's subtraction adds 7. No waits at all send 0, which adds
        // nothing.
        self.report(-waits);
    };
    // Both children are started before the reports of either are read, so that they work at the
    // same time.
    Child workstations[] = {Child(confirm_invoices), Child(confirm_invoices)};

    // A multiset keeps a number that was handed out twice; a plain set would hide it.
    std::multiset<int> numbers;
    int waits = 0;
    for (Child& workstation : workstations) {
        while (const auto number = workstation.next_report())
            if (*number > 0)
                numbers.insert(*number);
            else
                waits -= *number;
        ASSERT_TRUE(workstation.succeeded());
    }
    // Without a single wait the two might have run one after the other, and the checks below would
    // prove nothing about the lock.
    EXPECT_GT(waits, 0) << "the two met at the type's lock";
    // A hundred reports in total, with each number from 1 to 100 found once, leave no room for a
    // repeated, skipped or higher number.
    ASSERT_EQ(numbers.size(), 2u * each);
    for (int number = 1; number <= 2 * each; ++number)
        EXPECT_EQ(numbers.count(number), 1u) << number;
    company.database.log_in();
    TBTDRecord type{};
    must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
    EXPECT_EQ(type.last_number.get(), 2 * each);
    // Here a set is wanted: two documents with the same number would fall together and bring the
    // size below 100.
    std::set<int> stored;
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_document_number);
    for (const DBDFRecord& document : documents)
        stored.insert(document.number.get());
    ASSERT_OK(documents.status());
    EXPECT_EQ(stored.size(), 2u * each) << "each document has a number of its own";
}

/// Waits for a dead workstation's session to end, and with it its locks.
bool type_lock_freed(RecordId type) {
    // 500 tries, 10 milliseconds apart, give the dead session about five seconds.
    for (int tries = 0; tries < 500; ++tries) {
        // The lock object is a temporary that is gone at the end of the condition, so success only
        // shows that the type can be locked.
        if (db::RecordLock(TBTDRecord::archive_code, type).status().succeeded())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_P(NumberingWorkstations, AWorkstationKilledWhileItConfirmsLeavesEachInvoiceWholeOrNone) {
    constexpr int batch = 6;
    // The fixed seed repeats the same draws in every run; where the kill falls within the writes
    // still depends on the machine's timing.
    std::mt19937 random(41);
    TBTDRecord type{};
    const RecordId type_id = must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
    int whole = 0;
    int none = 0;
    for (int round = 0; round < 10; ++round) {
        std::vector<db::WithRows<DBDFRecord>> invoices;
        std::vector<RecordId> ids;
        for (int n = 0; n < batch; ++n) {
            db::Request<DBDFRecord> stored;
            static_cast<db::WithRows<DBDFRecord>&>(stored) = invoice();
            ids.push_back(must(stored.insert()));
            invoices.push_back(stored);
        }
        // Earlier rounds moved the counter on, so the last number and the count of entries are
        // taken afresh as this round's starting point.
        must(db::read(type, type_id));
        const std::int32_t last = type.last_number.get();
        const int entries = must(db::count(DBPNRecord::archive_code));
        QRMLogout();
        // The workstation confirms the invoices one after the other, and is killed after some of them, in the middle
        // of the next one's writes or between two.
        Child workstation([&](Child& self) {
            company.database.log_in();
            for (int n = 0; n < batch; ++n) {
                DefinitiveDocument document{.id = ids[n], .head = invoices[n].record, .rows = invoices[n].rows};
                NumberingLock numbering;
                must(lock_document_numbering(type, numbering, [] { return true; }));
                const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
                unlock_tbtd_numbering(numbering, outcome.number_used(), document.head.date);
                self.report(outcome.number);
            }
        });
        // The remainder lies between 0 and 5, so at least one of the six reports is still unread
        // when the pause before the kill begins.
        for (auto reports = random() % batch; reports > 0; --reports)
            (void)workstation.next_report();
        // A further pause of 0 to 2999 microseconds moves the kill to different points of a
        // confirmation.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        workstation.kill();
        // The remaining reports are read to their end but not counted. A child can die after its
        // invoice is stored and before it reports the number, so only the archives decide what was
        // confirmed.
        while (workstation.next_report()) {
        }
        company.database.log_in();
        // The archives are read only once the type can be locked again; before that, the dead
        // session's last confirmation might not be settled yet.
        ASSERT_TRUE(type_lock_freed(type_id));

        must(db::read(type, type_id));
        int confirmed = 0;
        for (int n = 0; n < batch; ++n) {
            DBDFRecord document{};
            ASSERT_OK(db::read(document, ids[n]));
            DBMVRecord movement{};
            // The movement must exist for an unconfirmed invoice too; what tells the two cases
            // apart is whether it names an invoice number.
            ASSERT_GT(must(db::find(movement, StockMovementKey::by_document, document.head.number)), 0);
            if (has(document.flags.get(), DocumentFlags::Definitive)) {
                ++confirmed;
                // This fails when a confirmed invoice follows an unconfirmed one: with the first
                // and third confirmed, the count is 2 where n + 1 is 3.
                EXPECT_EQ(confirmed, n + 1) << round << ": the invoices were confirmed in order";
                EXPECT_EQ(document.number.get(), last + confirmed) << round;
                EXPECT_EQ(movement.invoice.trimmed(), std::to_string(last + confirmed)) << round;
            } else {
                EXPECT_EQ(document.number.get(), 0) << round;
                EXPECT_TRUE(movement.invoice.is_blank()) << round << ": the movement names no invoice";
            }
        }
        // The counter must match the documents exactly: with a last number of 7 and two confirmed,
        // they carry 8 and 9 and the type shows 9.
        EXPECT_EQ(type.last_number.get(), last + confirmed) << round << ": no number is used twice or skipped";
        EXPECT_EQ(must(db::count(DBPNRecord::archive_code)), entries + confirmed) << round << ": one entry each";
        whole += confirmed;
        none += batch - confirmed;
    }
    // Over the ten rounds both outcomes must have occurred; otherwise the kills all came too early
    // or too late to test anything.
    EXPECT_GT(whole, 0);
    EXPECT_GT(none, 0);
}

} // namespace
