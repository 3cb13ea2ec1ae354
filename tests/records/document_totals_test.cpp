/*
 * Checks the arithmetic of a sales document from its rows down to its instalments, with expected
 * figures worked out by hand. Each row is computed on its own, the results are gathered into one
 * summary line per VAT code, the totals are taken from that summary, and the due-date table is
 * built from the totals. Some tests run this whole chain, others enter at a single stage with the
 * figures that it needs. No state passes from one test to another: each starts from its own
 * euro_rules(), and only the stamp duty test changes them. The last test sends the amounts of the
 * first through stored records, so the two must agree.
 */
#include "records/rules/amounts.h"
#include "records/rules/document_records.h"
#include "records/rules/document_totals.h"
#include "resources/archives/rules.h"
#include "resources/ledger/journal.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

// Takes day, month, year, the reverse of the order that DTDayFromYMD wants.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }
// Fills only the second amount of the pair and leaves the first empty, which is why the
// expectations read .second.
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// A priced row with an ordinary article. Unit and conversion data stay at their defaults, so a
// test that needs them sets them afterwards.
DocumentRowInput row(const Amount& price, const Quantity& quantity, std::string_view discount, std::string_view code,
                     const Percent& rate) {
    DocumentRowInput input;
    input.article = "ART";
    input.price = euro(price);
    input.quantity = quantity;
    input.discount = discount;
    input.vat_code = code;
    input.vat_rate = rate;
    return input;
}

/// The summary rows of document rows, as every caller makes them.
std::vector<VatSummaryRow> summary_rows(const CompanyRules& rules, const std::vector<DocumentRowInput>& rows,
                                        std::string_view global_discount = {}) {
    std::vector<VatSummaryRow> result;
    // The order of the rows matters: lines are numbered as their codes first appear, and the tests
    // address them by index.
    for (const DocumentRowInput& each : rows)
        result.push_back(vat_summary_row(each, compute_document_row(rules, each, global_discount).value()));
    return result;
}

// An equal split with no fixed due day. Bank receipts get a code of their own, while all the other
// kinds share one, so two terms of those kinds differ here only in kind and count. Only two
// intervals are filled in; the three-instalment term made with this goes to split_due_amounts
// alone, where no dates are checked.
TBPGRecord term(PaymentKind kind, int count) {
    TBPGRecord term;
    term.code = Text<8>(kind == PaymentKind::BankReceipt ? "RB" : "BB");
    term.kind = kind;
    term.instalment_count = static_cast<std::int16_t>(count);
    term.split = InstalmentSplit::Equal;
    term.due_day_kind = DueDayKind::Regular;
    term.fixed_day_kind = FixedDayKind::None;
    term.intervals[0] = 30;
    term.intervals[1] = 30;
    return term;
}

TEST(DocumentTotals, AnInvoiceWithRowDiscountsGlobalDiscountAndTransport) {
    const CompanyRules rules = euro_rules();
    // The discounts of "10+5" apply one after the other, not as 15%: 300 × 0.90 × 0.95 = 256.50.
    // The second row gives a plain 100.
    const std::vector<DocumentRowInput> rows{row(100_dec, 3_dec, "10+5", "22", 22_dec),
                                             row(50_dec, 2_dec, "", "10", 10_dec)};
    // The global discount is given to the summary head as well as to the rows' own computation,
    // since it shows up both in the summary lines and in the unit values.
    const VatSummaryHead head{.global_discount = "2", .charges = euro(15_dec), .date = day(15, 3, 2026)};
    const TBPGRecord two = term(PaymentKind::BankTransfer, 2);
    const DocumentFigures figures =
        compute_document_figures(rules, {.charges_line = ChargesVatRate::Prevailing}, rows, head,
                                 {.date = head.date, .charges_to_customer = YesNo::No}, &two)
            .value();

    const VatSummary& summary = figures.summary;
    EXPECT_EQ(summary.used_lines(), 2);
    EXPECT_EQ(summary.charges_line, 0);
    EXPECT_EQ(summary.lines[0].discounted.second, 256.50_dec);
    // 2% of 256.50 is 5.13. The charges are added after that discount and are not reduced by it:
    // 256.50 - 5.13 + 15 = 266.37.
    EXPECT_EQ(summary.lines[0].discount.second, 5.13_dec);
    EXPECT_EQ(summary.lines[0].taxable.second, 266.37_dec);
    EXPECT_EQ(summary.lines[1].taxable.second, 98_dec);
    // VAT is taken on the whole line, charges included: 22% of 266.37 is 58.6014, rounded to
    // 58.60.
    EXPECT_EQ(summary.lines[0].vat.second, 58.60_dec);
    EXPECT_EQ(summary.lines[1].vat.second, 9.80_dec);

    const DocumentTotals& totals = figures.totals;
    EXPECT_EQ(totals.taxable.second, 364.37_dec);
    EXPECT_EQ(totals.vat.second, 68.40_dec);
    EXPECT_EQ(totals.total.second, 432.77_dec);
    EXPECT_EQ(totals.due.second, 432.77_dec);
    // No stamp is due, as the term is a bank transfer and the customer is not charged for it.
    EXPECT_FALSE(is_amount_pair_nonzero(totals.stamp.amount));

    // An empty cache matches no document, so the first refresh has to build the table and return
    // true.
    DueDateCache cache;
    EXPECT_TRUE(refresh_due_dates(rules, cache, head.date, &two, totals.instalment_taxable(rules), totals.vat));
    EXPECT_EQ(cache.table[0].due, day(15, 4, 2026));
    // Half of 432.77 is 216.385. The first instalment is rounded up to 216.39 and the last takes
    // the remainder, 216.38, so that the two still add up to the total.
    EXPECT_EQ(cache.table[0].amount.second, 216.39_dec);
    EXPECT_EQ(cache.table[1].due, day(15, 5, 2026));
    EXPECT_EQ(cache.table[1].amount.second, 216.38_dec);
    // Entries past the term's instalment count stay unset, which marks the end of the table.
    EXPECT_FALSE(cache.table[2].due.is_set());

    // What each unit is worth after the global discount: the unit values that the stock movement takes.
    EXPECT_EQ(figures.rows[0].totals.unit.second, 83.79_dec);
    // The charges have no part in unit values: 50 less 2% is 49, and 10% VAT brings it to 53.90.
    // For the first row, 251.37 / 3 = 83.79.
    EXPECT_EQ(figures.rows[1].totals.unit.second, 49_dec);
    EXPECT_EQ(figures.rows[1].unit_with_vat.second, 53.90_dec);
}

TEST(DocumentTotals, TheChargesGoOnTheLineThatTheCompanyChooses) {
    const CompanyRules rules = euro_rules();
    const std::vector<DocumentRowInput> rows{row(100_dec, 1_dec, "", "4", 4_dec), row(300_dec, 1_dec, "", "22", 22_dec),
                                             row(300_dec, 1_dec, "", "10", 10_dec)};
    struct Case {
        const char* what;
        VatSummarySettings settings;
        DayNumber date;
        int line;
        const char* code;
        Amount vat;
    } const cases[] = {
        {"the largest taxable, the earlier of a tie",
         {.charges_line = ChargesVatRate::Prevailing},
         day(1, 3, 2026),
         1,
         "22",
         68.20_dec},
        {"the highest rate", {.charges_line = ChargesVatRate::Highest}, day(1, 3, 2026), 1, "22", 68.20_dec},
        {"a fixed code among the rows",
         {.charges_line = ChargesVatRate::Fixed, .fixed_code = "10", .fixed_rate = 10_dec},
         day(1, 3, 2026),
         2,
         "10",
         31_dec},
        {"a fixed code that no row has opens its own line, taxed on the charges alone",
         {.charges_line = ChargesVatRate::Fixed, .fixed_code = "5", .fixed_rate = 5_dec},
         day(1, 3, 2026),
         3,
         "5",
         0.50_dec},
        {"before the rate rise the old standard rate's code",
         {.charges_line = ChargesVatRate::Prevailing, .charges_on_old_rate_before_2011 = true},
         day(16, 9, 2011),
         3,
         "20",
         2_dec},
        {"from the rate rise on the company's choice",
         {.charges_line = ChargesVatRate::Prevailing, .charges_on_old_rate_before_2011 = true},
         day(17, 9, 2011),
         1,
         "22",
         68.20_dec},
    };
    for (const Case& each : cases) {
        const VatSummary summary = compute_vat_summary(rules, each.settings, summary_rows(rules, rows),
                                                       {.charges = euro(10_dec), .date = each.date})
                                       .value();
        EXPECT_EQ(summary.charges_line, each.line) << each.what;
        EXPECT_EQ(summary.lines[each.line].code, each.code) << each.what;
        EXPECT_EQ(summary.lines[each.line].vat.second, each.vat) << each.what;
    }
}

TEST(DocumentTotals, NoAmountIsLeftOutSilently) {
    const CompanyRules rules = euro_rules();
    // Nine distinct codes are one more than the summary can hold. The ninth must give an error,
    // because dropping it would leave its amount out of the totals.
    std::vector<DocumentRowInput> nine;
    for (int code = 1; code <= 9; ++code)
        nine.push_back(row(10_dec, 1_dec, "", std::to_string(code), Percent::from_units(code, 0)));
    const VatSummaryHead no_charges{.date = day(1, 3, 2026)};
    const ErrorCode nine_codes = compute_vat_summary(rules, {}, summary_rows(rules, nine), no_charges).error();
    EXPECT_EQ(nine_codes, more_than_eight_vat_codes);
    // The summary reports this case with a code of its own, which document_figures_message turns
    // into the message for the user.
    EXPECT_EQ(document_figures_message(nine_codes), msg::too_many_vat_codes);
    // With eight rows left the summary is exactly full, which is still accepted. The fixed-code
    // check below relies on this state.
    nine.pop_back();
    EXPECT_OK(compute_vat_summary(rules, {}, summary_rows(rules, nine), no_charges).error());

    const VatSummaryHead charged{.charges = euro(5_dec), .date = day(1, 3, 2026)};
    // Code 99 is on none of the eight rows and no line is free to open for it, so the charges have
    // nowhere to go.
    const VatSummarySettings fixed{.charges_line = ChargesVatRate::Fixed, .fixed_code = "99", .fixed_rate = 22_dec};
    EXPECT_EQ(compute_vat_summary(rules, fixed, summary_rows(rules, nine), charged).error(),
              msg::charges_on_no_vat_line);
    // Only rows outside the summary: the charges would have no VAT and be in no total.
    const std::vector<DocumentRowInput> uncoded{row(10_dec, 1_dec, "", "", {})};
    EXPECT_EQ(compute_vat_summary(rules, {}, summary_rows(rules, uncoded), charged).error(),
              msg::charges_on_no_vat_line);
    // The same uncoded rows pass with a fixed code: they use no line, so one can be opened for the
    // charges.
    EXPECT_OK(compute_vat_summary(rules, fixed, summary_rows(rules, uncoded), charged).error());

    // Overflow is checked at two stages. 900,000,000,000 × 1000 is already too large within a
    // single row. With a quantity of 1 each row fits, but a thousand of them on the same VAT code
    // overflow while the summary adds them up.
    DocumentRowInput huge = row(900'000'000'000_dec, 1000_dec, "", "22", 22_dec);
    EXPECT_EQ(compute_document_row(rules, huge, {}).error(), msg::amount_overflow);
    huge.quantity = 1_dec;
    const std::vector<DocumentRowInput> many(1000, huge);
    EXPECT_EQ(compute_vat_summary(rules, {}, summary_rows(rules, many), no_charges).error(), msg::amount_overflow);
}

TEST(DocumentTotals, DescriptionRowsAndOnlyVatDocuments) {
    const CompanyRules rules = euro_rules();
    DocumentRowInput text = row(100_dec, 1_dec, "", "22", 22_dec);
    // This article text marks a description row. It keeps its price and VAT code here to show that
    // the article alone keeps it out of the summary.
    text.article = "################";
    const std::vector<DocumentRowInput> rows{text, row(100_dec, 1_dec, "", "10", 10_dec)};
    // An only-VAT document still computes VAT on the full base, charges included: 10% of 100 + 10
    // is 11. The taxable amount is cleared afterwards, so the document total is the VAT alone.
    const VatSummaryHead head{.charges = euro(10_dec), .date = day(1, 3, 2026), .only_vat = true};

    const VatSummary summary = compute_vat_summary(rules, {}, summary_rows(rules, rows), head).value();
    EXPECT_EQ(summary.used_lines(), 1);
    EXPECT_EQ(summary.lines[0].code, "10");
    EXPECT_EQ(summary.lines[0].vat.second, 11_dec);
    EXPECT_FALSE(is_amount_pair_nonzero(summary.lines[0].taxable));
    EXPECT_EQ(compute_document_totals(rules, summary, {}, nullptr).value().total.second, 11_dec);

    // With this setting the base stays on the line, 100 + 10 = 110, instead of being cleared.
    const VatSummary kept =
        compute_vat_summary(rules, {.only_vat_keeps_amounts = true}, summary_rows(rules, rows), head).value();
    EXPECT_EQ(kept.lines[0].taxable.second, 110_dec);
}

TEST(DocumentTotals, TheStampDutyIsAlwaysInTheTotal) {
    CompanyRules rules = euro_rules();
    // Each bracket pairs an upper amount with its duty. The document comes to 400 + 88 = 488, so
    // two receipts are 244 each; that is above 100 and within 1000, which costs 2 per receipt and
    // 4 in all.
    rules.stamp_brackets[0] = {euro(100_dec), euro(1_dec)};
    rules.stamp_brackets[1] = {euro(1000_dec), euro(2_dec)};
    const std::vector<DocumentRowInput> rows{row(400_dec, 1_dec, "", "22", 22_dec)};
    const VatSummary summary =
        compute_vat_summary(rules, {}, summary_rows(rules, rows), {.date = day(1, 3, 2026)}).value();
    const TBPGRecord receipts = term(PaymentKind::BankReceipt, 2), transfer = term(PaymentKind::BankTransfer, 2);

    DocumentTotalsHead head{.date = day(1, 3, 2026), .charges_to_customer = YesNo::Yes};
    const DocumentTotals computed = compute_document_totals(rules, summary, head, &receipts).value();
    // The flag tells a computed stamp, true, from a typed one, false. The cases below depend on
    // it: a computed stamp may be replaced or cleared, a typed one is kept.
    EXPECT_EQ(computed.stamp, (StampDuty{euro(4_dec), true}));
    EXPECT_EQ(computed.total.second, 492_dec);
    // The stamp is split over the instalments with the taxable amount, 400 + 4, and bears no VAT.
    EXPECT_EQ(computed.instalment_taxable(rules).second, 404_dec);

    // The stamp that the document keeps is what it shows, printed and posted alike.
    head.stamp = computed.stamp;
    // The held stamp is what the document already carries when its totals are computed again. In
    // the first case it must come out as 4 and not 8, so computing twice does not add it twice.
    const struct {
        const char* what;
        YesNo charged;
        const TBPGRecord* term;
        StampDuty held;
        StampDuty stamp;
    } cases[] = {
        {"recomputed", YesNo::Yes, &receipts, computed.stamp, computed.stamp},
        {"a term without stamps clears a computed one", YesNo::Yes, &transfer, computed.stamp, {}},
        {"so does a customer no longer charged", YesNo::No, &receipts, computed.stamp, {}},
        {"and no term", YesNo::Yes, nullptr, computed.stamp, {}},
        {"a typed one stays", YesNo::Yes, &transfer, {euro(3_dec), false}, {euro(3_dec), false}},
    };
    for (const auto& each : cases) {
        // Both fields are set on every pass, so no case inherits the stamp or the choice of the
        // one before.
        head.charges_to_customer = each.charged;
        head.stamp = each.held;
        const DocumentTotals totals = compute_document_totals(rules, summary, head, each.term).value();
        EXPECT_EQ(totals.stamp, each.stamp) << each.what;
        // 488 is the document without stamp. Adding whatever stamp came out checks that the total
        // follows it, whether it was computed, cleared or typed.
        AmountPair expected{{}, 488_dec};
        add_amount_pair(rules, each.stamp.amount, expected);
        EXPECT_EQ(totals.total, expected) << each.what;
    }
}

TEST(DocumentTotals, AdvancesComeOffTheirOwnVatLine) {
    const CompanyRules rules = euro_rules();
    const std::vector<DocumentRowInput> rows{row(1000_dec, 1_dec, "", "22", 22_dec),
                                             row(100_dec, 1_dec, "", "10", 10_dec)};
    const VatSummary summary =
        compute_vat_summary(rules, {}, summary_rows(rules, rows), {.date = day(1, 3, 2026)}).value();
    DocumentTotalsHead head;
    // This advance matches the line with code 22 and reduces it: taxable 1100 - 200 = 900, VAT 230
    // - 44 = 186.
    head.advances[0] = {.code = "22", .taxable = euro(200_dec), .vat = euro(44_dec), .total = euro(244_dec)};
    // No summary line has code 4, so this advance lowers neither the taxable amount nor the VAT.
    // It still counts in the sum of advances, 244 + 52 = 296.
    head.advances[1] = {.code = "4", .taxable = euro(50_dec), .vat = euro(2_dec), .total = euro(52_dec)};
    // The two overdue amounts are added to what is to pay, 1086 + 10 = 1096, but stay out of the
    // document total. Without a payment term nothing is put off to a due date.
    head.overdue = {euro(7_dec), euro(3_dec)};
    const DocumentTotals totals = compute_document_totals(rules, summary, head, nullptr).value();
    EXPECT_EQ(totals.taxable.second, 900_dec);
    EXPECT_EQ(totals.vat.second, 186_dec);
    EXPECT_EQ(totals.total.second, 1086_dec);
    EXPECT_EQ(totals.advances.second, 296_dec);
    EXPECT_EQ(totals.overdue.second, 10_dec);
    EXPECT_EQ(totals.to_pay.second, 1096_dec);
}

TEST(DocumentTotals, WhatFallsDueAndWhatIsPaidAtOnce) {
    const CompanyRules rules = euro_rules();
    // The deposit of 100 appears in neither result. Except for cash, each split therefore adds up
    // to 1000 + 50 - 100 = 950.
    const AmountsToSplit amounts{
        .total = euro(1000_dec), .overdue = euro(50_dec), .deposit = euro(100_dec), .cash_on_delivery = euro(200_dec)};
    const TBPGRecord receipts = term(PaymentKind::BankReceipt, 3), single = term(PaymentKind::DirectRemittance, 1),
                     remittances = term(PaymentKind::DirectRemittance, 2), cash = term(PaymentKind::Cash, 1),
                     delivery = term(PaymentKind::CashOnDelivery, 1);
    // With instalments, the deposit and the cash on delivery come off the total: 1000 - 100 - 200
    // = 700 falls due. The 200 is paid at once, and the overdue 50 joins one side or the other
    // according to the flag. A single direct remittance, cash on delivery and a missing term put
    // nothing off, so the whole 950 is to pay and the flag changes nothing. A cash term leaves
    // both at zero.
    const struct {
        const TBPGRecord* term;
        bool overdue_falls_due;
        Amount due;
        Amount to_pay;
    } cases[] = {
        {&receipts, false, 700_dec, 250_dec},
        {&receipts, true, 750_dec, 200_dec},
        {&remittances, false, 700_dec, 250_dec},
        {&single, true, 0_dec, 950_dec},
        {&delivery, true, 0_dec, 950_dec},
        {nullptr, false, 0_dec, 950_dec},
        {&cash, false, 0_dec, 0_dec},
    };
    for (const auto& each : cases) {
        const DueAmounts split = split_due_amounts(rules, each.term, each.overdue_falls_due, amounts);
        EXPECT_EQ(split, (DueAmounts{euro(each.due), euro(each.to_pay)}))
            << (each.term ? static_cast<int>(PaymentKind(each.term->kind)) : 0) << each.overdue_falls_due;
    }
}

TEST(DocumentTotals, OnlyTheSecondUnitConvertsQuantityAndValue) {
    const CompanyRules rules = euro_rules();
    // One CF is 2.5 KG. The quantity is multiplied by the factor and the unit value divided by it,
    // so the worth of the row does not change: 2 × 10 = 5 × 4 = 20.
    const ArticleUnits units{.fiscal = "KG", .second = "CF", .factor = 2.5_dec};
    const AmountPair value = euro(10_dec);
    // Only a unit equal to the second one converts. The fiscal unit, an unrelated unit and an
    // empty one pass through as they are, and so does the second unit when its factor is not set,
    // where a division would have no meaning.
    const struct {
        const char* unit;
        ArticleUnits units;
        FiscalFigures fiscal;
    } cases[] = {
        {"CF", units, {5_dec, euro(4_dec)}},
        {"KG", units, {2_dec, value}},
        {"PZ", units, {2_dec, value}},
        {"", units, {2_dec, value}},
        {"CF", {.fiscal = "KG", .second = "CF"}, {2_dec, value}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(fiscal_figures(rules, Text<4>(each.unit), 2_dec, value, each.units), each.fiscal) << each.unit;

    // The same conversion reached through a whole row: 2 CF at 25 become 5 KG at 10.
    DocumentRowInput typed = row(25_dec, 2_dec, "", "22", 22_dec);
    typed.unit = "CF";
    typed.units = units;
    EXPECT_EQ(compute_document_row(rules, typed, {}).value().fiscal, (FiscalFigures{5_dec, euro(10_dec)}));
    // With no quantity the fiscal figures are empty altogether; the unit value is not carried over
    // alone.
    typed.quantity = {};
    EXPECT_EQ(compute_document_row(rules, typed, {}).value().fiscal, (FiscalFigures{}));
}

TEST(DocumentTotals, InstalmentsFollowTheDateTheTermAndTheAmounts) {
    const CompanyRules rules = euro_rules();
    const TBPGRecord two = term(PaymentKind::BankTransfer, 2), receipts = term(PaymentKind::BankReceipt, 2);
    DueDateCache cache;
    // The return value tells whether the table was rebuilt, not whether the call succeeded.
    EXPECT_TRUE(refresh_due_dates(rules, cache, day(15, 3, 2026), &two, euro(100_dec), euro(22_dec)));

    // A due date set by hand survives a save that changes none of what the table was built from.
    cache.table[1].due = day(20, 5, 2026);
    EXPECT_FALSE(refresh_due_dates(rules, cache, day(15, 3, 2026), &two, euro(100_dec), euro(22_dec)));
    EXPECT_EQ(cache.table[1].due, day(20, 5, 2026));

    // Another document date rebuilds the table, and the date set by hand is lost. The intervals of
    // 30 act as whole months, cut to the month's length: 31 March gives 30 April and then 31 May,
    // whereas 60 days would give 30 May.
    EXPECT_TRUE(refresh_due_dates(rules, cache, day(31, 3, 2026), &two, euro(100_dec), euro(22_dec)));
    EXPECT_EQ(cache.table[0].due, day(30, 4, 2026));
    EXPECT_EQ(cache.table[1].due, day(31, 5, 2026));
    // The term and the amounts are part of the comparison too, so changing either one alone is
    // enough to rebuild. The new amounts give (102 + 22) / 2 = 62.
    EXPECT_TRUE(refresh_due_dates(rules, cache, day(31, 3, 2026), &receipts, euro(100_dec), euro(22_dec)));
    EXPECT_TRUE(refresh_due_dates(rules, cache, day(31, 3, 2026), &receipts, euro(102_dec), euro(22_dec)));
    EXPECT_EQ(cache.table[1].amount.second, 62_dec);
    // Taking the term away also counts as a change and leaves an empty table, so no old
    // instalments remain on the document.
    EXPECT_TRUE(refresh_due_dates(rules, cache, day(31, 3, 2026), nullptr, euro(102_dec), euro(22_dec)));
    EXPECT_FALSE(cache.table[0].due.is_set());
}

DBRIRow stored_row(const Amount& price, const Quantity& quantity, std::string_view discount, std::string_view code,
                   const Percent& rate) {
    DBRIRow stored;
    stored.article = "ART";
    stored.unit = "PZ";
    stored.quantity = quantity;
    stored.unit_price = euro(price);
    stored.discount = discount;
    stored.vat_code = code;
    stored.vat_rate = rate;
    return stored;
}

TEST(DocumentTotals, AStoredInvoiceTakesItsFiguresAndKeepsItsInstalments) {
    const CompanyRules rules = euro_rules();
    DBDFRecord head;
    head.date = day(15, 3, 2026);
    head.global_discount = "2";
    // Packing and transport together make the charges of 15 that the first test passes as one
    // amount.
    head.packing_charges = euro(5_dec);
    head.transport_charges = euro(10_dec);
    head.charges_expenses = YesNo::No;
    head.payment_term = "3060";
    head.due_split = 1;
    std::vector<DBRIRow> rows{stored_row(100_dec, 3_dec, "10+5", "22", 22_dec),
                              stored_row(50_dec, 2_dec, "", "10", 10_dec)};
    rows[0].reference_cost = euro(60_dec);
    rows[1].reference_cost = euro(30_dec);
    TBPGRecord two = term(PaymentKind::BankTransfer, 2);
    // The term must carry the code kept in the document. The cache is rebuilt from the stored
    // head, and with a different code the term would look changed at every save.
    two.code = head.payment_term;
    // One entry per row, in the same order. PZ is the fiscal unit of the first article but the
    // second unit of the other, so only the second row converts.
    const ArticleUnits units[] = {{.fiscal = "PZ"}, {.fiscal = "KG", .second = "PZ", .factor = 4_dec}};

    // The document as it was stored before, and the one being saved.
    DBDFRecord stored = head;
    Percent margin;
    // Follows the order that a save needs. The figures come from the head being saved, while the
    // due-date cache comes from the head as stored before, so that the comparison sees what has
    // changed. Only then are the results written to the head and the rows. The stored copy is
    // replaced last; doing it earlier would make every save look unchanged.
    const auto save = [&] {
        const DocumentFigures figures =
            compute_stored_document_figures(rules, {}, head, rows, &two, false, AccountCurrency::Euro, units).value();
        DueDateCache due_dates = stored_due_dates(rules, stored);
        const bool rebuilt = refresh_due_dates(rules, due_dates, head.date, &two,
                                               figures.totals.instalment_taxable(rules), figures.totals.vat);
        store_document_figures(figures, due_dates, head);
        margin = figures.totals.margin;
        for (std::size_t i = 0; i < rows.size(); ++i)
            store_row_figures(figures.rows[i], rows[i]);
        stored = head;
        return rebuilt;
    };
    EXPECT_TRUE(save());
    EXPECT_EQ(head.taxable.second, 364.37_dec);
    EXPECT_EQ(head.vat.second, 68.40_dec);
    EXPECT_EQ(head.total.second, 432.77_dec);
    // The margin is taken on the taxable amount with the charges in it. The cost is 3 × 60 + 2 ×
    // 30 = 240, and (364.37 - 240) / 364.37 is 34.13%.
    EXPECT_EQ(margin, 34.13_dec);
    EXPECT_EQ(head.first_vat_code, "22");
    EXPECT_EQ(head.first_vat_taxable.second, 266.37_dec);
    EXPECT_EQ(head.first_vat.second, 58.60_dec);
    EXPECT_EQ(head.instalments[0].due, day(15, 4, 2026));
    EXPECT_EQ(head.instalments[0].amount.second, 216.39_dec);
    EXPECT_EQ(head.instalments[1].due, day(15, 5, 2026));
    EXPECT_EQ(head.instalments[1].amount.second, 216.38_dec);
    EXPECT_EQ(rows[0].net_unit_value.second, 83.79_dec);
    EXPECT_EQ(rows[0].fiscal_quantity, 3_dec);
    EXPECT_EQ(rows[1].net_unit_value.second, 49_dec);
    // One PZ is 4 KG for this article: 2 × 4 = 8, and the discounted 49 / 4 = 12.25.
    EXPECT_EQ(rows[1].fiscal_quantity, 8_dec);
    EXPECT_EQ(rows[1].fiscal_unit_value.second, 12.25_dec);
    EXPECT_EQ(rows[1].unit_value_with_vat.second, 53.90_dec);

    // The date goes into both heads: the cache is read from the stored one, and the other stands
    // for the document as reopened. The save must then write the same date back.
    stored.instalments[1].due = head.instalments[1].due = day(31, 5, 2026);
    EXPECT_FALSE(save());
    EXPECT_EQ(head.instalments[1].due, day(31, 5, 2026));
    // Moving the document by one day rebuilds the whole table, so the 31 May set by hand gives way
    // to 16 May.
    head.date = day(16, 3, 2026);
    EXPECT_TRUE(save());
    EXPECT_EQ(head.instalments[1].due, day(16, 5, 2026));

    // A document that takes an advance of its own VAT code off its totals.
    head.first_deduction.vat_code = "10";
    head.first_deduction.taxable = euro(50_dec);
    head.first_deduction.vat = euro(5_dec);
    // Date and term are as before, so the changed amounts alone cause this rebuild. The deduction
    // takes 50 + 5 off: 432.77 - 55 = 377.77, whose half, 188.885, rounds up to 188.89 in the
    // first instalment.
    EXPECT_TRUE(save());
    EXPECT_EQ(head.total.second, 377.77_dec);
    EXPECT_EQ(head.instalments[0].amount.second, 188.89_dec);
}

} // namespace
