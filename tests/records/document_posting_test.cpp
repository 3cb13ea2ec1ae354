/*
 * Follows a sales document into the accounts. A document is built with the figures a save gives
 * it, its rows and charges are gathered into lines by VAT code and account, and those lines are
 * brought into agreement with the VAT summary before they become a VAT entry. A code whose lines
 * cannot be made to agree is refused by name. The rest covers what comes after the invoice: the
 * entry that closes it to cash or to bills, its instalments, and the bills that may be shared by
 * several documents. Amounts are compared as text, in the euro half.
 */
#include "records/rules/amounts.h"
#include "records/rules/document_posting.h"
#include "records/rules/document_records.h"
#include "resources/sales/document_posting.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Uses EXPECT and not ASSERT because a fatal assertion can stand only in a function that returns
// nothing; a bad text is reported and the test goes on. The text has a decimal point, while shown
// gives a comma.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

AmountPair euros(std::string_view text) { return {{}, money(text)}; }

// Comparing the text also checks the number of decimals: "80,00" and "19556" differ in more than
// value.
std::string shown(const Amount& amount) {
    std::ostringstream out;
    out << amount;
    return out.str();
}

// The defaults make one piece at 22% on the first revenue account, so a case names just what
// matters to it. An empty account stands for a row without a revenue account.
struct Row {
    int quantity = 1;
    std::string price;
    std::string code = "22";
    std::string account = "30.01.001";
    std::string discount;
};

// The rate a row is saved with. Code 99 has one here, although the table used for posting does not
// know it; a code not listed, such as X15, is taken at zero.
Percent rate_of(std::string_view code) {
    const std::map<std::string_view, int> rates = {{"22", 22}, {"10", 10}, {"4", 4}, {"99", 22}};
    const auto found = rates.find(code);
    return Percent::from_units(found == rates.end() ? 0 : found->second, 0);
}

struct Document {
    DBDFRecord head{};
    std::vector<DBRIRow> rows;
    // Kept beside the records because posting needs the VAT summary, which is read from here.
    DocumentFigures figures;
};

/// The document as a save stores it, with its figures.
Document document(const std::vector<Row>& rows, std::string_view global_discount = {},
                  const std::function<void(DBDFRecord&)>& edit = {}) {
    const CompanyRules rules = euro_rules();
    Document made;
    made.head.date = DTDayFromYMD(2026, 3, 15);
    made.head.global_discount = DiscountText(global_discount);
    // The head is edited before the figures are computed, so charges, deductions and stamp duty
    // set by a test enter the summary and the totals. Setting them on the finished document would
    // leave those figures as they were.
    if (edit)
        edit(made.head);
    for (const Row& typed : rows) {
        DBRIRow& row = made.rows.emplace_back();
        row.article = "ART";
        row.quantity = Quantity::from_units(typed.quantity, 0);
        row.unit_price = euros(typed.price);
        row.discount = DiscountText(typed.discount);
        row.vat_code = VatCode(typed.code);
        row.vat_rate = rate_of(typed.code);
        row.counter_account = Text<10>(typed.account);
    }
    made.figures =
        compute_stored_document_figures(rules, {}, made.head, made.rows, nullptr, false, AccountCurrency::Euro).value();
    // The figures of the rows run in parallel with the rows, one for one. They are stored in rows
    // and head before the document is returned, since posting is given those records.
    for (std::size_t n = 0; n < made.rows.size(); ++n)
        store_row_figures(made.figures.rows[n], made.rows[n]);
    store_document_figures(made.figures, {}, made.head);
    return made;
}

// The accounts are all different, so the account found on a line tells which of these fields it
// was taken from.
CompanyFixedData fixed_codes() {
    CompanyFixedData fixed{};
    fixed.packing_charges_account = "30.02.001";
    fixed.transport_charges_account = "30.02.002";
    fixed.stamp_charges_account = "30.02.003";
    fixed.collection_charges_account = "30.02.004";
    fixed.other_charges_account = "30.02.005";
    fixed.excluded_vat_code = "X15";
    fixed.cash_account = "05.01.001";
    fixed.cash_collection_causal = "INC";
    fixed.bank_receipts_account = "05.03.001";
    fixed.drafts_account = "05.03.002";
    fixed.bills_transfer_causal = "GIR";
    fixed.direct_debits_account = "05.03.003";
    fixed.direct_debit_transfer_causal = "GRID";
    return fixed;
}

using Line = std::tuple<std::string, std::string, std::string, std::string>;

// The fields of a line are VAT code, account, taxable and VAT, in this order. Codes are trimmed
// because the records hold them in fields of fixed length.
std::vector<Line> lines_of(const PostingLines& lines) {
    std::vector<Line> shown_lines;
    for (const PostingLine& line : lines)
        shown_lines.emplace_back(std::string(line.vat_code.trimmed()), std::string(line.account.trimmed()),
                                 shown(line.taxable.second), shown(line.vat.second));
    return shown_lines;
}

// Posts the document with the summary computed when it was built. Rates are looked up again by
// code, so a change in the VAT table since then can make the lines disagree with the summary.
PostingLinesOutcome post_lines(const Document& made, bool only_vat = false) {
    const CompanyFixedData fixed = fixed_codes();
    const PostingSources sources{.summary = made.figures.summary,
                                 .fixed = fixed,
                                 .vat_rate = [](const VatCode& code) -> std::optional<Percent> {
                                     // Plays a code that has gone from the table: its rows were
                                     // saved at 22%, but posting gets no rate for it.
                                     if (code == VatCode("99"))
                                         return std::nullopt;
                                     return rate_of(code.trimmed());
                                 },
                                 .only_vat = only_vat};
    return make_posting_lines(euro_rules(), made.head, made.rows, sources);
}

TEST(PostingLines, TheLargestLineOfACodeIsTheLargestByItsSizeAndTheFirstOfEqualOnes) {
    const CompanyRules rules = euro_rules();
    PostingLines lines;
    add_to_posting_line(rules, lines, "22", "A", euros("10"));
    add_to_posting_line(rules, lines, "22", "B", euros("-40"));
    add_to_posting_line(rules, lines, "10", "A", euros("90"));
    add_to_posting_line(rules, lines, "22", "C", euros("40"));
    add_to_posting_line(rules, lines, "22", "A", euros("5"));
    add_to_posting_line(rules, lines, "4", "A", euros("0"));
    // Six additions make five lines, because the second amount for code 22 and account A joins the
    // first: 10 + 5 = 15.
    ASSERT_EQ(lines.size(), 5U);
    EXPECT_EQ(shown(lines[0].taxable.second), "15,00");
    const struct {
        std::string_view code;
        // For code 22 the lines hold 15, -40 and 40. By size the last two are equal, and the
        // earlier one, at index 1, is taken. A code whose one line is zero gives -1 just like a
        // code without lines, so the caller needs no separate check for an amount of zero.
        int largest;
    } cases[] = {{"22", 1}, {"10", 2}, {"4", -1}, {"5", -1}};
    for (const auto& each : cases)
        EXPECT_EQ(find_largest_taxable_line(lines, VatCode(each.code), AccountCurrency::Euro), each.largest)
            << each.code;
    // Adding to a line fills its taxable alone; with no VAT on any line yet, there is none to
    // choose.
    EXPECT_EQ(find_largest_vat_line(lines, "22", AccountCurrency::Euro), -1);
}

TEST(PostingLines, RowsAndChargesGiveTheSummaryOfEachCode) {
    const struct {
        std::string_view name;
        std::vector<Row> rows;
        std::string_view global_discount;
        // In the case of the global discount, 66.67 less 3% is 64.67 and its VAT 14.23. The lines
        // come to 7.11, 7.11 and 0.00, one cent short, and the cent goes to the first of the two
        // equal lines. In the third case the row without account brings its 50 to the line of 100
        // with the same code; the 10% line is not touched.
        std::vector<Line> lines;
    } cases[] = {
        {"two rows of one code and account make one line",
         {{.quantity = 2, .price = "10"}, {.quantity = 1, .price = "5"}},
         "",
         {{"22", "30.01.001", "25,00", "5,50"}}},
        {"the global discount's rounding lands on the largest line of the code",
         {{.price = "33.33"}, {.price = "33.33", .account = "30.01.002"}, {.price = "0.01", .account = "30.01.003"}},
         "3",
         {{"22", "30.01.001", "32,33", "7,12"},
          {"22", "30.01.002", "32,33", "7,11"},
          {"22", "30.01.003", "0,01", "0,00"}}},
        {"a row without account gives its amount to the other line of its code",
         {{.price = "100"}, {.price = "50", .account = ""}, {.price = "20", .code = "10"}},
         "",
         {{"22", "30.01.001", "150,00", "33,00"}, {"10", "30.01.001", "20,00", "2,00"}}},
        {"a negative row is the largest of its code when it is the larger by size",
         {{.price = "10", .account = ""}, {.price = "-30", .account = "30.01.005"}},
         "",
         {{"22", "30.01.005", "-20,00", "-4,40"}}},
    };
    // Both the missing accounts and the rounding are settled against the summary, so the lines of
    // a code add up to what the document declares for it.
    for (const auto& each : cases) {
        const Document made = document(each.rows, each.global_discount);
        const PostingLinesOutcome outcome = post_lines(made);
        EXPECT_OK(outcome.failure) << each.name;
        EXPECT_EQ(lines_of(outcome.lines), each.lines) << each.name;
    }
}

TEST(PostingLines, ChargesGoOnTheChargesLineAndTheStampDutyStaysOutOfTheSummary) {
    // A row of the stamp duty's own code: the stamp is neither taken off it nor added to it.
    const Document made = document({{.price = "200"}, {.price = "80", .code = "X15"}}, {}, [](DBDFRecord& head) {
        // Packing and transport are taxed at 22% on their own accounts, 1.10 on 5 and 2.20 on 10.
        // The stamp duty takes the excluded code of the fixed data and no VAT.
        head.transport_charges = euros("10");
        head.packing_charges = euros("5");
        head.stamp_duty = euros("2");
    });
    const PostingLinesOutcome outcome = post_lines(made);
    ASSERT_OK(outcome.failure);
    // The order matters to ElementsAre: the lines of the rows come first, then packing, transport
    // and stamp, whatever the order in which the head was filled.
    EXPECT_THAT(lines_of(outcome.lines),
                testing::ElementsAre(Line{"22", "30.01.001", "200,00", "44,00"},
                                     Line{"X15", "30.01.001", "80,00", "0,00"}, Line{"22", "30.02.001", "5,00", "1,10"},
                                     Line{"22", "30.02.002", "10,00", "2,20"},
                                     Line{"X15", "30.02.003", "2,00", "0,00"}));
}

TEST(PostingLines, DeductionsComeOffTheLargestLineOfTheirCode) {
    const auto deducting = [](std::string_view code) {
        // The code is captured by copy because the inner function outlives the call that made it.
        // The copy is a view, which is good here since it looks at a string literal.
        return [code](DBDFRecord& head) {
            head.first_deduction.taxable = euros("40");
            head.first_deduction.vat_code = VatCode(code);
            head.first_deduction.vat = euros("8.80");
        };
    };
    // The deduction of 40 comes off the line of 300, the larger, and leaves 260 with VAT of 57.20;
    // the line of 100 is not shared in it. The taxable of the head is already net: 100 + 300 - 40
    // = 360.
    const Document made = document({{.price = "100"}, {.price = "300", .account = "30.01.002"}}, {}, deducting("22"));
    const PostingLinesOutcome outcome = post_lines(made);
    ASSERT_OK(outcome.failure);
    EXPECT_THAT(lines_of(outcome.lines), testing::ElementsAre(Line{"22", "30.01.001", "100,00", "22,00"},
                                                              Line{"22", "30.01.002", "260,00", "57,20"}));
    EXPECT_EQ(shown(made.head.taxable.second), "360,00");

    // An advance of a code that the document does not hold has no line to come off: the entry would differ.
    const PostingLinesOutcome refused = post_lines(document({{.price = "100"}}, {}, deducting("10")));
    EXPECT_EQ(refused.failure, msg::posting_vat_code_differs);
    EXPECT_EQ(refused.differing_code.trimmed(), "10");
}

TEST(PostingLines, ACodeWhoseLinesCannotTakeItsAmountsIsRefusedByName) {
    const struct {
        std::string_view name;
        std::vector<Row> rows;
        // The code expected in the refusal. Each document also has a row at 22% that agrees with
        // the summary, so one code that does not is enough to refuse the whole.
        std::string_view code;
    } cases[] = {
        {"no row of the code has a revenue account",
         {{.price = "100"}, {.price = "50", .code = "10", .account = ""}},
         "10"},
        // The table no longer holds the code: no line has VAT to take the summary's.
        {"the code is missing from the VAT table", {{.price = "100"}, {.price = "100", .code = "99"}}, "99"},
    };
    for (const auto& each : cases) {
        const PostingLinesOutcome outcome = post_lines(document(each.rows));
        EXPECT_EQ(outcome.failure, msg::posting_vat_code_differs) << each.name;
        EXPECT_EQ(outcome.differing_code.trimmed(), each.code) << each.name;
    }
}

TEST(PostingLines, ADocumentThatChargesOnlyTheVatKeepsTheVatOfTheSummary) {
    const Document made = document({{.price = "33.33"}, {.price = "33.33", .account = "30.01.002"}});
    const PostingLinesOutcome outcome = post_lines(made, true);
    ASSERT_OK(outcome.failure);
    // The choice is passed twice: to the lines, which still carry their taxables, and here to the
    // entry, which then writes the taxables as zero and totals the VAT alone.
    const DocumentVatEntry entry = make_document_vat_entry(euro_rules(), made.head, outcome.lines, {}, true);
    ASSERT_EQ(entry.vat.rows.size(), 2U);
    EXPECT_TRUE(entry.vat.rows[0].taxable.is_zero());
    EXPECT_EQ(shown(entry.vat_total), shown(made.figures.summary.lines[0].vat.second));
    // 22% of 66.66 is 14.67, while the two lines rounded apart would give 7.33 twice, or 14.66.
    // The total shows that the summary's cent is kept.
    EXPECT_EQ(shown(entry.total), "14,67");
}

TEST(DocumentEntries, AForeignCurrencyIsConvertedAndAnEuDocumentCarriesBothTaxables) {
    CompanyRules rules = euro_rules();
    // Zero decimals for the first currency, the lire: the second conversion below is expected
    // without a fraction.
    rules.first.amounts = 0;
    // For euro the rate says how much currency one euro buys, so the amount is divided: 100 / 1.25
    // = 80. The lire call multiplies instead: 10.10 x 1936.27 = 19556.327, shown as 19556.
    EXPECT_EQ(shown(convert_by_exchange_rate(rules, money("1.25"), money("100"), AccountCurrency::Euro, false)),
              "80,00");
    EXPECT_EQ(shown(convert_by_exchange_rate(rules, money("1936.27"), money("10.10"), AccountCurrency::Lire, true)),
              "19556");

    Document made = document({{.price = "100"}}, {}, [](DBDFRecord& head) {
        head.number = 7;
        head.suffix = "B";
        head.currency = "US";
        head.exchange_value = {{}, money("1.25")};
        head.is_intra_eu = YesNo::Yes;
        head.customer = "C00001";
        head.open_item_reference = "26NC3";
    });
    // The instalment is in the document's currency, 100 plus 22 of VAT. The entry must hold it
    // converted, 122 / 1.25 = 97.60, the same as the entry's total.
    made.head.instalments[0] = {DTDayFromYMD(2026, 4, 15), {{}, money("122")}};
    const DocumentVatEntry entry =
        make_document_vat_entry(rules, made.head, post_lines(made).lines, {.currency = AccountCurrency::Euro}, false);
    ASSERT_TRUE(entry.is_eu);
    EXPECT_EQ(entry.eu.record.type.get(), EntryType::EuDocument);
    EXPECT_EQ(entry.eu.record.document_number.trimmed(), "7/B");
    EXPECT_EQ(entry.eu.record.party.trimmed(), "C00001");
    // The reference given on the head is used as it is. A head without one gets a reference made
    // from the year and the number, as the collection entry further down shows.
    EXPECT_EQ(entry.eu.record.open_item.trimmed(), "26NC3");
    EXPECT_EQ(entry.eu.record.currency.trimmed(), "US");
    EXPECT_EQ(shown(entry.eu.record.instalments[0].amount.second), "97,60");
    ASSERT_EQ(entry.eu.rows.size(), 1U);
    // The taxable appears twice, in the document's currency and in euro; the VAT is in euro, 22%
    // of 80 = 17.60.
    EXPECT_EQ(shown(entry.eu.rows[0].currency_taxable), "100,00");
    EXPECT_EQ(shown(entry.eu.rows[0].taxable), "80,00");
    EXPECT_EQ(shown(entry.eu.rows[0].vat), "17,60");
    EXPECT_EQ(shown(entry.total), "97,60");
}

TEST(CollectionEntries, TheTermAndTheOptionsChooseTheAccount) {
    const CompanyFixedData fixed = fixed_codes();
    const CollectionOptions both{.transfers_to_bills = true, .closes_cash = true};
    // Bills are not transferred under these options, so a bank receipt gives no entry even though
    // a bank account is at hand.
    const CollectionOptions bank{.closes_cash = true, .uses_bank_account = true};
    const struct {
        DocumentKind kind;
        PaymentKind payment;
        CollectionOptions options;
        std::string_view bank_account;
        std::string_view causal; ///< empty: no entry
        // With the bank option a cash payment goes to the bank's account when there is one and
        // falls back on the cash account when it is blank. Promissory notes share the account of
        // drafts. Transfers and remittances give no entry, nor do the credit notes, whatever their
        // payment.
        std::string_view account;
    } cases[] = {
        {DocumentKind::Invoice, PaymentKind::BankReceipt, both, "", "GIR", "05.03.001"},
        {DocumentKind::Invoice, PaymentKind::Draft, both, "", "GIR", "05.03.002"},
        {DocumentKind::DebitNote, PaymentKind::PromissoryNote, both, "", "GIR", "05.03.002"},
        {DocumentKind::Invoice, PaymentKind::DirectDebit, both, "", "GRID", "05.03.003"},
        {DocumentKind::Invoice, PaymentKind::Cash, both, "", "INC", "05.01.001"},
        {DocumentKind::InvoiceReceipt, PaymentKind::Cash, bank, "05.02.001", "INC", "05.02.001"},
        {DocumentKind::Invoice, PaymentKind::Cash, bank, "", "INC", "05.01.001"},
        {DocumentKind::Invoice, PaymentKind::BankReceipt, bank, "05.02.001", "", ""},
        {DocumentKind::Invoice, PaymentKind::BankTransfer, both, "", "", ""},
        {DocumentKind::Invoice, PaymentKind::DirectRemittance, both, "", "", ""},
        {DocumentKind::CreditNote, PaymentKind::Cash, both, "", "", ""},
        {DocumentKind::CreditNote, PaymentKind::BankReceipt, both, "", "", ""},
    };
    for (const auto& each : cases) {
        TBPGRecord term{};
        term.kind = each.payment;
        const std::optional<CollectionPlan> plan =
            collection_plan(each.kind, each.options, term, fixed, Text<10>(each.bank_account));
        const std::string name = std::to_string(static_cast<int>(each.payment));
        // Asserted and not just expected: an unexpected presence or absence of a plan ends the
        // test before its fields are compared.
        ASSERT_EQ(plan.has_value(), !each.causal.empty()) << name;
        if (plan) {
            EXPECT_EQ(plan->causal.trimmed(), each.causal) << name;
            EXPECT_EQ(plan->account.trimmed(), each.account) << name;
        }
    }

    DBDFRecord head{};
    head.number = 42;
    head.date = DTDayFromYMD(2026, 3, 15);
    head.customer = "C00001";
    const StoredEntry entry = make_collection_entry(head, {"GIR", "05.03.001"}, money("432.77"), false);
    ASSERT_EQ(entry.rows.size(), 1U);
    // The head has no open item reference, so it is built from the last two figures of the year
    // and the number: 26 and 42. The customer is credited, which closes the invoice's item.
    EXPECT_EQ(entry.rows[0].open_item.trimmed(), "2642");
    EXPECT_EQ(entry.rows[0].credit.trimmed(), "C00001");
    EXPECT_EQ(shown(entry.rows[0].credit_amount), "432,77");
}

// The term has two intervals set, whatever the count. The test that asks for three instalments
// looks at their sum and not at their dates.
TBPGRecord bank_receipts(int count) {
    TBPGRecord term{};
    term.kind = PaymentKind::BankReceipt;
    term.instalment_count = static_cast<std::int16_t>(count);
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    return term;
}

Amount sum_of_instalments(const std::vector<InstalmentEntry>& instalments) {
    Amount sum;
    for (const InstalmentEntry& instalment : instalments)
        add_amount_2dec(instalment.amount.second, sum);
    return sum;
}

TEST(DocumentBills, TheInstalmentsCarryTheStampDutyAndSplitPaymentLeavesTheVatOut) {
    const CompanyRules rules = euro_rules();
    DBDFRecord head{};
    head.date = DTDayFromYMD(2026, 3, 15);
    head.taxable = euros("1000");
    head.vat = euros("220");
    head.stamp_duty = euros("2");
    // 1000 + 220 + 2 = 1222, which does not divide by three into whole cents; the sum shows that
    // the remainder is not lost. Under split payment the customer pays the VAT to the State and
    // not to the seller, so the bills carry 1000 + 2.
    EXPECT_EQ(shown(sum_of_instalments(bill_instalments(rules, head, bank_receipts(3), false))), "1222,00");
    EXPECT_EQ(shown(sum_of_instalments(bill_instalments(rules, head, bank_receipts(3), true))), "1002,00");

    // A term whose due dates are listed takes the document's own, up to the first without a date.
    TBPGRecord listed = bank_receipts(2);
    listed.due_day_kind = DueDayKind::Listed;
    head.instalments[0] = {DTDayFromYMD(2026, 4, 10), euros("600")};
    head.instalments[1] = {DTDayFromYMD(2026, 5, 10), euros("622")};
    // Slot 2 has no date and ends the list, so this later instalment is not taken and two are
    // returned.
    head.instalments[3] = {DTDayFromYMD(2026, 7, 10), euros("1")};
    const std::vector<InstalmentEntry> own = bill_instalments(rules, head, listed, false);
    ASSERT_EQ(own.size(), 2U);
    EXPECT_EQ(own[1].due, DTDayFromYMD(2026, 5, 10));
    // With no dates at all the result is empty: a listed term does not fall back on the intervals
    // it holds.
    head.instalments = {};
    EXPECT_THAT(bill_instalments(rules, head, listed, false), testing::IsEmpty());
}

TEST(DocumentBills, ABillTakesAnotherDocumentOnlyWhenItIsOpenAlikeAndNotFull) {
    const CompanyRules rules = euro_rules();
    DBDFRecord head{};
    head.number = 43;
    head.date = DTDayFromYMD(2026, 3, 20);
    head.customer = "C00001";
    head.customer_bank = "B001";
    head.total = euros("100");
    // The bill is for one instalment of 50, while the invoice noted on it keeps the document's
    // whole total of 100.
    const DBEFRecord made =
        make_document_bill(rules, head, BillKind::BankReceipt, {DTDayFromYMD(2026, 4, 30), euros("50")});
    EXPECT_EQ(made.invoices[0].number.trimmed(), "43");
    EXPECT_EQ(shown(made.invoices[0].total.second), "100,00");
    EXPECT_EQ(shown(made.amount.second), "50,00");

    // A copy, so customer, banks, kind and due date agree with the new bill. Number and amount are
    // changed to show that these two do not keep bills apart.
    DBEFRecord stored = made;
    stored.invoices[0].number = "42";
    stored.amount = euros("70");
    const struct {
        std::string_view name;
        std::function<void(DBEFRecord&)> change;
        bool joins;
    } cases[] = {
        {"alike", [](DBEFRecord&) {}, true},
        {"presented", [](DBEFRecord& bill) { bill.state = BillState::Presented; }, false},
        {"another bank", [](DBEFRecord& bill) { bill.bank = "B002"; }, false},
        {"another company bank", [](DBEFRecord& bill) { bill.company_bank = "Z1"; }, false},
        {"another kind", [](DBEFRecord& bill) { bill.kind = BillKind::Draft; }, false},
        {"another day", [](DBEFRecord& bill) { bill.due_date = DTDayFromYMD(2026, 5, 31); }, false},
        {"thirty documents",
         [](DBEFRecord& bill) {
             // A slot counts as free while its number is blank. Filling them all leaves no room
             // for another document, though the bill is alike in everything else.
             for (BillInvoice& invoice : bill.invoices)
                 invoice.number = "1";
         },
         false},
    };
    for (const auto& each : cases) {
        // Each case starts from a fresh copy, so a change does not carry over into the next one.
        DBEFRecord changed = stored;
        each.change(changed);
        EXPECT_EQ(can_join_bill(changed, made), each.joins) << each.name;
    }
    // The first bill is merged into the second. Its invoice takes the next free slot with its own
    // instalment of 50, the invoice already there stays first, and the amount grows from 70 to
    // 120.
    join_bill(rules, made, stored);
    EXPECT_EQ(stored.invoices[0].number.trimmed(), "42");
    EXPECT_EQ(stored.invoices[1].number.trimmed(), "43");
    EXPECT_EQ(shown(stored.invoices[1].instalment.second), "50,00");
    EXPECT_EQ(shown(stored.amount.second), "120,00");
}

} // namespace
