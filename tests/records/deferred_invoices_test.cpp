/*
 * Follows delivery notes on their way to a deferred invoice. Notes are first grouped by what must
 * agree on one invoice; the head is then started from the first note, the other notes add their
 * charges to it, and reference rows and article rows are appended in note order. Completing the
 * invoice fills in collection charges, VAT, stamp duty, totals and instalments. The helpers build
 * entries and notes that agree with one another, so that a test has to change just the field it is
 * about.
 */
#include "records/rules/amounts.h"
#include "records/rules/deferred_invoices.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// Takes day, month, year as dates are written in the tests, and turns them round for DTDayFromYMD,
// which wants the year first.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// Two entries made for the same customer agree in every field and may be grouped, so a case that
// changes one field of one of them shows the effect of that field.
DeferredInvoiceEntry entry(std::string_view customer, YesNo groups = YesNo::Yes) {
    DeferredInvoiceEntry note;
    note.customer = Text<6>(customer);
    note.groups = groups;
    note.payment_term = Text<8>("RB");
    note.payment_kind = PaymentKind::BankReceipt;
    note.customer_bank = Text<6>("B1");
    note.charges_expenses = YesNo::No;
    return note;
}

// The internal number goes in the head of the record and the other in the document itself.
// HasNotes and the internal number are set here because an invoice started from this note must not
// inherit them.
DBDFRecord note(std::int32_t internal, std::int32_t number, DayNumber date) {
    DBDFRecord head{};
    head.head.number = internal;
    head.head.flags = HeadFlags::HasNotes;
    head.type = Text<2>("01");
    head.kind = DocumentKind::DeliveryNote;
    head.number = number;
    head.date = date;
    head.customer = Text<6>("C1");
    head.payment_term = Text<8>("RB");
    head.groups_delivery_notes = YesNo::Yes;
    head.to_invoice = YesNo::Yes;
    head.charges_expenses = YesNo::Yes;
    head.flags = DocumentFlags::Definitive;
    return head;
}

DBRIRow article_row(std::string_view article, const Amount& price, const Quantity& quantity) {
    DBRIRow row{};
    row.article = Text<16>(article);
    row.description = Text<40>("Articolo");
    row.unit_price = euro(price);
    row.quantity = quantity;
    row.vat_code = Text<4>("22");
    row.vat_rate = 22_dec;
    row.print_mask = 15;
    return row;
}

// Two equal instalments. The interval of 30 works out as a calendar month: an invoice of 15 March
// has its first instalment on 15 April, where thirty counted days would give 14 April.
TBPGRecord receipts_at_30_60() {
    TBPGRecord term{};
    term.code = Text<8>("RB");
    term.kind = PaymentKind::BankReceipt;
    term.instalment_count = 2;
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    return term;
}

TEST(DeferredInvoices, NotesShareAnInvoiceOnlyWhenEverythingThatIsBilledAgrees) {
    // The change is applied to the second entry after both have been made alike. Bank and
    // collection charges separate two notes paid by bank receipt, while the last case shows that a
    // bank transfer ignores the bank.
    const struct Case {
        const char* what;
        void (*change)(DeferredInvoiceEntry&);
        bool shares;
    } cases[] = {
        {"the same customer and terms", [](DeferredInvoiceEntry&) {}, true},
        {"another customer", [](DeferredInvoiceEntry& e) { e.customer = Text<6>("C2"); }, false},
        {"not to be grouped", [](DeferredInvoiceEntry& e) { e.groups = YesNo::No; }, false},
        {"a gift", [](DeferredInvoiceEntry& e) { e.gift = true; }, false},
        {"deducting advances", [](DeferredInvoiceEntry& e) { e.deducts = true; }, false},
        {"another currency", [](DeferredInvoiceEntry& e) { e.currency = Text<2>("US"); }, false},
        {"intra-EU", [](DeferredInvoiceEntry& e) { e.intra_eu = YesNo::Yes; }, false},
        {"another global discount", [](DeferredInvoiceEntry& e) { e.global_discount = Text<12>("5"); }, false},
        {"another agent", [](DeferredInvoiceEntry& e) { e.agent = Text<4>("A1"); }, false},
        {"another term", [](DeferredInvoiceEntry& e) { e.payment_term = Text<8>("RB2"); }, false},
        {"another bank, by bank receipt", [](DeferredInvoiceEntry& e) { e.customer_bank = Text<6>("B2"); }, false},
        {"other charges, by bank receipt", [](DeferredInvoiceEntry& e) { e.charges_expenses = YesNo::Yes; }, false},
        {"another bank, by direct debit",
         [](DeferredInvoiceEntry& e) {
             e.payment_kind = PaymentKind::DirectDebit;
             e.customer_bank = Text<6>("B2");
         },
         false},
        {"another bank, by transfer",
         [](DeferredInvoiceEntry& e) {
             e.payment_kind = PaymentKind::BankTransfer;
             e.customer_bank = Text<6>("B2");
         },
         true},
    };
    for (const Case& each : cases) {
        DeferredInvoiceEntry first = entry("C1"), second = entry("C1");
        // The case is recognised by the end of its text, so rewording it would change the test.
        // The first entry has to be a transfer as well, or the two would differ in payment kind
        // and not just in bank.
        if (std::string_view(each.what).ends_with("transfer"))
            first.payment_kind = PaymentKind::BankTransfer;
        each.change(second);
        const std::vector<DeferredInvoiceEntry> entries{first, second};
        const auto invoices = group_delivery_notes(entries);
        EXPECT_EQ(invoices.size(), each.shares ? 1u : 2u) << each.what;
    }
}

TEST(DeferredInvoices, InvoicesFollowTheirFirstNoteAndSkipTheNotesTaken) {
    std::vector<DeferredInvoiceEntry> entries{entry("C1"), entry("C2"), entry("C1", YesNo::No),
                                              entry("C1"), entry("C2"), entry("C3")};
    entries[5].invoice_number = 7; // taken by an invoice of an earlier run
    const auto invoices = group_delivery_notes(entries);
    // Each inner list holds positions in entries, and the lists are ordered by their first
    // position. Note 2 is of C1 like 0 and 3 but is not to be grouped, so it stands alone and does
    // not stop 3 from joining 0. Note 5 already has an invoice number and appears nowhere.
    const std::vector<std::vector<std::size_t>> expected{{0, 3}, {1, 4}, {2}};
    EXPECT_EQ(invoices, expected);
}

TEST(DeferredInvoices, AnInvoiceTakesItsNotesRowsChargesAndWhatWasPaid) {
    const CompanyRules rules = euro_rules();
    TBTDRecord type{};
    type.code = Text<2>("02");
    type.kind = DocumentKind::Invoice;
    type.suffix = Text<2>("A");
    type.accounting_causal = Text<4>("FV");

    DBDFRecord first = note(11, 5, day(3, 3, 2026)), second = note(12, 6, day(10, 3, 2026));
    // An invoice number left on the note would make the new invoice look as if it had itself been
    // invoiced; the head is expected to go back to 0.
    first.invoice_number = 99;
    first.total = euro(1_dec);
    for (DBDFRecord* each : {&first, &second}) {
        each->transport_charges = euro(10_dec);
        each->deposit = euro(20_dec);
        each->cash_on_delivery = euro(5_dec);
    }

    DeferredInvoice invoice;
    // The head starts as the first note's, with its charges already in it. That is why
    // add_note_charges is called below for the second note alone: calling it for the first too
    // would bring the transport charges to 30 instead of 20.
    invoice.head =
        start_deferred_invoice(first, {.type = &type, .number = 42, .date = day(31, 3, 2026), .previous_year = false});
    const NoteReferenceTexts texts{"DdT nr. ", " del "};
    // The reference row goes in before the articles of its note, so rows 0 and 2 are references
    // and rows 1 and 3 articles.
    invoice.rows.push_back(note_reference_row(texts, first));
    invoice.rows.push_back(article_row("ART1", 100_dec, 2_dec));
    add_note_charges(rules, second, invoice.head);
    invoice.rows.push_back(note_reference_row(texts, second));
    invoice.rows.push_back(article_row("ART2", 50_dec, 1_dec));

    const DBDFRecord& head = invoice.head;
    EXPECT_EQ(head.head.number.get(), 0);
    EXPECT_FALSE(has(head.head.flags.get(), HeadFlags::HasNotes));
    EXPECT_EQ(head.type, Text<2>("02"));
    EXPECT_EQ(head.kind.get(), DocumentKind::Invoice);
    EXPECT_EQ(head.number.get(), 42);
    EXPECT_EQ(head.suffix, Text<2>("A"));
    EXPECT_EQ(head.accounting_causal, Text<4>("FV"));
    EXPECT_EQ(head.flags.get(), DocumentFlags::Definitive | DocumentFlags::Deferred);
    EXPECT_EQ(head.invoice_number.get(), 0);
    EXPECT_EQ(head.transport_charges, euro(20_dec));
    EXPECT_EQ(head.deposit, euro(40_dec));
    EXPECT_EQ(head.cash_on_delivery, euro(10_dec));
    EXPECT_EQ(invoice.rows[0].description, Text<40>("DdT nr. 5 del 03/03/26"));
    EXPECT_EQ(invoice.rows[2].description, Text<40>("DdT nr. 6 del 10/03/26"));
    // Sixteen # characters fill the whole article field and mark a row that holds a description
    // and no article.
    EXPECT_EQ(invoice.rows[0].article, Text<16>("################"));

    DBDFRecord suffixed = second;
    suffixed.suffix = Text<2>("B");
    EXPECT_EQ(note_reference_row(texts, suffixed).description, Text<40>("DdT nr. 6/B del 10/03/26"));
}

TEST(DeferredInvoices, TotalsAndInstalmentsHoldTheStampDutyAsTheDocumentWindowStoresThem) {
    CompanyRules rules = euro_rules();
    // A bracket pairs an amount with the duty of a bill. Half of a taxable of 406 is already 203,
    // and VAT adds less than what would reach 1000, so both bills pay 2 and the invoice 4.
    rules.stamp_brackets[0] = {euro(100_dec), euro(1_dec)};
    rules.stamp_brackets[1] = {euro(1000_dec), euro(2_dec)};
    rules.bank_receipt_charge = euro(3_dec);
    rules.direct_debit_charge = euro(1_dec);
    rules.stamp_per_thousand = 10_dec;

    for (const PaymentKind kind : {PaymentKind::BankReceipt, PaymentKind::DirectDebit}) {
        TBPGRecord term = receipts_at_30_60();
        term.kind = kind;
        DeferredInvoice invoice;
        // No document type is given: the figures need just the number, the date and the note's own
        // terms.
        invoice.head = start_deferred_invoice(note(11, 5, day(3, 3, 2026)), {.number = 42, .date = day(15, 3, 2026)});
        invoice.rows.push_back(article_row("ART1", 200_dec, 2_dec));
        ASSERT_EQ(complete_deferred_invoice(rules, {.term = &term}, invoice), ok);

        const DBDFRecord& head = invoice.head;
        // The charge is per instalment: 3 twice for bank receipts, 1 twice for direct debits.
        const Amount charge = kind == PaymentKind::BankReceipt ? Amount(6_dec) : Amount(2_dec);
        EXPECT_EQ(head.collection_charges, euro(charge));
        if (kind == PaymentKind::BankReceipt)
            EXPECT_EQ(head.stamp_duty, euro(4_dec)) << "two bills over 100 and under 1000";
        else
            EXPECT_TRUE(is_amount_pair_nonzero(head.stamp_duty)) << "a direct debit pays its stamp too";
        // Collection charges are part of the taxable: 2 x 200 = 400 becomes 406 by bank receipt
        // and 402 by direct debit.
        AmountPair taxable = euro(400_dec);
        add_amount_pair(rules, euro(charge), taxable);
        EXPECT_EQ(head.taxable, taxable);
        // The stamp duty is added after VAT and is not in the taxable, so the total has to be
        // built in these three parts.
        AmountPair total = head.taxable;
        add_amount_pair(rules, head.vat, total);
        add_amount_pair(rules, head.stamp_duty, total);
        EXPECT_EQ(head.total, total);
        AmountPair instalments;
        // Runs over the whole array of the head; slots beyond the second instalment hold zero and
        // do not disturb the sum.
        for (const DocumentInstalment& each : head.instalments)
            add_amount_pair(rules, each.amount, instalments);
        EXPECT_EQ(instalments, head.total) << "the bills add up to the invoice";
        EXPECT_EQ(head.instalments[0].due, day(15, 4, 2026));
        EXPECT_EQ(head.first_vat_code, Text<4>("22"));
    }

    // Without a term the whole total falls due on the invoice's day.
    DeferredInvoice cash;
    cash.head = start_deferred_invoice(note(11, 5, day(3, 3, 2026)), {.number = 1, .date = day(15, 3, 2026)});
    cash.rows.push_back(article_row("ART1", 10_dec, 1_dec));
    ASSERT_EQ(complete_deferred_invoice(rules, {}, cash), ok);
    // 10 plus 22% is 12.20: with no term there is neither a collection charge nor stamp duty to
    // add.
    EXPECT_EQ(cash.head.total, euro(12.20_dec));
    EXPECT_EQ(cash.head.instalments[0].due, day(15, 3, 2026));
    EXPECT_EQ(cash.head.instalments[0].amount, euro(12.20_dec));
    // An unset date marks the end of the instalments in use.
    EXPECT_FALSE(cash.head.instalments[1].due.is_set());
}

TEST(DeferredInvoices, ASerialRowNamesTheLotUnderItsArticle) {
    const DBRIRow lot = lot_number_row(article_row("ART1", 1_dec, 1_dec), Text<30>("L2026-01"));
    EXPECT_EQ(lot.description, Text<40>("S/N L2026-01"));
    EXPECT_EQ(lot.article[0], '#');
    // With no quantity the row can name the lot without adding to the amounts of the invoice.
    EXPECT_TRUE(lot.quantity.is_zero());
}

} // namespace
