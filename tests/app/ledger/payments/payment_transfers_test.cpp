// What a run of payment orders pays: the transfers made of consecutive lines of a supplier, their descriptions, the
// suppliers left out when their lines add up to nothing to pay, and the rows of the payment entry.
#include "app/ledger/payments/payment_orders.h"
#include "framework/runtime/dates.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds payment lines in memory and checks what the payment orders make of them. The helpers
// below turn short literals into day numbers, amounts and lines; most tests hand such lines to the
// grouping of transfers or to the building of entries and compare the result field by field.
// Amounts are written in cents throughout, so that 15000 reads as 150.00. The last test works on
// no lines: it covers the choice of items by state and type and the number of proposal pages.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

Amount euro(std::int64_t cents) { return Amount::from_units(cents, 2); }

// The first half of the amount is the cents divided by 100 and cut to a whole number, not a
// conversion: 123456 gives 1234 beside 1234.56, and -2000 gives -20. The halves differ in figures,
// so a test can tell which of them was posted.
PaymentLine line(std::string_view supplier, std::int64_t cents, std::string_view document = "1",
                 std::string_view reference = "") {
    PaymentLine made;
    made.amount = {Amount::from_units(cents / 100, 0), euro(cents)};
    made.supplier = Text<6>(supplier);
    made.year = "26";
    made.document = Text<10>(document);
    made.kind = PaymentKind::BankTransfer;
    made.document_date = day(2026, 3, 1);
    made.traceability = Text<40>(reference);
    return made;
}

// Codes are compared trimmed, because a Text<6> may carry padding that the plain strings of the
// cases lack.
std::vector<std::string> suppliers_of(const std::vector<CbiTransferEntry>& entries) {
    std::vector<std::string> suppliers;
    for (const CbiTransferEntry& entry : entries)
        suppliers.emplace_back(entry.supplier.trimmed());
    return suppliers;
}

TEST(PaymentTransfers, ConsecutiveLinesOfASupplierMakeOneTransferAndOnlyPositiveOnesAreStored) {
    struct Case {
        const char* what;
        std::vector<PaymentLine> lines;
        // When true, lines whose transfer is not made are left unpaid and their supplier is
        // reported; when false, they still count as paid and nobody is reported.
        bool pays_only_transfers;
        std::vector<std::string> transfers;
        std::vector<std::int64_t> amounts;
        std::vector<std::string> left_out;
        // Counts lines, not transfers: the first case pays four lines with three transfers.
        std::size_t paid;
    };
    // A transfer ends where the supplier changes. In the first case F1 gives 100.00 + 50.00 =
    // 150.00, F2 interrupts it with 30.00, and the later 20.00 of F1 starts a third transfer
    // instead of joining the first. In the second case F1 adds up to 100.00 - 150.00 = -50.00, so
    // only F2 is stored. A sum of exactly zero is left out as well.
    const std::vector<Case> cases = {
        {"interleaved by due date",
         {line("F1", 10000), line("F1", 5000), line("F2", 3000), line("F1", 2000)},
         true,
         {"F1", "F2", "F1"},
         {15000, 3000, 2000},
         {},
         4},
        {"a credit note above its invoice",
         {line("F1", 10000), line("F1", -15000), line("F2", 3000)},
         true,
         {"F2"},
         {3000},
         {"F1"},
         1},
        {"the same in a list without the file",
         {line("F1", 10000), line("F1", -15000), line("F2", 3000)},
         false,
         {"F2"},
         {3000},
         {},
         3},
        {"a credit note that settles its invoice", {line("F1", 10000), line("F1", -10000)}, true, {}, {}, {"F1"}, 0},
        {"a supplier left out twice is named once",
         {line("F1", -100), line("F2", 500), line("F1", -200)},
         true,
         {"F2"},
         {500},
         {"F1"},
         1},
        {"nothing to pay", {}, true, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        const PaymentTransfers transfers = group_payment_transfers(c.lines, c.pays_only_transfers);
        EXPECT_EQ(suppliers_of(transfers.entries), c.transfers) << c.what;
        std::vector<Amount> amounts, expected;
        for (const CbiTransferEntry& entry : transfers.entries)
            amounts.push_back(entry.amount);
        for (const std::int64_t cents : c.amounts)
            expected.push_back(euro(cents));
        EXPECT_EQ(amounts, expected) << c.what;
        std::vector<std::string> left_out;
        for (const Text<6>& code : transfers.left_out)
            left_out.emplace_back(code.trimmed());
        EXPECT_EQ(left_out, c.left_out) << c.what;
        EXPECT_EQ(transfers.paid.size(), c.paid) << c.what;
    }
}

// A line's piece is its document padded to ten characters, its date as eight digits, a dash and
// then the reference, with nothing between one line and the next. The dash stays when there is no
// reference.
TEST(PaymentTransfers, TheDescriptionNamesEachDocumentAndStopsAtTheLastWholePieceThatFits) {
    const PaymentTransfers two =
        group_payment_transfers(std::vector{line("F1", 100, "12", "RIF-A"), line("F1", 200, "13/B")}, true);
    ASSERT_EQ(two.entries.size(), 1u);
    EXPECT_EQ(two.entries[0].description, "12        01032026-RIF-A13/B      01032026-");

    // Each line gives 19 characters without a reference: 23 of them fill 437, and the 24th has room only for its
    // document number (447); its date would pass 450.
    std::vector<PaymentLine> many(30, line("F1", 100, "1234567890"));
    const PaymentTransfers cut = group_payment_transfers(many, true);
    ASSERT_EQ(cut.entries.size(), 1u);
    EXPECT_EQ(cut.entries[0].description.size(), 23u * 19u + 10u);
    EXPECT_TRUE(cut.entries[0].description.ends_with("-1234567890"));
    // Only the text is cut: the amount still takes all 30 lines, 30 x 1.00 = 30.00, though the
    // description stops at the 24th.
    EXPECT_EQ(cut.entries[0].amount, euro(3000));
}

// The causal is cut to five characters. A space parts it from a short document but not from one
// that fills its ten characters, which gives 5 + 10 + 1 + 8 = 24 characters in the longest case.
// Without a causal the text starts at the document.
TEST(PaymentEntries, ARowIsDescribedByItsCausalDocumentAndDate) {
    struct Case {
        std::string_view causal;
        std::string_view document;
        std::string_view description;
    };
    const Case cases[] = {
        {"Pag.", "12", "Pag. 12 01032026"},
        {"Pagamento a fornitore", "12", "Pagam 12 01032026"},
        {"Pagamento a fornitore", "1234567890", "Pagam1234567890 01032026"},
        {"", "FT/77", "FT/77 01032026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(payment_row_description(c.causal, Text<10>(c.document), day(2026, 3, 1)).trimmed(), c.description)
            << c.causal << " " << c.document;
}

// Two lines make three rows: one debit for each supplier, then one credit of the bank for the sum,
// 1234.56 - 20.00 = 1214.56. A side without an account holds "#".
TEST(PaymentEntries, EachLineDebitsItsSupplierInTheYearsCurrencyAndTheBankTakesTheSum) {
    PaymentPostingGround ground{
        .date = day(2026, 4, 30),
        .causal = "PAG",
        .causal_description = Text<30>("Pagamento a fornitore"),
        .bank_account = "05.02.001",
        .currency = AccountCurrency::Euro,
    };
    const std::vector lines = {line("F00001", 123456, "7"), line("F00002", -2000, "8")};
    const PaymentEntry payment = build_payment_entry(ground, lines);
    EXPECT_EQ(payment.head.causal.trimmed(), "PAG");
    EXPECT_EQ(payment.head.document_number.trimmed(), "AUTO");
    EXPECT_EQ(payment.head.flags.get(), EntryFlags::General | EntryFlags::ByProcedure);
    ASSERT_EQ(payment.rows.size(), 3u);
    EXPECT_EQ(payment.rows[0].debit.trimmed(), "F00001");
    EXPECT_EQ(payment.rows[0].credit.trimmed(), "#");
    EXPECT_EQ(payment.rows[0].debit_amount, euro(123456));
    // The open item's key is the two digits of the year followed by the document padded to ten
    // characters, twelve in all; the trailing spaces belong to it.
    EXPECT_EQ(payment.rows[0].open_item.view(), "267         ");
    // A credit note stays on the debit side with its minus sign; it is not turned into a credit.
    EXPECT_EQ(payment.rows[1].debit_amount, euro(-2000));
    EXPECT_EQ(payment.rows[2].debit.trimmed(), "#");
    EXPECT_EQ(payment.rows[2].credit.trimmed(), "05.02.001");
    EXPECT_EQ(payment.rows[2].credit_amount, euro(121456));

    // A year kept in lire posts the lire half.
    ground.currency = AccountCurrency::Lire;
    // The lire halves are whole numbers, so the decimals change together with the currency: 1234 -
    // 20 = 1214.
    ground.decimals = 0;
    ground.previous_year = true;
    const PaymentEntry lire = build_payment_entry(ground, lines);
    EXPECT_EQ(lire.rows[0].debit_amount, Amount::from_units(1234, 0));
    EXPECT_EQ(lire.rows[2].credit_amount, Amount::from_units(1214, 0));
    EXPECT_TRUE(has(lire.head.flags.get(), EntryFlags::PreviousYear));

    // The ground has no charges yet, and that gives no entry at all rather than an empty one.
    EXPECT_FALSE(build_charges_entry(ground));
    ground.charges_causal = "SPB";
    ground.charges_account = "26.01.002";
    ground.charges = Amount::from_units(3, 0);
    const std::optional<PaymentEntry> charges = build_charges_entry(ground);
    ASSERT_TRUE(charges);
    // Unlike the payment, the charges take a single row that names both accounts, so no separate
    // row for the bank follows.
    ASSERT_EQ(charges->rows.size(), 1u);
    EXPECT_EQ(charges->rows[0].debit.trimmed(), "26.01.002");
    EXPECT_EQ(charges->rows[0].credit.trimmed(), "05.02.001");
    EXPECT_EQ(charges->rows[0].credit_amount, Amount::from_units(3, 0));
}

// Each bit asks for its own state, so with both set (3) no item can satisfy them and nothing
// passes, while 0 behaves like 4.
TEST(PaymentSelection, StatesTypesAndPages) {
    // Bit 1 keeps normal items, bit 2 suspended ones; "Tutti" (4) sets neither and keeps both.
    for (const auto& [flags, normal, suspended] :
         {std::tuple{1u, true, false}, std::tuple{2u, false, true}, std::tuple{4u, true, true},
          std::tuple{0u, true, true}, std::tuple{3u, false, false}}) {
        EXPECT_EQ(passes_payment_state(flags, PaymentState::Normal), normal) << flags;
        EXPECT_EQ(passes_payment_state(flags, PaymentState::Suspended), suspended) << flags;
    }
    // The order of this array is the rule under test: choices count from 1, so choice n must give
    // the kind at n - 1.
    const PaymentKind kinds[] = {PaymentKind::BankTransfer,     PaymentKind::BankReceipt, PaymentKind::DirectDebit,
                                 PaymentKind::DirectRemittance, PaymentKind::Draft,       PaymentKind::PromissoryNote};
    for (int choice = 1; choice <= 6; ++choice)
        EXPECT_EQ(payment_kind_of_choice(choice), kinds[choice - 1]);

    PaymentSelection selection;
    selection.kind = PaymentKind::BankTransfer;
    EXPECT_TRUE(selection.passes_kind(PaymentKind::BankTransfer));
    EXPECT_FALSE(selection.passes_kind(PaymentKind::BankReceipt));
    // The same kind is kept and only the mode changes, which turns both answers round; the default
    // mode takes just the chosen kind.
    selection.mode = PaymentTypeMode::ExceptType;
    EXPECT_FALSE(selection.passes_kind(PaymentKind::BankTransfer));
    EXPECT_TRUE(selection.passes_kind(PaymentKind::BankReceipt));
    selection.mode = PaymentTypeMode::AllTypes;
    EXPECT_TRUE(selection.passes_kind(PaymentKind::BankTransfer));

    // A page holds 55 proposals, and a full page is followed by one more: n / 55 + 1 in whole
    // numbers gives 1 for 54, 2 for 55 and 3 for 110. No proposals still make one page.
    EXPECT_EQ(proposal_pages(0), 1);
    EXPECT_EQ(proposal_pages(54), 1);
    EXPECT_EQ(proposal_pages(55), 2);
    EXPECT_EQ(proposal_pages(110), 3);
}

} // namespace
