// A document made definitive on the preset company: its number, flag and movement, the type's counter, the journal
// entries and the bills are stored together; a failure at any of those writes leaves the document as it was, its
// number free and nothing posted.
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/definition.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/ledger/dbpn.h"
#include "records/orders/dbor.h"
#include "records/rules/document_records.h"
#include "records/warehouse/dbmv.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <string>

namespace {

// A customer, a term of two bank receipts at 30 and 60 days, and the article of the rows.
constexpr std::string_view additions = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897
TBPG code=RB3060 description="Ricevuta bancaria 30-60 gg d.f." kind=2 instalment_count=2 due_day_kind=1
     fixed_day_kind=1 split=1 intervals[1]=30 intervals[2]=30
DBMG code=ART description="Articolo" unit=PZ vat_code=22
)";

// The sample records are appended after the preset template, so one text builds a company that
// holds both the preset tables and the customer, payment term and article used by the documents
// below.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

// The year is fixed at 2026, which is why the tests look for "26" as the year of the open item and
// as the suffix written into the order.
DayNumber day(int month, int day_of_month) { return DTDayFromYMD(2026, month, day_of_month); }

// The amount goes into the second member of the pair and the first stays empty. A text that does
// not parse is reported as a test failure, but the pair is still returned.
AmountPair euros(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return {{}, amount};
}

// The VAT rate follows from the code: "22" gives 22 percent and any other code gives 10, so a row
// with a third rate needs this function changed first. The article code must be one that the
// additions define.
DBRIRow row(int quantity, std::string_view price, std::string_view discount, std::string_view vat) {
    DBRIRow made{};
    made.article = "ART";
    made.description = "Articolo";
    made.unit = "PZ";
    made.quantity = Quantity::from_units(quantity, 0);
    made.unit_price = euros(price);
    made.discount = DiscountText(discount);
    made.vat_code = Text<4>(vat);
    made.vat_rate = Percent::from_units(vat == "22" ? 22 : 10, 0);
    made.counter_account = "30.01.001";
    return made;
}

/// The March invoice as its window stores it before the definitive print: no number, not definitive.
db::WithRows<DBDFRecord> march_invoice() {
    // Needs an open company, because the rules, the summary settings and the payment term are read
    // from it. The head and rows are filled first, then the figures are computed from them and
    // written back, so the stored invoice carries totals and due dates and not just what was
    // typed.
    db::WithRows<DBDFRecord> made;
    DBDFRecord& head = made.record;
    head.type = "FT";
    head.kind = DocumentKind::Invoice;
    head.date = day(3, 15);
    head.customer = "C00001";
    head.payment_term = "RB3060";
    head.global_discount = DiscountText("2");
    head.charges_expenses = YesNo::No;
    head.accounting_causal = "FV";
    head.causal = "SC";
    head.is_intra_eu = YesNo::No;
    head.transport_charges = euros("15");
    made.rows = {row(3, "100", "10+5", "22"), row(2, "50", "", "10")};
    const CompanyRules rules = company_rules();
    TBPGRecord term{};
    EXPECT_GT(must(db::find(term, PaymentTermKey::by_code, head.payment_term)), 0);
    const DocumentFigures figures = must(compute_stored_document_figures(
        rules, document_summary_settings(), head, made.rows, &term, false, AccountCurrency::Euro));
    // Figures and rows are matched by position, so the rows must not be reordered or removed
    // between the computation and this loop.
    for (std::size_t n = 0; n < made.rows.size(); ++n)
        store_row_figures(figures.rows[n], made.rows[n]);
    // The due dates are worked out from the totals just computed and the two-instalment term, and
    // have to be ready before store_document_figures copies them into the head with the rest.
    DueDateCache due_dates;
    (void)refresh_due_dates(rules, due_dates, head.date, &term, figures.totals.instalment_taxable(rules),
                            figures.totals.vat);
    store_document_figures(figures, due_dates, head);
    return made;
}

// The writes of the transaction, each made to fail in its turn.
bool defines(const db::WithRows<DBDFRecord>* now) {
    // A null pointer means there is no new state of the record, and counts as not definitive.
    return now && has(now->record.flags.get(), DocumentFlags::Definitive);
}
// Refuses the document only once its flag says definitive. The fixture inserts the same invoice
// without that flag under this very rule, so a broader condition would stop the setup before the
// test began.
ErrorCode fail_document(const db::RuleContext&, const db::WithRows<DBDFRecord>*, const db::WithRows<DBDFRecord>* now) {
    return defines(now) ? ErrorCode(ER_STORAGE_FAILED) : ok;
}
ErrorCode fail_movement(const db::RuleContext&, const db::WithRows<DBMVRecord>*, const db::WithRows<DBMVRecord>* now) {
    // The movement is written with a blank invoice when the document is first inserted, and that
    // write must pass. The rule strikes later, when the movement is given the invoice's number.
    return now && !now->record.invoice.is_blank() ? ErrorCode(ER_STORAGE_FAILED) : ok;
}
ErrorCode fail_entry(const db::RuleContext&, const db::WithRows<DBPNRecord>*, const db::WithRows<DBPNRecord>* now) {
    // No condition on the content is needed here: any entry being stored is refused, and inserting
    // a document that is not definitive posts none.
    return now ? ErrorCode(ER_STORAGE_FAILED) : ok;
}
ErrorCode fail_bill(const db::RuleContext&, const db::WithRows<DBEFRecord>*, const db::WithRows<DBEFRecord>* now) {
    return now ? ErrorCode(ER_STORAGE_FAILED) : ok;
}

// Document, Movement, Entry and Bill fail through a rule added to the definition. Counter fails
// through a trigger in the database file, and Also through the document's own callback.
enum class FailingWrite { None, Document, Movement, Entry, Bill, Counter, Also };

// The definitions are static, so the reference returned stays valid for as long as a company uses
// it. The first call builds all of them, whichever one is asked for.
const db::Definition& definition_failing(FailingWrite write) {
    static const db::Definition plain = db::program_definition();
    // Takes a fresh copy of the program's definition and lets the caller add one rule to it, so a
    // failing rule never leaks into the plain definition or into another case.
    static const auto with = [](auto add) {
        db::Definition books = db::program_definition();
        add(books.rules);
        return books;
    };
    static const db::Definition document = with([](db::Rules& rules) { rules.post<DBDFRecord>(fail_document); });
    static const db::Definition movement = with([](db::Rules& rules) { rules.post<DBMVRecord>(fail_movement); });
    static const db::Definition entry = with([](db::Rules& rules) { rules.post<DBPNRecord>(fail_entry); });
    static const db::Definition bill = with([](db::Rules& rules) { rules.post<DBEFRecord>(fail_bill); });
    switch (write) {
        case FailingWrite::Document: return document;
        case FailingWrite::Movement: return movement;
        case FailingWrite::Entry: return entry;
        case FailingWrite::Bill: return bill;
        // None, Counter and Also end here, since their outcome does not depend on a rule.
        default: return plain;
    }
}

template <class Record>
int count_of() {
    return must(db::count(Record::archive_code));
}

class DefinitiveDocumentStore : public testing::TestWithParam<FailingWrite> {
protected:
    // Prepares the state before the definitive print: accounting and the bill portfolio switched
    // on, the type's counter at 41, and the invoice stored without a number. The settings come
    // first, and the trigger for the Counter case comes last, because the setup itself must
    // succeed.
    DefinitiveDocumentStore() {
        company.change([](SystemStatus& status) {
            status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
            status.transfers_to_bill_portfolio = 1;
        });
        type_id = must(db::find(type, DocumentTypeKey::by_code, Text<2>("FT")));
        // With 41 as the last number used, the next one is 42, the value checked in both the
        // success and the failure branch.
        type.last_number = 41;
        // The type's write fails in the engine when its description holds the word, as a full disk would.
        type.description = GetParam() == FailingWrite::Counter ? "SPOILT" : "Fattura immediata";
        must(db::put(type, type_id));
        db::Request<DBDFRecord> request;
        // Assigns just the base part of the request, that is the record and its rows, and leaves
        // the request's other members as constructed.
        static_cast<db::WithRows<DBDFRecord>&>(request) = march_invoice();
        document_id = must(request.insert());
        // The trigger aborts any update whose stored data contains the word, so it can be added
        // only after the type has been saved with that description. The company is logged out
        // while its file is altered and logged in again afterwards.
        if (GetParam() == FailingWrite::Counter) {
            QRMLogout();
            run_sql_on_file(company.database.location.address,
                            "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('SPOILT' AS "
                            "BLOB)) > 0 BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
            company.database.log_in();
        }
    }

    // Loads the stored invoice, locks the type's numbering, stores the document as definitive and
    // releases the numbering. The steps must keep this order, as the number comes from the lock.
    DefinitiveOutcome make_definitive() {
        db::Request<DBDFRecord> stored;
        must(stored.load(document_id));
        DefinitiveDocument document{.id = document_id, .head = stored.record, .rows = stored.rows};
        // The callback returns an error, so the case shows that a failure in the caller's extra
        // work undoes the document's own writes too.
        if (GetParam() == FailingWrite::Also)
            document.also = [](const DBDFRecord&) { return ErrorCode(ER_STORAGE_FAILED); };
        NumberingLock numbering;
        EXPECT_GT(must(lock_document_numbering(type, numbering)), 0);
        EXPECT_EQ(numbering.next_number(), 42);
        const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
        // Runs after a failure as well, so the lock is not left behind. The outcome then reports 0
        // as the number used, and the counter stays at 41.
        unlock_tbtd_numbering(numbering, outcome.number_used(), document.head.date);
        return outcome;
    }

    // Declared first, so the company is open before the constructor body touches any record and is
    // closed after the other members are gone.
    TestCompany company{books(), definition_failing(GetParam())};
    TBTDRecord type{};
    RecordId type_id = 0;
    RecordId document_id = 0;
};

INSTANTIATE_TEST_SUITE_P(Failing, DefinitiveDocumentStore,
                         testing::Values(FailingWrite::None, FailingWrite::Document, FailingWrite::Movement,
                                         FailingWrite::Entry, FailingWrite::Bill, FailingWrite::Counter,
                                         FailingWrite::Also));

TEST_P(DefinitiveDocumentStore, TheWholeInvoiceIsStoredOrNoneOfIt) {
    // Counted after the fixture's setup, so the later differences are due to the definitive print
    // alone.
    const int entries_before = count_of<DBPNRecord>();
    const DefinitiveOutcome outcome = make_definitive();

    DBDFRecord document{};
    ASSERT_OK(db::read(document, document_id));
    TBTDRecord counter{};
    ASSERT_OK(db::read(counter, type_id));
    DBMVRecord movement{};
    // The movement exists in every case, because inserting the document already created it. It is
    // found by the document's internal number, not by the fiscal number, which is 0 after a
    // failure.
    ASSERT_GT(must(db::find(movement, StockMovementKey::by_document, document.head.number)), 0);
    if (GetParam() == FailingWrite::None) {
        ASSERT_OK(outcome.result);
        EXPECT_TRUE(outcome.committed);
        EXPECT_EQ(document.number.get(), 42);
        EXPECT_TRUE(has(document.flags.get(), DocumentFlags::Definitive));
        EXPECT_EQ(counter.last_number.get(), 42);
        EXPECT_EQ(counter.last_date, day(3, 15));
        EXPECT_EQ(movement.invoice.trimmed(), "42") << "the movement names the invoice";
        EXPECT_EQ(count_of<DBPNRecord>(), entries_before + 2) << "the VAT entry and the transfer to the portfolio";
        // One bill for each of the two instalments of RB3060.
        EXPECT_EQ(count_of<DBEFRecord>(), 2);
        DBPARecord item;
        // The open item is keyed by customer, two-digit year and document number, here C00001, 26
        // and 42. The failure branch searches the same key and must find nothing.
        EXPECT_NE(must(db::find(item, OpenItemKey::by_document, Text<6>("C00001"), Text<2>("26"), Text<10>("42"))), 0);
        return;
    }
    EXPECT_TRUE(outcome.result.failed());
    EXPECT_FALSE(outcome.committed);
    EXPECT_EQ(outcome.number_used(), 0);
    EXPECT_EQ(document.number.get(), 0) << "the document stays as it was";
    EXPECT_FALSE(has(document.flags.get(), DocumentFlags::Definitive));
    EXPECT_EQ(counter.last_number.get(), 41) << "the number stays free";
    EXPECT_TRUE(movement.invoice.is_blank());
    EXPECT_EQ(count_of<DBPNRecord>(), entries_before) << "nothing is posted";
    EXPECT_EQ(count_of<DBEFRecord>(), 0);
    DBPARecord item;
    EXPECT_EQ(must(db::find(item, OpenItemKey::by_document, Text<6>("C00001"), Text<2>("26"), Text<10>("42"))), 0);
    // A failed write must also close its transaction, or later writes would join one that was
    // meant to be abandoned.
    EXPECT_FALSE(db::is_in_transaction());
}

/// The invoice of the example as a document of another type and kind, stored without a number.
RecordId store_as(std::string_view type, DocumentKind kind, std::string_view accounting_causal,
                  std::string_view stock_causal, std::int32_t order = 0) {
    // Only the type, kind, causals and first row's order differ from the March invoice; figures
    // and due dates are kept as computed there. An order of 0 means the row comes from no order.
    db::Request<DBDFRecord> request;
    static_cast<db::WithRows<DBDFRecord>&>(request) = march_invoice();
    request.record.type = Text<2>(type);
    request.record.kind = kind;
    request.record.accounting_causal = Text<4>(accounting_causal);
    request.record.causal = Text<4>(stock_causal);
    request.rows.front().order = order;
    return must(request.insert());
}

// Does the same as the fixture's method for any document and type, reading the type by its code.
// It expects no particular number, so the caller checks the one in the outcome.
DefinitiveOutcome make_definitive(RecordId id, std::string_view type_code, bool links_order = false) {
    db::Request<DBDFRecord> stored;
    must(stored.load(id));
    DefinitiveDocument document{.id = id, .head = stored.record, .rows = stored.rows, .links_order = links_order};
    TBTDRecord type{};
    EXPECT_GT(must(db::find(type, DocumentTypeKey::by_code, Text<2>(type_code))), 0);
    NumberingLock numbering;
    EXPECT_GT(must(lock_document_numbering(type, numbering)), 0);
    const DefinitiveOutcome outcome = store_definitive_document(document, numbering);
    unlock_tbtd_numbering(numbering, outcome.number_used(), document.head.date);
    return outcome;
}

TEST(DefinitiveKinds, ADeliveryNoteIsNumberedWithoutEntriesAndACreditNoteIsPostedWithoutBills) {
    TestCompany company{books()};
    company.change([](SystemStatus& status) {
        status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
        status.transfers_to_bill_portfolio = 1;
    });
    DBORRecord order{};
    order.customer = "C00001";
    const RecordId order_id = must(db::append(order));
    // Read back because the order's internal number is assigned when it is stored, and the
    // delivery note's row refers to it by that number.
    ASSERT_OK(db::read(order, order_id));

    // A delivery note whose first row came from the order: in the customer edition the order learns its number.
    const RecordId note = store_as("DT", DocumentKind::DeliveryNote, "", "SC", order.head.number.get());
    const DefinitiveOutcome delivered = make_definitive(note, "DT", true);
    ASSERT_OK(delivered.result);
    EXPECT_EQ(delivered.number, 1);
    EXPECT_EQ(must(db::count(DBPNRecord::archive_code)), 0) << "a delivery note is not posted";
    EXPECT_EQ(must(db::count(DBEFRecord::archive_code)), 0);
    DBDFRecord document{};
    ASSERT_OK(db::read(document, note));
    DBMVRecord movement{};
    ASSERT_GT(must(db::find(movement, StockMovementKey::by_document, document.head.number)), 0);
    EXPECT_EQ(movement.delivery_note.trimmed(), "1") << "the movement names the delivery note";
    ASSERT_OK(db::read(order, order_id));
    EXPECT_EQ(order.first_advance_number.get(), 1);

    // A credit note against the invoice's open item.
    const RecordId invoice = store_as("FT", DocumentKind::Invoice, "FV", "SC");
    ASSERT_OK(make_definitive(invoice, "FT").result);
    // The invoice has just been posted and has produced its bills, so these counts are the base
    // against which the credit note is measured.
    const int entries = must(db::count(DBPNRecord::archive_code));
    const int bills = must(db::count(DBEFRecord::archive_code));
    EXPECT_EQ(bills, 2);
    const RecordId credit = store_as("NC", DocumentKind::CreditNote, "NV", "RC");
    DBDFRecord named{};
    ASSERT_OK(db::read(named, credit));
    // The reference is saved before the print because make_definitive loads the document again by
    // its id and would not see a change held only in memory.
    named.open_item_reference = "261";
    ASSERT_OK(db::put(named, credit));
    const DefinitiveOutcome credited = make_definitive(credit, "NC");
    ASSERT_OK(credited.result);
    EXPECT_EQ(credited.number, 1) << "each type counts on its own";
    EXPECT_GT(must(db::count(DBPNRecord::archive_code)), entries) << "a credit note is posted";
    EXPECT_EQ(must(db::count(DBEFRecord::archive_code)), bills) << "but has no bills";
}

TEST(OrderLinkOfADeliveryNote, TheNumberAndTheYearGoIntoTheOrderAndTheRestOfItsReferenceStays) {
    TestCompany company{books()};
    DBORRecord order{};
    order.customer = "C00001";
    order.web_reference = Text<16>("ABCDEFGHIJKLMNOP");
    const RecordId id = must(db::append(order));
    ASSERT_OK(db::read(order, id));
    const std::int32_t internal = order.head.number.get();
    ASSERT_OK(write_order_delivery_note(internal, 123, day(3, 15)));
    ASSERT_OK(db::read(order, id));
    EXPECT_EQ(order.first_advance_number.get(), 123);
    EXPECT_EQ(order.first_advance_suffix, Text<2>("26"));
    // The digits overwrite the start of the reference in place: 123 replaces ABC, and the thirteen
    // characters from D to P stay where they were.
    EXPECT_EQ(order.web_reference, Text<16>("123DEFGHIJKLMNOP"));
    // The number is 100 beyond the one order stored here, so nothing matches it, and the call
    // still answers ok.
    EXPECT_OK(write_order_delivery_note(internal + 100, 124, day(3, 16))) << "a missing order is passed over";
}

} // namespace
