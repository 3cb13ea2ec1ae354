// Eight workstations at once on one PostgreSQL database, each entering delivery notes with a lot of their own and
// invoices paid by bank receipts, of the same two document types, and making each definitive as the print does: no
// document number, lot, lot movement, VAT protocol or bill number is given twice or skipped, and the database's own
// check, the ledger's checks and the stock's replay of its movements find nothing.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/procedures/balances.h"
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/posting/warehouse/movements.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpn.h"
#include "records/rules/document_records.h"
#include "records/tables/tbpg.h"
#include "records/warehouse/lots.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/processes.h"
#include "tests/database/warehouse_simulation.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

// With eight notes and eight invoices from each, 64 documents of each type are expected in the
// end.
constexpr int workstation_count = 8;
constexpr int notes_each = 8; ///< and as many invoices

// Added to the preset company. The payment term has two instalments, which is why each invoice is
// expected to give two bills.
constexpr std::string_view additions = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897
DBMG code=ART description="Articolo" unit=PZ vat_code=22
TBPG code=RB3060 description="Ricevuta bancaria 30-60 gg d.f." kind=2 instalment_count=2 due_day_kind=1
     fixed_day_kind=1 split=1 intervals[1]=30 intervals[2]=30
)";

// The document types, causals and counter account that the documents use are not among the
// additions, so the preset template has to bring them.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

/// A document of one row of 100,00 at 22 %, stored as its window stores it: without a number. An invoice is paid by
/// two bank receipts.
db::Request<DBDFRecord> document(bool is_note) {
    db::Request<DBDFRecord> made;
    made.record.type = is_note ? "DT" : "FT";
    made.record.kind = is_note ? DocumentKind::DeliveryNote : DocumentKind::Invoice;
    made.record.date = DTDayFromYMD(2026, 3, 15);
    made.record.customer = "C00001";
    made.record.causal = "SC";
    made.record.is_intra_eu = YesNo::No;
    // A note is left to be invoiced and has neither accounting causal nor payment term, so only
    // invoices are expected to make VAT entries and bills.
    if (is_note) {
        made.record.to_invoice = YesNo::Yes;
    } else {
        made.record.accounting_causal = "FV";
        made.record.payment_term = "RB3060";
    }
    DBRIRow& row = made.rows.emplace_back();
    row.article = "ART";
    row.unit = "PZ";
    row.quantity = row.fiscal_quantity = Quantity::from_units(1, 0);
    row.unit_price = {{}, Amount::from_units(100, 0)};
    row.vat_code = "22";
    row.vat_rate = Percent::from_units(22, 0);
    row.counter_account = "30.01.001";
    const CompanyRules rules = company_rules();
    TBPGRecord term{};
    // A note's term is blank and not found; the calculations then get a null term.
    const bool has_term = must(db::find(term, PaymentTermKey::by_code, made.record.payment_term)) != 0;
    // The order matters from here on: the due dates need the totals computed here, and the head is
    // filled last, from both the figures and the due dates.
    const DocumentFigures figures =
        must(compute_stored_document_figures(rules, document_summary_settings(), made.record, made.rows,
                                             has_term ? &term : nullptr, false, AccountCurrency::Euro));
    store_row_figures(figures.rows[0], made.rows[0]);
    DueDateCache due_dates;
    (void)refresh_due_dates(rules, due_dates, made.record.date, has_term ? &term : nullptr,
                            figures.totals.instalment_taxable(rules), figures.totals.vat);
    store_document_figures(figures, due_dates, made.record);
    return made;
}

/// Stored, then made definitive with the next number of its type; the number given.
std::int32_t enter(db::Request<DBDFRecord>& made) {
    // Stored first, still without a number: the definitive step works on a document that is
    // already in the database and finds it by this id.
    const RecordId id = must(made.insert());
    TBTDRecord type{};
    must(db::required(db::find(type, DocumentTypeKey::by_code, made.record.type)));
    // A workstation without a window waits a moment between tries, as the box would.
    const NumberingWait wait = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    };
    DefinitiveDocument definitive{.id = id, .head = made.record, .rows = made.rows};
    NumberingLock numbering;
    // The lock on the type is taken before the number is given, so two workstations cannot draw
    // the same one. Zero or less means that it was not obtained.
    if (must(lock_document_numbering(type, numbering, wait)) <= 0)
        throw std::runtime_error("the numbering of " + std::string(type.code.view()) + " stayed locked");
    const DefinitiveOutcome outcome = store_definitive_document(definitive, numbering);
    // Released before the outcome is looked at, so a store that failed does not leave the others
    // waiting for this type.
    unlock_tbtd_numbering(numbering, outcome.number_used(), definitive.head.date);
    must(outcome.result);
    // The posting has a result of its own and can fail although the document was stored.
    if (outcome.posting.failed())
        throw std::runtime_error("the posting of " + std::string(type.code.view()) + " failed");
    return outcome.number;
}

/// Each number that is there other than once, of the numbers 1 to `count`, as "number×times".
std::vector<std::string> not_once(const std::multiset<std::int32_t>& numbers, int count) {
    // For 1, 2, 2, 4 and a count of 4 this gives 2x2 and 3x0. A number outside the range is caught
    // by the total: 1, 2, 3, 4, 9 gives "5 in all". An empty list therefore means exactly the
    // numbers 1 to count, once each.
    std::vector<std::string> faults;
    for (std::int32_t number = 1; number <= count; ++number)
        if (numbers.count(number) != 1)
            faults.push_back(std::to_string(number) + "x" + std::to_string(numbers.count(number)));
    if (std::ssize(numbers) != count)
        faults.push_back(std::to_string(numbers.size()) + " in all");
    return faults;
}

class DocumentsWorkstations : public testing::Test {
protected:
    DocumentsWorkstations() {
        company.change([](SystemStatus& status) {
            // Added to the flags already set. With this and the bill portfolio below, an invoice
            // made definitive also reaches the ledger and the bills, whose numbers the test
            // counts.
            status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
            status.transfers_to_bill_portfolio = 1;
        });
    }

    TestCompany company{books(), EngineKind::Postgres};
};

TEST_F(DocumentsWorkstations, EightEnteringNotesWithLotsAndInvoicesAtOnceGiveEveryNumberOnce) {
    // A starting gate: nothing is written to the pipe, and closing its writing end lets all the
    // waiting workstations go at once.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // The parent leaves the database before the processes are made, since a PostgreSQL connection
    // cannot be shared across a fork; each child logs in for itself.
    QRMLogout();
    std::vector<std::unique_ptr<Child>> workstations;
    for (int station = 0; station < workstation_count; ++station)
        workstations.push_back(std::make_unique<Child>([&, station](Child& self) {
            // A child that kept its own copy of the writing end would hold the gate shut, and the
            // read below would not return.
            close(go[1]);
            company.database.log_in();
            // Ready. Document numbers start from 1, so 0 cannot be mistaken for one.
            self.report(0);
            char ignored = 0;
            static_cast<void>(read(go[0], &ignored, 1)); // until the parent closes it
            for (int n = 0; n < notes_each; ++n) {
                auto note = document(true);
                // Station 3's sixth note gets W3-5, so no two notes share a lot.
                const std::string lot = "W" + std::to_string(station) + "-" + std::to_string(n);
                // One piece, as much as the row sells.
                note.options =
                    db::movement_lots({{{1, {{.identifier = Text<30>(lot), .quantity = Quantity::from_units(1, 0)}}}}});
                self.report(enter(note));
                auto invoice = document(false);
                // The minus sign tells an invoice from a note, as both go back through the same
                // channel.
                self.report(-enter(invoice));
            }
        }));
    // All must be logged in before the gate opens, or the first could finish while the last are
    // still connecting.
    for (auto& workstation : workstations)
        ASSERT_EQ(workstation->next_report(), 0) << "logged in";
    close(go[0]);
    close(go[1]);
    std::multiset<std::int32_t> told[2];
    for (auto& workstation : workstations) {
        // Ends when a workstation has no more reports. Its exit is checked only after that, so the
        // numbers told before a failure are still counted.
        while (const auto number = workstation->next_report())
            told[*number > 0 ? 0 : 1].insert(std::abs(*number));
        EXPECT_TRUE(workstation->succeeded());
    }
    company.database.log_in();
    constexpr int each_type = workstation_count * notes_each;
    EXPECT_THAT(not_once(told[0], each_type), testing::IsEmpty()) << "the numbers told of the delivery notes";
    EXPECT_THAT(not_once(told[1], each_type), testing::IsEmpty()) << "the numbers told of the invoices";

    // What the database holds, apart from what the workstations were told: a number could be told
    // and not stored, or stored twice.
    std::map<std::string, std::multiset<std::int32_t>> stored;
    for (const DBDFRecord& stored_document : db::Scan<DBDFRecord>(FiscalDocumentKey::by_document_number))
        stored[std::string(stored_document.type.view())].insert(stored_document.number.get());
    EXPECT_THAT(not_once(stored["DT"], each_type), testing::IsEmpty()) << "the delivery notes";
    EXPECT_THAT(not_once(stored["FT"], each_type), testing::IsEmpty()) << "the invoices";
    for (const std::string_view code : {"DT", "FT"}) {
        TBTDRecord type{};
        must(db::required(db::find(type, DocumentTypeKey::by_code, Text<2>(code))));
        // The type's counter stands at 64, so no number was drawn and then lost.
        EXPECT_EQ(type.last_number.get(), each_type) << code;
    }

    // Every lot and lot movement numbered once, in a row from 1, and the counters at the last.
    std::multiset<std::int32_t> lots, lot_movements;
    // As many different identifiers as lots, so no lot was entered twice under two numbers.
    std::set<std::string> identifiers;
    for (const DBLORecord& lot : db::Scan<DBLORecord>(LotKey::by_number)) {
        lots.insert(lot.head.number.get());
        identifiers.insert(std::string(lot.identifier.trimmed()));
        EXPECT_EQ(lot.unloaded, Quantity::from_units(1, 0)) << lot.identifier.trimmed();
    }
    for (const DBMLRecord& movement : db::Scan<DBMLRecord>(LotMovementKey::by_number))
        lot_movements.insert(movement.head.number.get());
    EXPECT_THAT(not_once(lots, each_type), testing::IsEmpty()) << "the lots";
    EXPECT_EQ(std::ssize(identifiers), each_type);
    EXPECT_THAT(not_once(lot_movements, each_type), testing::IsEmpty()) << "the lot movements";

    // One VAT entry for each invoice, each with a protocol of its own, and two bills, each with a number of its own.
    std::multiset<std::int32_t> protocols;
    // General entries are left out; each of the others has to carry a protocol.
    for (const DBPNRecord& entry : db::Scan<DBPNRecord>(JournalEntryKey::by_number))
        if (entry.type.get() != EntryType::General)
            protocols.insert(entry.protocol.get());
    EXPECT_THAT(not_once(protocols, each_type), testing::IsEmpty()) << "the protocols";
    std::multiset<std::int32_t> bills;
    for (const DBEFRecord& bill : db::Scan<DBEFRecord>(BillKey::by_number))
        bills.insert(bill.head.number.get());
    // Two for each of the 64 invoices, numbered 1 to 128 without regard to the workstation.
    EXPECT_THAT(not_once(bills, 2 * each_type), testing::IsEmpty()) << "the bills";
    SystemStatus status;
    must(db::read(status, db::current_company()));
    EXPECT_EQ(status.last_lot.get(), each_type);
    EXPECT_EQ(status.last_lot_movement.get(), each_type);

    // The books' own checks.
    const ProgramResult check = run_program({build_path("moxal-db"), "check", company.database.location.address});
    EXPECT_EQ(check.exit_code, 0) << check.output << check.errors;
    BalanceCheckRun run;
    run.differs = [](const BalanceDifference& difference) {
        ADD_FAILURE() << "the balance of " << difference.code << " differs";
        return true;
    };
    // Zero balances may differ; each one that does is also reported by its code.
    EXPECT_EQ(must(rebuild_balances(company_rules(), run)), 0);
    std::vector<std::string> missing;
    must(find_missing_automatic_open_items([&](std::string_view line) {
        missing.emplace_back(line);
        return true;
    }));
    EXPECT_THAT(missing, testing::IsEmpty());
    std::string exposure;
    EXPECT_EQ(must(rebuild_cf_exposure(exposure)), 0) << exposure;
    std::vector<std::string> stock;
    {
        // The comparison reads within one transaction, which ends with this block.
        const db::Transaction reading;
        must(reading.status());
        simulator::compare_stock_blocks({}, stock);
    }
    EXPECT_THAT(stock, testing::IsEmpty());
    DBMGRecord article;
    must(db::required(db::find(article, ArticleKey::by_code, Text<16>("ART"))));
    // Notes and invoices each sell one piece, so 128 are sold, while only the 64 of the notes
    // carry a lot.
    EXPECT_EQ(article.stock[0].latest.sales.quantity, Quantity::from_units(2 * each_type, 0));
}

} // namespace
