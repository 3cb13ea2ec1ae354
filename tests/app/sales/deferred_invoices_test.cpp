// The month's deferred invoices stored on the preset company: each invoice goes with its notes' marks and movements,
// its entries and its bills, or none of it does; a run stopped by a failure leaves the invoices made before it whole,
// and the next run invoices the notes left, so that every note ends in exactly one invoice.
#include "app/print/print_state.h"
#include "app/sales/printing/batch_printing.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/definition.h"
#include "database/posting/warehouse/movements.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpn.h"
#include "records/tables/tbpg.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

namespace {

// Two customers whose expenses are not charged, paying by bank receipts at 30 and 60 days, and the article.
constexpr std::string_view additions = R"(
DBCF code=C00002 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897 payment_term=RB3060
DBCF code=C00003 name="Edilizia Beta Spa" summary_account=1 vat_number=01234567897 payment_term=RB3060
TBPG code=RB3060 description="Ricevuta bancaria 30-60 gg d.f." kind=2 instalment_count=2 due_day_kind=1
     fixed_day_kind=1 split=1 intervals[1]=30 intervals[2]=30
DBMG code=ART description="Articolo" unit=PZ vat_code=22 sales_account=30.01.001
DBMG code=ARTC description="Articolo a cartoni" unit=PZ second_unit=CF unit_factor=12 vat_code=22
     sales_account=30.01.001
)";

// Runs the deferred invoicing on a small company and checks what is left in the archives after a
// full run, a failed one and a rerun. The company's text is the preset template with the
// customers, payment term and articles above added to it. The fixture stores four delivery notes;
// open_entries turns those not yet invoiced into the run's input, and run_invoices gives them to
// the generator with the next free number. Rules added to the company's definition refuse one
// chosen write while the variable failing asks for it, so a test sets it just before a run and
// clears it right after.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

// The documents of these tests are all in 2026; just month and day vary.
DayNumber day(int month, int day_of_month) { return DTDayFromYMD(2026, month, day_of_month); }

/// Which write of the run fails while `failing` is set: always that of the second invoice, Beta's.
enum class FailingWrite { None, Invoice, NoteMark, Entry, Bill };
// Stands outside the fixture because the rules below are plain functions with no object to ask. It
// is None while the fixture stores its notes, so these go through.
FailingWrite failing = FailingWrite::None;

bool of_beta(const DBDFRecord& document) { return document.customer == Text<6>("C00003"); }

// Refuses either Beta's invoice or the update that writes the invoice number on Beta's note. The
// same note passes when it is first stored, as its number is then zero. Without a new state of the
// record there is nothing to judge, and the write passes.
ErrorCode fail_document(const db::RuleContext&, const db::WithRows<DBDFRecord>*, const db::WithRows<DBDFRecord>* now) {
    if (!now || !of_beta(now->record))
        return ok;
    const bool invoice = now->record.kind.get() == DocumentKind::Invoice;
    const bool marked = now->record.kind.get() == DocumentKind::DeliveryNote && now->record.invoice_number.get() != 0;
    return (failing == FailingWrite::Invoice && invoice) || (failing == FailingWrite::NoteMark && marked)
               ? ErrorCode(ER_STORAGE_FAILED)
               : ok;
}
// Beta's entry is known by its document number: Alfa's invoice is number 1, so Beta's is 2. That
// holds as long as the company starts with no invoices and Alfa's comes first.
ErrorCode fail_entry(const db::RuleContext&, const db::WithRows<DBPNRecord>*, const db::WithRows<DBPNRecord>* now) {
    return failing == FailingWrite::Entry && now && now->record.document_number.trimmed() == "2"
               ? ErrorCode(ER_STORAGE_FAILED)
               : ok;
}
// The bill names its customer, so the number is not needed here.
ErrorCode fail_bill(const db::RuleContext&, const db::WithRows<DBEFRecord>*, const db::WithRows<DBEFRecord>* now) {
    return failing == FailingWrite::Bill && now && now->record.customer == Text<6>("C00003")
               ? ErrorCode(ER_STORAGE_FAILED)
               : ok;
}

// A copy of the program's definition with the three rules added, so that the program's own stays
// as it is. Being static, it is built once and outlives the companies that are opened with it.
const db::Definition& failing_definition() {
    static const db::Definition books = [] {
        db::Definition definition = db::program_definition();
        definition.rules.post<DBDFRecord>(fail_document);
        definition.rules.post<DBPNRecord>(fail_entry);
        definition.rules.post<DBEFRecord>(fail_bill);
        return definition;
    }();
    return books;
}

// The row is in the article's main unit, so the quantity and the price are the same as their
// fiscal counterparts. 10000 with two decimals is 100.00.
DBRIRow row(int quantity) {
    DBRIRow made{};
    made.article = "ART";
    made.description = "Articolo";
    made.unit = "PZ";
    made.quantity = made.fiscal_quantity = Quantity::from_units(quantity, 0);
    made.unit_price = made.net_unit_value = made.fiscal_unit_value = {{}, Amount::from_units(10000, 2)};
    made.vat_code = "22";
    made.vat_rate = Percent::from_units(22, 0);
    made.counter_account = "30.01.001";
    return made;
}

// The parameter says which write is to fail. The company, the invoice type and the notes' record
// numbers are shared by the methods; the tests point to a note by its position in the list, 0 to
// 3, and not by its document number, 1 to 4.
class DeferredInvoicesRun : public testing::TestWithParam<FailingWrite> {
protected:
    // The company is a member, so it is open before this body runs; the dictionary, the settings
    // and the type must be ready before the notes and the runs that use them.
    DeferredInvoicesRun() {
        // The reference rows' texts come from the dictionary.
        must(open_data_dictionary());
        company.change([](SystemStatus& status) {
            // Adds the flag to those already set instead of replacing them.
            status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
            status.transfers_to_bill_portfolio = 1;
        });
        must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
        // Three notes of Alfa that may be grouped, and one of Beta.
        int number = 0;
        // Beta's note is stored second, so Alfa's are at 0, 2 and 3 and Beta's at 1. The tests
        // rely on these positions. Alfa's notes are not adjacent, so the run has to bring them
        // together by itself.
        for (const auto& [customer, date, quantity] :
             {std::tuple{"C00002", 3, 1}, {"C00003", 5, 2}, {"C00002", 10, 3}, {"C00002", 12, 4}}) {
            db::Request<DBDFRecord> note;
            note.record.type = "DT";
            note.record.kind = DocumentKind::DeliveryNote;
            note.record.number = ++number;
            note.record.date = day(3, date);
            note.record.customer = Text<6>(customer);
            note.record.payment_term = "RB3060";
            // Lets the three notes of Alfa share one invoice.
            note.record.groups_delivery_notes = YesNo::Yes;
            note.record.to_invoice = YesNo::Yes;
            note.record.charges_expenses = YesNo::No;
            // With this causal and the exit warehouse and deposit the note has a stock movement,
            // which the tests look up by the note's record number.
            note.record.causal = "SC";
            note.record.exit_warehouse = "01";
            note.record.exit_deposit = "01";
            note.record.flags = DocumentFlags::Definitive;
            note.rows = {row(quantity)};
            notes.push_back(must(note.insert()));
        }
    }

    ~DeferredInvoicesRun() override { close_data_dictionary(); }

    /// The entries of the notes not yet invoiced, as the run's scan and its preview make them.
    std::vector<DeferredInvoiceEntry> open_entries() {
        // Goes through the archive anew at each call, so after a run it gives just the notes that
        // were left.
        std::vector<DeferredInvoiceEntry> entries;
        for (const RecordId id : notes) {
            db::Request<DBDFRecord> note;
            must(note.load(id));
            if (note.record.invoice_number.get() != 0)
                continue;
            entries.push_back(deferred_invoice_entry(note.record, PaymentKind::BankReceipt, false));
            // The digest stands for the note as the preview printed it. If the note is changed
            // before the run, its digest no longer agrees and the run stops there.
            entries.back().printed_digest = delivery_note_digest(note);
        }
        return entries;
    }

    // Invoices whatever is still open, dated 14 March. The result is the number of the last
    // invoice made, or 0 when none was.
    std::int32_t run_invoices() {
        std::vector<DeferredInvoiceEntry> entries = open_entries();
        TBTDRecord counter{};
        // Read from the archive for each run and not taken from the fixture's copy, since an
        // earlier run may have moved the counter on.
        must(db::find(counter, DocumentTypeKey::by_code, Text<2>("FT")));
        return generate_deferred_invoices(entries, counter.last_number.get() + 1, day(3, 14), false, type, nullptr);
    }

    // Read again at each call, so a test sees what the last run stored.
    DBDFRecord note(int n) {
        DBDFRecord read{};
        must(db::read(read, notes[static_cast<std::size_t>(n)]));
        return read;
    }

    // Counts the whole archive, whatever the kind of record: the four notes are in the same count
    // as the invoices, so one invoice makes 5 and two make 6.
    template <class Record>
    int count_of() {
        return must(db::count(Record::archive_code));
    }

    // The rules that can refuse a write are in place from the start; they let everything pass
    // while failing is None.
    TestCompany company{books(), failing_definition()};
    TBTDRecord type{};
    std::vector<RecordId> notes;
};

// None is the run without trouble; the other four stop Beta's invoice at a different write each,
// and the end must be the same for all.
INSTANTIATE_TEST_SUITE_P(Failing, DeferredInvoicesRun,
                         testing::Values(FailingWrite::None, FailingWrite::Invoice, FailingWrite::NoteMark,
                                         FailingWrite::Entry, FailingWrite::Bill));

TEST_P(DeferredInvoicesRun, EachInvoiceIsStoredWholeAndTheRerunTakesTheNotesLeft) {
    // The template may bring entries of its own, so the test counts those added.
    const int entries_before = count_of<DBPNRecord>();
    failing = GetParam();
    const std::int32_t last = run_invoices();
    failing = FailingWrite::None;

    // Alfa's invoice is whole: its three notes name it, their movements carry its number, the customer owes nothing
    // more to be invoiced.
    EXPECT_EQ(last, GetParam() == FailingWrite::None ? 2 : 1);
    // The positions of Alfa's notes. The failure hits the second invoice, so these must hold for
    // every parameter.
    for (const int n : {0, 2, 3}) {
        EXPECT_EQ(note(n).invoice_number.get(), 1) << "note " << n;
        // A result of 0 means that no movement has this note's record number any more; the invoice
        // has taken it over.
        DBMVRecord movement{};
        EXPECT_EQ(must(db::find(movement, StockMovementKey::by_document, Int32(notes[n]))), 0u)
            << "the movement is no longer the note's";
    }
    DBCFRecord alfa{};
    must(db::find(alfa, PartyKey::by_code, Text<6>("C00002")));
    EXPECT_TRUE(alfa.to_be_invoiced.first.is_zero() && alfa.to_be_invoiced.second.is_zero());
    TBTDRecord counter{};
    must(db::find(counter, DocumentTypeKey::by_code, Text<2>("FT")));

    if (GetParam() != FailingWrite::None) {
        // Beta's invoice is none of it: no invoice, its note free with its movement, the number free.
        EXPECT_EQ(count_of<DBDFRecord>(), 5);
        // The mark on the note is undone too, even in the cases where the write that failed came
        // after others of the same invoice.
        EXPECT_EQ(note(1).invoice_number.get(), 0);
        DBMVRecord movement{};
        EXPECT_NE(must(db::find(movement, StockMovementKey::by_document, Int32(notes[1]))), 0u);
        // The counter stays at Alfa's number, so the rerun uses 2 and leaves no gap.
        EXPECT_EQ(counter.last_number.get(), 1);
        // The payment term has two instalments, so an invoice has two bills.
        EXPECT_EQ(count_of<DBEFRecord>(), 2) << "Alfa's two bills";
        EXPECT_EQ(run_invoices(), 2) << "the rerun invoices the note left";
    }
    // From here both ways meet: after the straight run or after the rerun the archives must look
    // the same.
    EXPECT_EQ(count_of<DBDFRecord>(), 6);
    EXPECT_EQ(note(1).invoice_number.get(), 2);
    EXPECT_EQ(count_of<DBEFRecord>(), 4);
    EXPECT_EQ(count_of<DBPNRecord>(), entries_before + 4) << "a VAT entry and a transfer for each invoice";
    // Read again, since the rerun may have moved it after the first reading.
    must(db::find(counter, DocumentTypeKey::by_code, Text<2>("FT")));
    EXPECT_EQ(counter.last_number.get(), 2);

    // Every note is in exactly one invoice, by its reference row.
    std::map<std::int32_t, int> references;
    // Counts the reference rows of each invoice. Three in the first and one in the second make
    // four, one for each note: a note invoiced twice would raise a count, and a lost one would
    // lower it.
    db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_type, Text<2>("FT"));
    for (const DBDFRecord& invoice : documents) {
        db::Request<DBDFRecord> whole;
        // The scan gives the document's record alone; its rows come with the load.
        must(whole.load(documents.id()));
        for (const DBRIRow& each : whole.rows)
            if (each.description.view().starts_with("DdT nr. "))
                ++references[invoice.number.get()];
    }
    // Asked after the loop, so that a scan broken off by an error does not pass for one that
    // reached its end.
    must(documents.status());
    EXPECT_EQ(references, (std::map<std::int32_t, int>{{1, 3}, {2, 1}}));
    EXPECT_EQ(run_invoices(), 0) << "nothing is left";
}

// Takes over the set-up but runs without a parameter, so GetParam can't be used in these tests.
class StoppedRun : public DeferredInvoicesRun {};

TEST_F(StoppedRun, ACounterThatCannotBeWrittenMakesNoInvoiceAndTheRerunMakesThemAll) {
    // The type's write fails in the engine while its description holds the word, as a full disk would.
    TBTDRecord spoilt{};
    const RecordId type_id = must(db::find(spoilt, DocumentTypeKey::by_code, Text<2>("FT")));
    // The word is stored before the trigger exists, so this write still goes through; the next
    // update of the type is the one refused.
    spoilt.description = "SPOILT";
    must(db::put(spoilt, type_id));
    // The program leaves the database while the trigger is put on the file directly, and logs in
    // again afterwards.
    QRMLogout();
    // The word is cast to a blob because instr compares bytes only when both of its arguments are
    // blobs.
    run_sql_on_file(company.database.location.address,
                    "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('SPOILT' AS BLOB)) > 0 "
                    "BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    company.database.log_in();
    const int entries_before = count_of<DBPNRecord>();
    // The counter is part of what an invoice stores, so without it the first invoice fails too:
    // the result is 0, and there is no document, no entry and no mark on a note.
    EXPECT_EQ(run_invoices(), 0);
    EXPECT_EQ(count_of<DBDFRecord>(), 4);
    EXPECT_EQ(count_of<DBPNRecord>(), entries_before);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(note(n).invoice_number.get(), 0) << "note " << n;

    QRMLogout();
    run_sql_on_file(company.database.location.address, "DROP TRIGGER spoil");
    company.database.log_in();
    // Nothing was half done, so the same call now makes both invoices with no repair before it.
    // The type still has the changed description, which no longer matters without the trigger.
    EXPECT_EQ(run_invoices(), 2);
    EXPECT_EQ(count_of<DBDFRecord>(), 6);
    for (int n = 0; n < 4; ++n)
        EXPECT_NE(note(n).invoice_number.get(), 0) << "note " << n;
}

TEST_F(StoppedRun, ANoteChangedOrLockedAfterThePreviewStopsTheRunBeforeItsInvoice) {
    // Taken before the change below, so the entry of Beta's note has the digest of its earlier
    // state.
    std::vector<DeferredInvoiceEntry> entries = open_entries();
    // Beta's note is changed on another window after the preview read it.
    db::Request<DBDFRecord> changed;
    must(changed.load(notes[1]));
    changed.record.notes = Text<60>("Consegnare al mattino");
    must(changed.update());
    // Calls the generator directly, since run_invoices would make new entries with the new digest
    // and the change would go unnoticed. Alfa's invoice comes first and stays.
    EXPECT_EQ(generate_deferred_invoices(entries, 1, day(3, 14), false, type, nullptr), 1) << "Alfa's invoice only";
    EXPECT_EQ(note(1).invoice_number.get(), 0);
    EXPECT_EQ(count_of<DBDFRecord>(), 5);

    // Held by another workstation, it is not taken either.
    entries = open_entries();
    {
        // The lock is held until the end of this block, by another session on the same database.
        // The entries were made again just before, so the digest agrees and the lock alone stands
        // in the way.
        OtherWorkstation other(company.database);
        const auto held =
            other.run([&] { return std::make_unique<db::RecordLock>(DBDFRecord::archive_code, notes[1]); });
        // Without a lock really obtained the run would succeed, and the test would fail for
        // another reason.
        ASSERT_OK(held->status());
        // The first number is now 2, yet the result is 0 and not 1: it tells what this run made,
        // not where the counter stands.
        EXPECT_EQ(generate_deferred_invoices(entries, 2, day(3, 14), false, type, nullptr), 0);
    }
    EXPECT_EQ(note(1).invoice_number.get(), 0);
}

// The same notes, for tests on what the rows of an invoice hold.
class InvoiceRows : public DeferredInvoicesRun {};

TEST_F(InvoiceRows, ARowTypedInTheArticlesSecondUnitKeepsItsQuantityInTheFiscalUnit) {
    // Beta's note sells 2 cartons of 12 pieces at 120,00 a carton: 24 pieces at 10,00.
    db::Request<DBDFRecord> beta;
    must(beta.load(notes[1]));
    // Refers to the row inside the request, so the changes below are stored by the update.
    DBRIRow& cartons = beta.rows.front();
    cartons.article = "ARTC";
    cartons.unit = "CF";
    // The typed and the fiscal figures must have the same worth: 2 at 120.00 and 24 at 10.00 are
    // both 240.00.
    cartons.quantity = Quantity::from_units(2, 0);
    cartons.unit_price = cartons.net_unit_value = {{}, Amount::from_units(12000, 2)};
    cartons.fiscal_quantity = Quantity::from_units(24, 0);
    cartons.fiscal_unit_value = {{}, Amount::from_units(1000, 2)};
    // Stored before run_invoices makes its entries, so the digest already covers the change.
    must(beta.update());
    EXPECT_EQ(run_invoices(), 2);

    // Beta's invoice holds the row as the note had it, in pieces.
    std::vector<DBRIRow> articles;
    db::Scan<DBDFRecord> invoices(FiscalDocumentKey::by_type, Text<2>("FT"));
    for (const DBDFRecord& each : invoices)
        if (each.customer == Text<6>("C00003")) {
            db::Request<DBDFRecord> whole;
            must(whole.load(invoices.id()));
            for (const DBRIRow& each_row : whole.rows)
                if (each_row.article == Text<16>("ARTC"))
                    articles.push_back(each_row);
        }
    must(invoices.status());
    ASSERT_EQ(articles.size(), 1U);
    // A row rebuilt from the typed quantity would have 2 here, and 120.00 as its value below.
    EXPECT_EQ(articles[0].fiscal_quantity, Quantity::from_units(24, 0));
    EXPECT_EQ(articles[0].fiscal_unit_value.second, Amount::from_units(1000, 2));
}

// Works on one note and an invoice in memory, without a run. There is no fixture, so the test
// opens the dictionary itself and closes it at the end.
TEST(DeferredInvoiceRows, ANoteGivesItsReferenceRowThenEachArticleRowWithTheSerialRowsOfItsLots) {
    must(open_data_dictionary());
    // The rules that refuse writes are not needed here; the company gets an article managed by
    // lots instead.
    TestCompany company{books() + "DBMG code=LOT description=\"Articolo a lotti\" unit=PZ vat_code=22 has_lots=2\n"};
    company.change([](SystemStatus& status) {
        // The two settings go together: lots are recorded on goods going out, and deferred
        // invoices list them.
        status.lot_managed_in = LotMovementFlags::Unload;
        status.adds_lots_to_deferred_invoices = 1;
    });
    db::Request<DBDFRecord> note;
    note.record.type = "DT";
    note.record.kind = DocumentKind::DeliveryNote;
    note.record.number = 12;
    // Gives the "12/B" of the reference row.
    note.record.suffix = "B";
    note.record.date = day(3, 3);
    note.record.customer = "C00002";
    note.record.causal = "SC";
    note.record.exit_warehouse = "01";
    note.record.exit_deposit = "01";
    DBRIRow lotted = row(3);
    lotted.article = "LOT";
    DBRIRow text{};
    text.article = "#";
    text.description = "Consegna parziale";
    note.rows = {lotted, text, row(1)};
    // The lots belong to row 1, the first of the note, and their 2 and 1 pieces make up its
    // quantity of 3.
    note.options =
        db::movement_lots({{{1,
                             {{.identifier = Text<30>("L-2026-01"), .quantity = Quantity::from_units(2, 0)},
                              {.identifier = Text<30>("L-2026-02"), .quantity = Quantity::from_units(1, 0)}}}}});
    must(note.insert());
    // Loaded from the archive, so the lots are those stored with the movement and not the ones
    // typed above.
    db::Request<DBDFRecord> stored;
    must(stored.load(note.id()));

    DeferredInvoice invoice;
    ASSERT_OK(append_ddt_rows_to_invoice(invoice, stored));
    std::vector<std::string> texts;
    for (const DBRIRow& each : invoice.rows)
        texts.emplace_back(each.description.trimmed());
    // Six rows from three: the reference row comes first, and the two lots add a row each. The
    // text row belongs to the article above it, so the serial rows wait until after it.
    EXPECT_EQ(texts, (std::vector<std::string>{"DdT nr. 12/B del 03/03/26", "Articolo", "Consegna parziale",
                                               "S/N L-2026-01", "S/N L-2026-02", "Articolo"}))
        << "the serial rows follow the article row's text rows, before the next article";
    close_data_dictionary();
}

} // namespace
