// The posting of definitive fiscal documents on the preset company: the VAT entry, the entry that moves what the
// customer owes to the bills portfolio, the open item and the bills, checked against the document's own figures and
// against the ledger's checks of balances and automatic open items.
#include "app/ledger/open_items/open_item_checks.h"
#include "app/ledger/procedures/balances.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/posting/document_posting.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/definition.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "records/rules/document_posting.h"
#include "records/rules/document_records.h"
#include "records/rules/journal_rows.h"
#include "records/rules/rounding.h"
#include "resources/archives/lookups.h"
#include "resources/archives/rules.h"
#include "resources/ledger/journal.h"
#include "resources/sales/document_posting.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/typed_entries.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Customers, a term of two bank receipts at 30 and 60 days with no fixed day, and a foreign currency.
constexpr std::string_view additions = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1 vat_number=01234567897
DBCF code=C00002 name="Colorificio Beta Snc" summary_account=1 vat_number=12345678903
TBPG code=RB3060 description="Ricevuta bancaria 30-60 gg d.f." kind=2 instalment_count=2 due_day_kind=1
     fixed_day_kind=1 split=1 intervals[1]=30 intervals[2]=30
)";

// The customers and the term of the tests follow the preset company's own text, so they join its
// tables in one new company.
std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

// The month comes first here, and the year is 2026 throughout.
DayNumber day(int month, int day_of_month) { return DTDayFromYMD(2026, month, day_of_month); }

// Reads a text with a point before the decimals and rounds it to two places. A text that does not
// parse is reported as a failure of the test, but the caller still gets an amount and goes on.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

// The amount goes in the euro half; the other half stays at zero.
AmountPair euros(std::string_view text) { return {{}, money(text)}; }

// Turns an amount into text as its stream operator prints it, with a comma: 251,37. Comparing
// texts fixes the number of decimals as well as the value.
std::string shown(const Amount& amount) {
    std::ostringstream out;
    out << amount;
    return out.str();
}

// A row as somebody would type it. The defaults make a row of one piece at 22 % on account
// 30.01.001, so a test names just the fields that matter to it.
struct TypedRow {
    int quantity = 1;
    std::string price;
    std::string discount;
    std::string vat_code = "22";
    std::string account = "30.01.001";
};

// What is typed in a document, before anything is worked out from it. Fields left blank reach the
// document as blank or zero, and make_document turns the rest into a head, rows and figures.
struct TypedDocument {
    DocumentKind kind = DocumentKind::Invoice;
    std::int32_t number = 1;
    DayNumber date = day(3, 15);
    std::string customer = "C00001";
    std::string term = "RB3060";
    std::string global_discount;
    std::string transport;
    std::string stamp;
    std::string stock_causal = "SC";
    bool charges_expenses = false;
    std::vector<TypedRow> rows;
    std::string currency; ///< blank: euro
    std::string exchange_value;
    bool intra_eu = false;
    // Not owned. It must stay valid until make_document has copied the advance's number, date,
    // taxable, VAT code and VAT.
    const DBDFRecord* deducts = nullptr; ///< an invoice of advances
};

// Knows three rates. Other codes, such as N41, count as 0 %.
Percent rate_of(const std::string& code) {
    return Percent::from_units(code == "22" ? 22 : code == "10" ? 10 : code == "4" ? 4 : 0, 0);
}

/// The document as its window stores it: the rows' figures, the totals, the stamp duty and the instalments.
struct MadeDocument {
    // The figures are kept beside the stored records so that a test can compare what was posted
    // with what was worked out.
    DBDFRecord head{};
    std::vector<DBRIRow> rows;
    DocumentFigures figures;
};

// Fills the head and the rows, works out the figures from them, then writes the figures back:
// first each row's, then the due dates, which need the totals, and last the head's, which needs
// both. Posting reads the records and not the figures, so a test that changes the head or a row
// afterwards changes what is posted without any new calculation.
MadeDocument make_document(const TypedDocument& typed) {
    MadeDocument made;
    DBDFRecord& head = made.head;
    const bool is_credit_note = typed.kind == DocumentKind::CreditNote;
    head.type = is_credit_note ? "NC" : typed.kind == DocumentKind::DebitNote ? "ND" : "FT";
    head.kind = typed.kind;
    head.number = typed.number;
    head.date = typed.date;
    head.customer = Text<6>(typed.customer);
    head.payment_term = Text<8>(typed.term);
    head.global_discount = DiscountText(typed.global_discount);
    head.charges_expenses = typed.charges_expenses ? YesNo::Yes : YesNo::No;
    // A debit note has a type of its own, ND, but the same accounting causal as an invoice.
    head.accounting_causal = is_credit_note ? "NV" : "FV";
    head.causal = Text<4>(typed.stock_causal);
    head.is_intra_eu = typed.intra_eu ? YesNo::Yes : YesNo::No;
    head.flags = DocumentFlags::Definitive;
    if (!typed.transport.empty())
        head.transport_charges = euros(typed.transport);
    if (!typed.stamp.empty())
        head.stamp_duty = euros(typed.stamp);
    if (!typed.currency.empty()) {
        head.currency = Text<2>(typed.currency);
        head.exchange_value = euros(typed.exchange_value);
    }
    if (typed.deducts) {
        // The advance comes off with the first VAT line of its invoice: that line's code, taxable
        // and VAT.
        Deduction& deduction = head.first_deduction;
        deduction.document = typed.deducts->head.number;
        deduction.number = typed.deducts->number;
        deduction.date = typed.deducts->date;
        deduction.taxable = typed.deducts->first_vat_taxable;
        deduction.vat_code = typed.deducts->first_vat_code;
        deduction.vat = typed.deducts->first_vat;
    }
    for (const TypedRow& typed_row : typed.rows) {
        DBRIRow& row = made.rows.emplace_back();
        row.article = "ART";
        row.unit = "PZ";
        row.quantity = Quantity::from_units(typed_row.quantity, 0);
        row.unit_price = euros(typed_row.price);
        row.discount = DiscountText(typed_row.discount);
        row.vat_code = Text<4>(typed_row.vat_code);
        row.vat_rate = rate_of(typed_row.vat_code);
        row.counter_account = Text<10>(typed_row.account);
    }
    const CompanyRules rules = company_rules();
    TBPGRecord term{};
    // A search that finds nothing gives 0. The term is then passed as a null pointer, so that an
    // empty record is not taken for a real term.
    const bool has_term = must(db::find(term, PaymentTermKey::by_code, head.payment_term)) != 0;
    TBCMRecord causal{};
    // The causal is asked whether it charges the VAT alone once it has been found; a document
    // whose causal is unknown is charged in full.
    const bool only_vat =
        must(db::find(causal, StockCausalKey::by_code, head.causal)) != 0 && charges_vat_alone(causal);
    made.figures = must(compute_stored_document_figures(rules, document_summary_settings(), head, made.rows,
                                                        has_term ? &term : nullptr, only_vat, AccountCurrency::Euro));
    // The figures have an element for each row in the same order, so one index serves for both.
    for (std::size_t n = 0; n < made.rows.size(); ++n)
        store_row_figures(made.figures.rows[n], made.rows[n]);
    DueDateCache due_dates;
    (void)refresh_due_dates(rules, due_dates, head.date, has_term ? &term : nullptr,
                            made.figures.totals.instalment_taxable(rules), made.figures.totals.vat);
    store_document_figures(made.figures, due_dates, head);
    return made;
}

// Names the document in the trace of a failed check, as in "FT 42".
std::string document_name_for_test(const DBDFRecord& head) {
    return std::string(head.type.trimmed()) + " " + std::to_string(head.number.get());
}

/// Posts the document and writes its bills in one transaction, as the definitive print does.
ErrorCode post(const MadeDocument& made, DocumentPostingFailure& failure) {
    // Both steps stand in one transaction. A failure in either returns before the commit, so an
    // entry already written does not stay when its bills fail. The bills come second, and the
    // error of the step that failed is returned as it is.
    db::Transaction transaction;
    if (const ErrorCode posted = post_fiscal_document(made.head, made.rows, failure); posted.failed())
        return posted;
    if (const ErrorCode billed = create_bills_from_document(made.head, failure); billed.failed())
        return billed;
    return transaction.commit();
}

// For documents that must post. Its ASSERT ends this helper and not the test that called it, so
// the test goes on to its own checks.
void post(const MadeDocument& made) {
    DocumentPostingFailure failure;
    ASSERT_OK(post(made, failure));
    EXPECT_FALSE(failure.failed());
}

// One entry of the journal with its detail. Of the three typed parts just the one for the head's
// type is read; the others stay empty, and all stay empty for a type that is none of the three.
struct PostedEntry {
    DBPNRecord head;
    TypedVat vat;
    TypedEu eu;
    TypedGeneral general;

    /// The rows of a VAT or EU entry: code, account, taxable and VAT.
    std::vector<VatEntryRow> vat_rows() const {
        // Since an entry fills either the VAT rows or the EU rows, putting one list after the
        // other gives the rows of whichever it is.
        std::vector<VatEntryRow> rows = vat.rows;
        for (const EuEntryRow& row : eu.rows)
            rows.push_back({.counter_account = row.counter_account,
                            .taxable = row.taxable,
                            .vat_code = row.vat_code,
                            .vat = row.vat});
        return rows;
    }
};

// Reads the whole journal by entry number, so the entries of a later document follow those of an
// earlier one. The tests rely on this when they take entries[0] for the VAT entry and entries[1]
// for the transfer that goes with it.
std::vector<PostedEntry> journal() {
    std::vector<PostedEntry> entries;
    db::Scan<DBPNRecord> all(JournalEntryKey::by_number);
    for (const DBPNRecord& head : all) {
        PostedEntry& entry = entries.emplace_back();
        entry.head = head;
        if (head.type.get() == EntryType::VatDocument) {
            EXPECT_OK(read_typed_entry(all.id(), entry.vat));
        } else if (head.type.get() == EntryType::EuDocument) {
            EXPECT_OK(read_typed_entry(all.id(), entry.eu));
        } else if (head.type.get() == EntryType::General) {
            EXPECT_OK(read_typed_entry(all.id(), entry.general));
        }
    }
    // A scan that fails ends the loop just as the last record does, so the status is what tells a
    // short journal from a broken read.
    EXPECT_OK(all.status());
    return entries;
}

/// By due date, or in the order they were written.
template <class Key>
std::vector<DBEFRecord> bills_by(Key key) {
    // Takes the key as a template parameter because the two orders are asked for with keys that
    // may differ in type.
    std::vector<DBEFRecord> found;
    db::Scan<DBEFRecord> all(key);
    for (const DBEFRecord& bill : all)
        found.push_back(bill);
    EXPECT_OK(all.status());
    return found;
}

// The order by due date suits tests that know the dates. The order by number puts new bills at the
// end, which the seeded run needs to tell one document's bills from those before.
std::vector<DBEFRecord> bills(bool by_number = false) {
    return by_number ? bills_by(BillKey::by_number) : bills_by(BillKey::by_due_date);
}

/// The company keeps its books here and moves bank receipts to the portfolio.
void keep_books_here(TestCompany& company) {
    company.change([](SystemStatus& status) {
        // Adds one flag and keeps those that the preset company already has.
        status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
        status.transfers_to_bill_portfolio = 1;
    });
}

// Gives each test a new company that keeps its books. The company is a member, so it exists by the
// time the constructor's body changes its settings, although it is declared at the end.
class DocumentPosting : public testing::Test {
protected:
    DocumentPosting() { keep_books_here(company); }

    /// What the ledger's own checks find amiss: cards whose totals differ from the journal, entries without the open
    /// item that their causal makes.
    void expect_books_agree() {
        // Meant for the end of a test, once its documents are posted. It runs two checks that know
        // nothing of the documents: the balances are worked out again from the journal and must
        // show no difference, and the search for missing open items must find none. The callbacks
        // name each card or line at fault, so a failure says more than a count.
        BalanceCheckRun run;
        run.differs = [](const BalanceDifference& difference) {
            ADD_FAILURE() << "card " << difference.code << " differs";
            return true;
        };
        EXPECT_EQ(must(rebuild_balances(company_rules(), run)), 0);
        std::vector<std::string> missing;
        (void)must(find_missing_automatic_open_items([&](std::string_view line) {
            missing.emplace_back(line);
            return true;
        }));
        EXPECT_THAT(missing, testing::IsEmpty());
    }

    TestCompany company{books()};
};

/// The invoice of the bookkeeper's example: 3 x 100,00 less 10+5 at 22 %, 2 x 50,00 at 10 %, global discount 2,
/// transport 15,00, two bank receipts at 30 and 60 days.
TypedDocument march_invoice() {
    // The first row is 300,00 less 10 % and then 5 %, so 256,50, and 251,37 after the global 2 %.
    // The second is 100,00 and then 98,00. With the transport, which the global discount does not
    // touch, the taxable is 364,37; the VAT is 58,60 at 22 % and 9,80 at 10 %, so the total is
    // 432,77. Most tests below start from this document and change a field or two.
    return {.number = 42,
            .global_discount = "2",
            .transport = "15",
            .rows = {{.quantity = 3, .price = "100", .discount = "10+5"},
                     {.quantity = 2, .price = "50", .vat_code = "10"}}};
}

// Follows one invoice through all it writes: the VAT entry, the open item, the transfer to the
// portfolio and the two bills.
TEST_F(DocumentPosting, TheMarchInvoiceGivesItsEntryItsOpenItemAndTwoBills) {
    const MadeDocument made = make_document(march_invoice());
    post(made);

    const std::vector<PostedEntry> entries = journal();
    ASSERT_EQ(entries.size(), 2U);
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
    for (const VatEntryRow& row : entries[0].vat.rows)
        rows.emplace_back(std::string(row.counter_account.trimmed()), std::string(row.vat_code.trimmed()),
                          shown(row.taxable), shown(row.vat));
    // The transport has a row on an account of its own, though its code is the 22 of the first
    // row. The VAT of that code, 58,60, is split between them as 55,30 and 3,30.
    EXPECT_THAT(rows, testing::ElementsAre(std::tuple("30.01.001", "22", "251,37", "55,30"),
                                           std::tuple("30.01.001", "10", "98,00", "9,80"),
                                           std::tuple("30.02.002", "22", "15,00", "3,30")));
    EXPECT_EQ(entries[0].head.document_number.trimmed(), "42");

    // The customer owes the whole invoice on its open item; the transfer to the portfolio leaves it open.
    DBPARecord item;
    // An open item is found by customer, the last two digits of the year and the document's
    // number.
    ASSERT_NE(must(db::find(item, OpenItemKey::by_document, Text<6>("C00001"), Text<2>("26"), Text<10>("42"))), 0);
    EXPECT_EQ(shown(item.total.second), "432,77");
    const TypedGeneral& transfer = entries[1].general;
    ASSERT_EQ(transfer.rows.size(), 1U);
    // The debit is the portfolio's account and the credit is the customer, for the whole total
    // with its VAT.
    EXPECT_EQ(transfer.rows[0].debit.trimmed(), "05.03.001");
    EXPECT_EQ(transfer.rows[0].credit.trimmed(), "C00001");
    EXPECT_EQ(shown(transfer.rows[0].debit_amount), "432,77");

    const std::vector<DBEFRecord> written = bills();
    ASSERT_EQ(written.size(), 2U);
    // An interval of 30 moves the date by a month and keeps the day: 15 April, where thirty days
    // counted from 15 March would give the 14th.
    EXPECT_EQ(written[0].due_date, day(4, 15));
    // Half of 432,77 is 216,385. The first bill takes the odd cent, so the two still add up to the
    // total.
    EXPECT_EQ(shown(written[0].amount.second), "216,39");
    EXPECT_EQ(written[1].due_date, day(5, 15));
    EXPECT_EQ(shown(written[1].amount.second), "216,38");
    EXPECT_EQ(written[0].invoices[0].number.trimmed(), "42");
    EXPECT_EQ(shown(written[0].invoices[0].total.second), "432,77");
    expect_books_agree();
}

} // namespace

namespace {

std::size_t count_of(FourCharCode archive) { return static_cast<std::size_t>(must(db::count(archive))); }

/// Nothing of the document reached the books.
void expect_nothing_written() {
    // These are the three archives a posting adds records to here: journal entries, open items and
    // bills. They must be empty, so this fits tests in which nothing was posted before.
    EXPECT_EQ(count_of(DBPNRecord::archive_code), 0U);
    EXPECT_EQ(count_of(DBPARecord::archive_code), 0U);
    EXPECT_EQ(count_of(DBEFRecord::archive_code), 0U);
}

// Each case must give the same message in the failure, with the VAT code at fault as its detail
// where there is one, and leave the archives empty. The cases share one company, which is why a
// setting made for one is put back at the end of its round.
TEST_F(DocumentPosting, WhatCannotBePostedIsRefusedWithItsMessageAndLeavesNothing) {
    TypedDocument nine_codes = march_invoice();
    nine_codes.rows.clear();
    // One code more than the eight that a document has room for.
    for (const std::string code : {"22", "10", "4", "5", "22I", "X15", "N1", "N2", "N3"})
        nine_codes.rows.push_back({.price = "10", .vat_code = code});
    TypedDocument without_account = march_invoice();
    without_account.rows[1].account = "";
    // In dollars, with the exchange value left blank: every amount would be posted and billed as nothing.
    TypedDocument without_exchange = march_invoice();
    without_exchange.currency = "US";
    without_exchange.exchange_value = "0";

    const struct {
        std::string_view name;
        TypedDocument typed;
        std::function<void(TestCompany&)> setting;
        ErrorCode message;
        std::string detail;
    } cases[] = {
        {"the rows hold more than eight VAT codes", nine_codes, {}, ErrorCode(msg::too_many_vat_codes), ""},
        {"a VAT code's rows have no revenue account", without_account, {}, msg::posting_vat_code_differs, "10"},
        {"the entries go to the exchange file", march_invoice(),
         [](TestCompany& books) {
             books.change([](SystemStatus& status) { status.posting_mode = PostingMode::ExportAsText; });
         },
         msg::posting_export_unavailable, ""},
        {"a foreign currency has no exchange value", without_exchange, {}, msg::posting_exchange_value_missing, ""},
    };
    for (const auto& each : cases) {
        // The setting is changed before the document is made, and a case without one uses the
        // company as it stands.
        if (each.setting)
            each.setting(company);
        // New for each case, so that the message of one cannot pass for that of the next.
        DocumentPostingFailure failure;
        if (each.typed.rows.size() > 8) {
            // The window never stores such a document: its rows go as they were typed.
            MadeDocument made = make_document(march_invoice());
            made.rows.clear();
            for (const TypedRow& typed_row : each.typed.rows) {
                DBRIRow& row = made.rows.emplace_back();
                row.article = "ART";
                row.quantity = Quantity::from_units(1, 0);
                row.unit_price = euros(typed_row.price);
                row.vat_code = Text<4>(typed_row.vat_code);
                row.counter_account = "30.01.001";
            }
            // Here the value returned and the message kept in the failure are two different codes;
            // in the other cases they are the same.
            EXPECT_EQ(post(made, failure), more_than_eight_vat_codes) << each.name;
        } else {
            EXPECT_EQ(post(make_document(each.typed), failure), each.message) << each.name;
        }
        EXPECT_EQ(failure.message, each.message) << each.name;
        EXPECT_EQ(failure.detail, each.detail) << each.name;
        expect_nothing_written();
        // Without this the case after the exchange file's would be refused for the posting mode
        // and not for its own reason.
        company.change([](SystemStatus& status) { status.posting_mode = PostingMode::Standard; });
    }

    // A company that keeps no books here still bills its documents, but none it cannot convert.
    company.change(
        [](SystemStatus& status) { status.flags = status.flags.get() & ~StatusFlags::IntegratedAccounting; });
    DocumentPostingFailure failure;
    EXPECT_EQ(post(make_document(without_exchange), failure), msg::posting_exchange_value_missing);
    // With no books to keep, the refusal comes from the step that makes the bills, so it is found
    // in bill.
    EXPECT_EQ(failure.bill, msg::posting_exchange_value_missing);
    expect_nothing_written();
}

// A credit note that names no item and has the number of an invoice of the same customer would
// meet that invoice's open item. The check refuses 5, accepts the free number 6, and accepts 5
// again once the note names the item it goes against.
TEST_F(DocumentPosting, ACreditNoteHasItsVatEntryAloneAndMayNotMeetAnInvoiceOfItsNumber) {
    TypedDocument invoice = march_invoice();
    invoice.number = 5;
    post(make_document(invoice));

    TypedDocument credit_note = {
        .kind = DocumentKind::CreditNote, .number = 5, .date = day(3, 20), .rows = {{.quantity = 1, .price = "50"}}};
    const MadeDocument unnamed = make_document(credit_note);
    EXPECT_EQ(check_credit_note_open_item(unnamed.head, 5), msg::credit_note_meets_invoice_item);
    EXPECT_OK(check_credit_note_open_item(unnamed.head, 6));
    MadeDocument named = unnamed;
    // The reference is the year's two digits followed by the number: 26 and 5.
    named.head.open_item_reference = "265";
    EXPECT_OK(check_credit_note_open_item(named.head, 5));

    // Against the invoice it names, with terms of bank receipts: no transfer and no bills.
    post(named);
    const std::vector<PostedEntry> entries = journal();
    // Two entries are the invoice's, its VAT entry and its transfer, so the credit note added one.
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[2].head.type.get(), EntryType::VatDocument);
    EXPECT_EQ(entries[2].head.causal.trimmed(), "NV");
    ASSERT_EQ(entries[2].vat.rows.size(), 1U);
    EXPECT_EQ(shown(entries[2].vat.rows[0].taxable), "50,00");
    // Still the two bills of the invoice, though the credit note has the same payment term.
    EXPECT_EQ(bills().size(), 2U);
    DBPARecord item;
    ASSERT_NE(must(db::find(item, OpenItemKey::by_document, Text<6>("C00001"), Text<2>("26"), Text<10>("5"))), 0);
    // The note is 50,00 and 11,00 of VAT, so 61,00 comes off the 432,77 of the invoice's item.
    EXPECT_EQ(shown(item.balance.second), "371,77");
    expect_books_agree();
}

TEST_F(DocumentPosting, ADebitNoteOfAnotherCustomerMayHaveTheNumberOfAnInvoiceOfItsRegister) {
    // The journal warns that the number is another customer's in the register; the types count apart, so it posts.
    post(make_document(march_invoice()));
    TypedDocument debit_note = march_invoice();
    debit_note.kind = DocumentKind::DebitNote;
    debit_note.customer = "C00002";
    post(make_document(debit_note));
    const std::vector<PostedEntry> entries = journal();
    // Each document writes a VAT entry and a transfer, so the debit note's VAT entry is at index
    // 2.
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[2].head.document_number.trimmed(), "42");
    EXPECT_EQ(entries[2].vat.head.party.trimmed(), "C00002");
    EXPECT_EQ(bills().size(), 4U);
    expect_books_agree();
}

// The customer pays 251,37 + 98,00 + 15,00 = 364,37, and the 68,40 of VAT appears neither in the
// transfer nor in the bills.
TEST_F(DocumentPosting, UnderSplitPaymentTheTransferAndTheBillsLeaveTheVatOut) {
    TypedDocument invoice = march_invoice();
    MadeDocument made = make_document(invoice);
    // Changed after the figures were worked out, so the stored total still includes the VAT, and
    // it is the posting that has to leave it out.
    made.head.accounting_causal = "FVSP";
    post(made);
    const std::vector<PostedEntry> entries = journal();
    ASSERT_EQ(entries.size(), 2U);
    ASSERT_EQ(entries[1].general.rows.size(), 1U);
    EXPECT_EQ(shown(entries[1].general.rows[0].debit_amount), "364,37");
    Amount billed;
    for (const DBEFRecord& bill : bills())
        add_amount_2dec(bill.amount.second, billed);
    EXPECT_EQ(shown(billed), "364,37");
    expect_books_agree();
}

// Two invoices with the same customer, date and term share their bills. A third finds one bill
// with no free place and the other locked, so it must get two of its own and must not wait or
// fail.
TEST_F(DocumentPosting, ConsolidatedBillsTakeTheNextInvoiceButNeverAFullOrLockedOne) {
    company.change([](SystemStatus& status) {
        status.sales_checks = status.sales_checks.get() | SalesCheckFlags::ConsolidateBills;
    });
    for (const std::int32_t number : {42, 43}) {
        TypedDocument invoice = march_invoice();
        invoice.number = number;
        post(make_document(invoice));
    }
    std::vector<DBEFRecord> written = bills();
    ASSERT_EQ(written.size(), 2U);
    EXPECT_EQ(written[0].invoices[1].number.trimmed(), "43");
    // The two first instalments make 216,39 x 2 = 432,78 and the two second ones 216,38 x 2 =
    // 432,76, which together are the two totals of 432,77.
    EXPECT_EQ(shown(written[0].amount.second), "432,78");
    EXPECT_EQ(shown(written[1].amount.second), "432,76");

    // The April bill lists thirty documents; the May bill is held by another workstation.
    db::Scan<DBEFRecord> stored(BillKey::by_due_date);
    // The ids come in the order of the due dates, so ids[0] is the April bill and ids[1] the May
    // one. bills() returns the records without their ids, hence a scan of its own here.
    std::vector<RecordId> ids;
    for (const DBEFRecord& bill : stored)
        (void)bill, ids.push_back(stored.id());
    ASSERT_OK(stored.status());
    // Places 0 and 1 already hold invoices 42 and 43. Filling the rest with copies leaves no blank
    // place for another document.
    ASSERT_OK(db::modify<DBEFRecord>(ids[0], [](DBEFRecord& bill) {
        for (std::size_t n = 2; n < bill.invoices.size(); ++n)
            bill.invoices[n] = bill.invoices[0];
    }));
    OtherWorkstation other(company.database);
    std::unique_ptr<db::RecordLock> held;
    // The lock is taken in the other workstation's run, so to this one the record belongs to
    // somebody else. The pointer lives out here to keep the lock held while the third invoice
    // posts.
    other.run([&] { held = std::make_unique<db::RecordLock>(DBEFRecord::archive_code, ids[1]); });
    ASSERT_OK(held->status());

    TypedDocument third = march_invoice();
    third.number = 44;
    post(make_document(third));
    written = bills();
    // The two shared bills and two new ones for invoice 44.
    ASSERT_EQ(written.size(), 4U);
    int own = 0;
    for (const DBEFRecord& bill : written)
        if (bill.invoices[0].number.trimmed() == "44") {
            ++own;
            // A blank second place shows that the new bill was not shared with another invoice.
            EXPECT_TRUE(bill.invoices[1].number.is_blank());
        }
    EXPECT_EQ(own, 2);
    // Released through the same workstation that took it, before the checks that go over the
    // books.
    other.run([&] { held.reset(); });
    expect_books_agree();
}

// The document itself is in order for the posting, and the journal is what turns the entry down.
// Its refusal goes in failure.entry and is also returned, while failure.message stays ok, so a
// caller can tell the two sources apart.
TEST_F(DocumentPosting, WhatTheJournalRefusesIsKeptForTheCallerAndLeavesNothing) {
    const struct {
        std::string_view name;
        std::function<void(MadeDocument&)> spoil;
        ErrorCode refusal;
    } cases[] = {
        {"a causal the table does not hold", [](MadeDocument& made) { made.head.accounting_causal = "ZZZ"; },
         msg::causal_does_not_fit_form},
        {"a revenue account that is no card", [](MadeDocument& made) { made.rows[0].counter_account = "99.99.999"; },
         msg::code_not_found},
    };
    for (const auto& each : cases) {
        MadeDocument made = make_document(march_invoice());
        // Done after the document is made, so its figures are those of a good invoice and the
        // spoilt field is the one thing wrong.
        each.spoil(made);
        DocumentPostingFailure failure;
        EXPECT_EQ(post(made, failure), each.refusal) << each.name;
        EXPECT_TRUE(failure.entry.refused) << each.name;
        EXPECT_EQ(failure.entry.code, each.refusal) << each.name;
        EXPECT_OK(failure.message) << each.name;
        expect_nothing_written();
    }
}

/// The program's rules, with a bills archive that fails to store any bill falling due in May.
const db::Definition& failing_may_bills() {
    // Built once, on the first call, from a copy of the program's definition, so the extra rule
    // touches just the companies created with this one. The reference returned stays valid for the
    // rest of the run.
    static const db::Definition failing = [] {
        db::Definition books = db::program_definition();
        books.rules.post<DBEFRecord>(
            [](const db::RuleContext&, const db::WithRows<DBEFRecord>*, const db::WithRows<DBEFRecord>* now) {
                // The rule is also called without a new record, as the pointer may be null, and
                // then has nothing to refuse.
                return now && calendar_date(now->record.due_date).month == 5 ? ErrorCode(ER_STORAGE_FAILED) : ok;
            });
        return books;
    }();
    return failing;
}

// The March invoice has bills for 15 April and 15 May, and the rule refuses the second. The
// entries, the open item and the April bill must all go with it. The test makes its own company
// because the fixture's has the program's usual rules.
TEST(DocumentPostingFailures, AnyBillThatFailsFailsTheWholeDocument) {
    TestCompany company{books(), failing_may_bills()};
    keep_books_here(company);
    DocumentPostingFailure failure;
    // The bill that fails is the last one: the first was written, and goes with the rest.
    EXPECT_EQ(post(make_document(march_invoice()), failure), ER_STORAGE_FAILED);
    EXPECT_EQ(failure.bill, ER_STORAGE_FAILED);
    expect_nothing_written();
}

/// A seeded run of invoices, credit notes against them, gifts, invoices that deduct advances and invoices in a foreign
/// currency, each posted with its bills as the definitive print does.
class RandomDocuments {
public:
    // The generator starts from the seed, so a run can be repeated. Each draw moves it on: adding,
    // removing or reordering one changes the documents that follow. How the draws are spread over
    // a range is left to the standard library, so another library may give other documents from
    // the same seed.
    explicit RandomDocuments(unsigned seed) : random_(seed) {}

    // Draws a kind from 0 to 9: 0 is a credit note, 1 a gift, 2 a foreign currency, 3 an advance
    // deducted, 4 an EU sale and the rest plain invoices. Kinds 0 and 3 need an earlier invoice
    // and become plain invoices while there is none. The caller posts the document and then hands
    // it to posted(), which supplies the invoices for later draws.
    TypedDocument next() {
        TypedDocument typed;
        // Days stop at 28, which exists in whichever month is drawn.
        typed.date = day(pick(3, 6), pick(1, 28));
        typed.customer = pick(0, 1) ? "C00001" : "C00002";
        typed.term = pick_of({"RB3060", "RB30", "RB306090", "BB30", "RD", "RID30"});
        const int kind = pick(0, 9);
        if (kind == 0 && !invoices_.empty()) {
            // A credit note of one row against an earlier invoice's item.
            const DBDFRecord& invoice = invoices_[pick(0, static_cast<int>(invoices_.size()) - 1)];
            typed.kind = DocumentKind::CreditNote;
            typed.number = ++credit_notes_;
            // The note replaces the customer drawn above with the invoice's, since the item it
            // names belongs to that customer.
            typed.customer = std::string(invoice.customer.view());
            typed.rows = {{.quantity = 1, .price = "10", .vat_code = "22"}};
            typed.date = invoice.date;
            // For invoice 7 this is "267". The year is fixed at 26, in step with day().
            credited_ = std::string("26") + std::string(entry_document_number(invoice).trimmed());
            return typed;
        }
        // Emptied for the other kinds, or the next invoice would name the item of the last credit
        // note.
        credited_.clear();
        typed.number = ++invoice_numbers_;
        typed.global_discount = pick_of({"", "", "2", "5+3"});
        if (pick(0, 2) == 0)
            typed.transport = money_text(pick(100, 3000));
        typed.charges_expenses = pick(0, 1) == 1;
        for (int n = pick(1, 6); n > 0; --n)
            typed.rows.push_back({.quantity = pick(1, 12),
                                  .price = money_text(pick(1, 60000)),
                                  .discount = pick_of({"", "", "10", "10+5", "3"}),
                                  .vat_code = pick_of({"22", "22", "10", "4"}),
                                  .account = pick_of({"30.01.001", "30.01.002"})});
        if (kind == 1)
            typed.stock_causal = "OM"; // a gift: the customer pays the VAT alone
        if (kind == 2) {
            typed.currency = "US";
            typed.exchange_value = "1.0850";
        }
        if (kind == 4) {
            // A sale to a business of another member state: its own kind of entry.
            typed.intra_eu = true;
            for (TypedRow& row : typed.rows)
                row.vat_code = "N41";
        }
        if (kind == 3 && !invoices_.empty()) {
            // Points into the list that posted() adds to, and an addition may move its elements.
            // The document therefore has to be made before posted() is called.
            typed.deducts = &invoices_[pick(0, static_cast<int>(invoices_.size()) - 1)];
            // The advance's code has a row that it can come off.
            typed.rows.push_back({.quantity = 1,
                                  .price = money_text(100000),
                                  .vat_code = std::string(typed.deducts->first_vat_code.trimmed())});
        }
        return typed;
    }

    // Keeps the invoices that a later document can credit or deduct: those in euro, with no
    // deduction of their own and with a first VAT code to take the advance from.
    void posted(const MadeDocument& made) {
        if (made.head.kind.get() == DocumentKind::Invoice && made.head.currency.is_blank() &&
            made.head.first_deduction.vat_code.is_blank() && !made.head.first_vat_code.is_blank())
            invoices_.push_back(made.head);
    }

    /// The item that the last credit note goes against.
    const std::string& credited() const { return credited_; }

private:
    // Both ends can be drawn, so an index into a list stops at its size less one.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string pick_of(std::initializer_list<const char*> choices) {
        return *(choices.begin() + pick(0, static_cast<int>(choices.size()) - 1));
    }
    // Pads the cents to two digits, so that 5 gives "0.05" and not "0.5".
    static std::string money_text(int cents) {
        return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    }

    std::mt19937 random_;
    std::vector<DBDFRecord> invoices_;
    std::int32_t invoice_numbers_ = 0;
    std::int32_t credit_notes_ = 0;
    std::string credited_;
};

/// A foreign amount in euro, as the document's exchange value turns it.
Amount in_euro(const DBDFRecord& head, const Amount& amount) {
    // Divides by the exchange value and rounds to cents; an amount already in euro is returned as
    // it is.
    return head.currency.is_blank() ? amount : rounded_quotient(2, amount, head.exchange_value.second);
}

// With 0 cents the two amounts must be equal.
bool near(const Amount& a, const Amount& b, int cents) {
    return rounded_difference(2, a, b).abs() <= Amount::from_units(cents, 2);
}

// Posts sixty documents in one company and checks each against the figures it was made from,
// looking just at the entries and bills added since the one before. The checks of the books at the
// end then cover the whole run.
TEST_F(DocumentPosting, SeededDocumentsPostTheirSummariesAndBillWhatIsDue) {
    company.change([](SystemStatus& status) { status.closes_cash_invoices = 1; });
    RandomDocuments documents(41);
    std::size_t entries_before = 0;
    std::size_t bills_before = 0;
    std::map<std::string, int> kinds;
    for (int n = 0; n < 60; ++n) {
        const TypedDocument typed = documents.next();
        MadeDocument made = make_document(typed);
        // Blank for all but credit notes. It must be set before the posting, which reads it from
        // the head.
        made.head.open_item_reference = Text<12>(documents.credited());
        SCOPED_TRACE(document_name_for_test(made.head));
        post(made);
        // Called once the document is posted, so that later credit notes name items that exist.
        documents.posted(made);
        ++kinds[made.head.kind.get() == DocumentKind::CreditNote ? "credit notes"
                : typed.intra_eu                                 ? "EU sales"
                : typed.stock_causal == "OM"                     ? "gifts"
                : !typed.currency.empty()                        ? "foreign currency"
                : typed.deducts                                  ? "advances"
                                                                 : "invoices"];

        // Each code's rows give the summary's line less the advances of the code; the stamp duty has its own row.
        const std::vector<PostedEntry> entries = journal();
        ASSERT_GT(entries.size(), entries_before);
        // The first entry added since the last document is the VAT or EU entry; a transfer, where
        // there is one, comes after it.
        const PostedEntry& entry = entries[entries_before];
        EXPECT_EQ(entry.head.type.get(), typed.intra_eu ? EntryType::EuDocument : EntryType::VatDocument);
        entries_before = entries.size();
        TBCMRecord causal{};
        const bool only_vat =
            must(db::find(causal, StockCausalKey::by_code, made.head.causal)) != 0 && charges_vat_alone(causal);
        for (const VatSummaryLine& line : made.figures.summary.lines) {
            if (line.code.is_blank())
                continue;
            Amount taxable = line.taxable.second;
            Amount vat = line.vat.second;
            const Deduction& deduction = made.head.first_deduction;
            // The line's code is not blank here, so a document without a deduction, whose code is
            // blank, cannot match by chance.
            if (deduction.vat_code == line.code) {
                taxable = rounded_difference(2, taxable, deduction.taxable.second);
                vat = rounded_difference(2, vat, deduction.vat.second);
            }
            Amount posted_taxable, posted_vat;
            int rows = 0;
            // A code may be spread over several revenue accounts, so its rows are added up before
            // the comparison. The row on 30.02.003 stays out of the sum.
            for (const VatEntryRow& row : entry.vat_rows())
                if (row.vat_code == line.code && row.counter_account != Text<10>("30.02.003")) {
                    add_amount_2dec(row.taxable, posted_taxable);
                    add_amount_2dec(row.vat, posted_vat);
                    ++rows;
                }
            // In a foreign currency each row is turned into euro and rounded by itself, so the sum
            // may be off by up to a cent a row: 3 cents for three rows. In euro it must be exact.
            const int slack = made.head.currency.is_blank() ? 0 : rows;
            // A gift posts no taxable amount, though its summary line has one.
            EXPECT_TRUE(near(posted_taxable, only_vat ? Amount() : in_euro(made.head, taxable), slack))
                << line.code.trimmed() << ": " << posted_taxable << " of " << taxable;
            EXPECT_TRUE(near(posted_vat, in_euro(made.head, vat), slack))
                << line.code.trimmed() << ": " << posted_vat << " of " << vat;
        }

        // The bills of a term collected by bank add up to what falls due.
        const std::vector<DBEFRecord> written = bills(true);
        Amount billed;
        for (std::size_t b = bills_before; b < written.size(); ++b)
            add_amount_2dec(written[b].amount.second, billed);
        const int instalments = static_cast<int>(written.size() - bills_before);
        bills_before = written.size();
        // Of the terms drawn, BB30 and RD are the two that make no bills; RD does not begin with
        // RID.
        const bool by_bank = typed.term.starts_with("RB") || typed.term.starts_with("RID");
        if (made.head.kind.get() == DocumentKind::CreditNote || !by_bank) {
            EXPECT_EQ(instalments, 0);
        } else {
            // The same allowance as for the rows: a cent for each instalment converted by itself.
            EXPECT_TRUE(near(billed, in_euro(made.head, made.figures.totals.due.second),
                             made.head.currency.is_blank() ? 0 : instalments))
                << billed << " of " << made.figures.totals.due.second;
        }
    }
    // Shows that the seed really gave each kind at least once; without this a kind that was not
    // drawn would pass unchecked.
    for (const char* kind : {"credit notes", "EU sales", "gifts", "foreign currency", "advances", "invoices"})
        EXPECT_GT(kinds[kind], 0) << kind;
    expect_books_agree();
}

} // namespace
