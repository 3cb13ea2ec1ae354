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
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "records/rules/document_records.h"
#include "records/rules/journal_rows.h"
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
TBAI code=X15 description="Escluso art. 15" rate=0 list_kind=1
)";

std::string books() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(additions);
}

DayNumber day(int month, int day_of_month) { return DTDayFromYMD(2026, month, day_of_month); }

Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

AmountPair euros(std::string_view text) { return {{}, money(text)}; }

std::string shown(const Amount& amount) {
    std::ostringstream out;
    out << amount;
    return out.str();
}

struct TypedRow {
    int quantity = 1;
    std::string price;
    std::string discount;
    std::string vat_code = "22";
    std::string account = "30.01.001";
};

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
    const DBDFRecord* deducts = nullptr; ///< an invoice of advances
};

Percent rate_of(const std::string& code) {
    return Percent::from_units(code == "22" ? 22 : code == "10" ? 10 : code == "4" ? 4 : 0, 0);
}

/// The document as its window stores it: the rows' figures, the totals, the stamp duty and the instalments.
struct MadeDocument {
    DBDFRecord head{};
    std::vector<DBRIRow> rows;
    DocumentFigures figures;
};

MadeDocument make_document(const TypedDocument& typed) {
    MadeDocument made;
    DBDFRecord& head = made.head;
    const bool is_credit_note = typed.kind == DocumentKind::CreditNote;
    head.type = is_credit_note ? "NC" : "FT";
    head.kind = typed.kind;
    head.number = typed.number;
    head.date = typed.date;
    head.customer = Text<6>(typed.customer);
    head.payment_term = Text<8>(typed.term);
    head.global_discount = DiscountText(typed.global_discount);
    head.charges_expenses = typed.charges_expenses ? YesNo::Yes : YesNo::No;
    head.accounting_causal = is_credit_note ? "NV" : "FV";
    head.causal = Text<4>(typed.stock_causal);
    head.is_intra_eu = YesNo::No;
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
    const bool has_term = must(db::find(term, PaymentTermKey::by_code, head.payment_term)) != 0;
    TBCMRecord causal{};
    const bool only_vat =
        must(db::find(causal, StockCausalKey::by_code, head.causal)) != 0 && charges_vat_alone(causal);
    made.figures = must(compute_stored_document_figures(rules, document_summary_settings(), head, made.rows,
                                                        has_term ? &term : nullptr, only_vat, AccountCurrency::Euro));
    for (std::size_t n = 0; n < made.rows.size(); ++n)
        store_row_figures(made.figures.rows[n], made.rows[n]);
    DueDateCache due_dates;
    (void)refresh_due_dates(rules, due_dates, head.date, has_term ? &term : nullptr,
                            made.figures.totals.instalment_taxable(rules), made.figures.totals.vat);
    store_document_figures(made.figures, due_dates, head);
    return made;
}

/// Posts the document and writes its bills in one transaction, as the definitive print does.
ErrorCode post(const MadeDocument& made, DocumentPostingFailure& failure) {
    db::Transaction transaction;
    if (const ErrorCode posted = post_fiscal_document(made.head, made.rows, failure); posted.failed())
        return posted;
    if (const ErrorCode billed = create_bills_from_document(made.head, failure); billed.failed())
        return billed;
    return transaction.commit();
}

void post(const MadeDocument& made) {
    DocumentPostingFailure failure;
    ASSERT_OK(post(made, failure));
    EXPECT_FALSE(failure.failed());
}

struct PostedEntry {
    DBPNRecord head;
    TypedVat vat;
    TypedGeneral general;
};

std::vector<PostedEntry> journal() {
    std::vector<PostedEntry> entries;
    db::Scan<DBPNRecord> all(JournalEntryKey::by_number);
    for (const DBPNRecord& head : all) {
        PostedEntry& entry = entries.emplace_back();
        entry.head = head;
        if (head.type.get() == EntryType::VatDocument) {
            EXPECT_OK(read_typed_entry(all.id(), entry.vat));
        } else if (head.type.get() == EntryType::General) {
            EXPECT_OK(read_typed_entry(all.id(), entry.general));
        }
    }
    EXPECT_OK(all.status());
    return entries;
}

std::vector<DBEFRecord> bills() {
    std::vector<DBEFRecord> found;
    db::Scan<DBEFRecord> all(BillKey::by_due_date);
    for (const DBEFRecord& bill : all)
        found.push_back(bill);
    EXPECT_OK(all.status());
    return found;
}

class DocumentPosting : public testing::Test {
protected:
    DocumentPosting() {
        company.change([](SystemStatus& status) {
            status.flags = status.flags.get() | StatusFlags::IntegratedAccounting;
            status.transfers_to_bill_portfolio = 1;
        });
    }

    /// What the ledger's own checks find amiss: cards whose totals differ from the journal, entries without the open
    /// item that their causal makes.
    void expect_books_agree() {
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
    return {.number = 42,
            .global_discount = "2",
            .transport = "15",
            .rows = {{.quantity = 3, .price = "100", .discount = "10+5"},
                     {.quantity = 2, .price = "50", .vat_code = "10"}}};
}

TEST_F(DocumentPosting, TheMarchInvoiceGivesItsEntryItsOpenItemAndTwoBills) {
    const MadeDocument made = make_document(march_invoice());
    post(made);

    const std::vector<PostedEntry> entries = journal();
    ASSERT_EQ(entries.size(), 2U);
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
    for (const VatEntryRow& row : entries[0].vat.rows)
        rows.emplace_back(std::string(row.counter_account.trimmed()), std::string(row.vat_code.trimmed()),
                          shown(row.taxable), shown(row.vat));
    EXPECT_THAT(rows, testing::ElementsAre(std::tuple("30.01.001", "22", "251,37", "55,30"),
                                           std::tuple("30.01.001", "10", "98,00", "9,80"),
                                           std::tuple("30.02.002", "22", "15,00", "3,30")));
    EXPECT_EQ(entries[0].head.document_number.trimmed(), "42");

    // The customer owes the whole invoice on its open item; the transfer to the portfolio leaves it open.
    DBPARecord item;
    ASSERT_NE(must(db::find(item, OpenItemKey::by_document, Text<6>("C00001"), Text<2>("26"), Text<10>("42"))), 0);
    EXPECT_EQ(shown(item.total.second), "432,77");
    const TypedGeneral& transfer = entries[1].general;
    ASSERT_EQ(transfer.rows.size(), 1U);
    EXPECT_EQ(transfer.rows[0].debit.trimmed(), "05.03.001");
    EXPECT_EQ(transfer.rows[0].credit.trimmed(), "C00001");
    EXPECT_EQ(shown(transfer.rows[0].debit_amount), "432,77");

    const std::vector<DBEFRecord> written = bills();
    ASSERT_EQ(written.size(), 2U);
    EXPECT_EQ(written[0].due_date, day(4, 15));
    EXPECT_EQ(shown(written[0].amount.second), "216,39");
    EXPECT_EQ(written[1].due_date, day(5, 15));
    EXPECT_EQ(shown(written[1].amount.second), "216,38");
    EXPECT_EQ(written[0].invoices[0].number.trimmed(), "42");
    EXPECT_EQ(shown(written[0].invoices[0].total.second), "432,77");
    expect_books_agree();
}

} // namespace
