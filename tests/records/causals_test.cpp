/*
 * Checks the rules for stock and accounting causals, VAT, withholding and posting dates by calling
 * them directly and comparing the answers with worked figures or message codes. Tests that need
 * company settings take their own CompanyRules from euro_rules(), so a field changed in one test
 * does not reach another. Within a test the order does count: the VAT period and posting date
 * tests alter the rules midway, and later expectations hold for the altered state.
 */
#include "records/rules/causals.h"
#include "records/rules/posting_dates.h"
#include "resources/archives/rules.h"
#include "tests/records/euro_company.h"
#include "tests/support/testing.h"

namespace {

// Takes the parts in day, month, year order and hands them on reversed, so day(1, 3, 2026) is 1
// March, not 3 January.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }
AmountPair euro(const Amount& amount) { return {{}, amount}; }

TBCMRecord stock_causal(StockCausalType type, CausalGoods goods = CausalGoods::Own, YesNo to_invoice = YesNo::Yes) {
    TBCMRecord causal;
    causal.type = type;
    causal.goods = goods;
    causal.is_to_invoice = to_invoice;
    return causal;
}

TEST(StockCausals, KindAndClass) {
    EXPECT_EQ(get_tbcm_kind(stock_causal(StockCausalType::CustomerReturn, CausalGoods::ThirdParty)), 15);
    EXPECT_EQ(get_tbcm_kind(stock_causal(StockCausalType::Sale)), 6);
    EXPECT_EQ(classify_movement_kind(15), MovementClass::Load);
    EXPECT_EQ(classify_movement_kind(22), MovementClass::Unload);
    EXPECT_EQ(classify_movement_kind(23), MovementClass::DepositTransfer);
    EXPECT_EQ(classify_movement_kind(12), MovementClass::WarehouseTransfer);
    EXPECT_EQ(classify_movement_kind(25), MovementClass::None);
    EXPECT_EQ(classify_movement_kind(0), MovementClass::None);
}

TEST(StockCausals, FitTheDocument) {
    const TBCMRecord sale = stock_causal(StockCausalType::Sale);
    const TBCMRecord not_invoiced = stock_causal(StockCausalType::Sale, CausalGoods::Own, YesNo::No);
    const TBCMRecord ret = stock_causal(StockCausalType::CustomerReturn);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::Invoice, sale, false), ok);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::Invoice, not_invoiced, false), msg::causal_does_not_fit_document);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::InvoiceReceipt, ret, false), msg::causal_does_not_fit_document);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::FiscalReceipt, ret, false), msg::causal_does_not_fit_document);
    // The last argument decides this case: the same return on the same fiscal receipt is refused
    // with false and accepted with true.
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::FiscalReceipt, ret, true), ok);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::CreditNote, ret, false), ok);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::CreditNote, sale, false), msg::causal_does_not_fit_document);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::ProForma, ret, false), ok);
    EXPECT_EQ(check_causal_for_doc_type(DocumentKind::DebitNote, sale, false), ok);

    // Deposit code and goods must agree in both directions: 51 takes third-party goods and refuses
    // own ones, while 01 refuses third-party goods.
    EXPECT_EQ(check_causal_deposit_group("51", stock_causal(StockCausalType::Sale, CausalGoods::ThirdParty)), ok);
    EXPECT_EQ(check_causal_deposit_group("01", stock_causal(StockCausalType::Sale, CausalGoods::ThirdParty)),
              msg::deposit_does_not_fit_goods);
    EXPECT_EQ(check_causal_deposit_group("51", sale), msg::deposit_does_not_fit_goods);
}

TEST(AccountingCausals, RegisterSideAndSign) {
    // 0 is a real side and General has none, so a caller must ask whether the optional holds a
    // value, not whether that value is zero.
    EXPECT_EQ(get_causal_register_side(CausalType::SupplierCreditNote), 0);
    EXPECT_EQ(get_causal_register_side(CausalType::Takings), 256);
    EXPECT_EQ(get_causal_register_side(CausalType::General), std::nullopt);
    EXPECT_EQ(is_causal_sign_negative(CausalType::CustomerCreditNote), true);
    EXPECT_EQ(is_causal_sign_negative(CausalType::CustomerInvoice), false);
    EXPECT_EQ(is_causal_sign_negative(CausalType::General), std::nullopt);
    EXPECT_TRUE(is_credit_causal_type(CausalType::SupplierCreditNote));
    EXPECT_FALSE(is_credit_causal_type(CausalType::SupplierInvoice));
}

TEST(Vat, NonDeductiblePartAndPeriod) {
    CompanyRules rules = euro_rules();
    TBAIRecord code;
    code.non_deductible = 40_dec;
    EXPECT_EQ(calc_vat_amount(rules, &code, 22.05_dec), 8.82_dec);
    EXPECT_EQ(calc_vat_amount(rules, nullptr, 22.05_dec), 0_dec);

    const VatPeriodOfDay october = get_vat_period_of_date(rules, day(15, 10, 2026));
    EXPECT_EQ(october.quarter, 4);
    EXPECT_FALSE(october.is_first);
    // euro_rules() counts VAT by quarter, which puts October in quarter 4. Once the flag is set
    // the month is filled and the quarter is 0, so a reader of the result must know which of the
    // two applies.
    rules.has_monthly_vat = true;
    const VatPeriodOfDay january = get_vat_period_of_date(rules, day(3, 1, 2026));
    EXPECT_EQ(january.month, 1);
    EXPECT_EQ(january.quarter, 0);
    EXPECT_TRUE(january.is_first);
}

TEST(Vat, PartiesVatListTotals) {
    const CompanyRules rules = euro_rules();
    using enum VatListCausalFlags;
    VatListTotals totals{};
    // The number before the year sets the sign: 1 adds and 0 subtracts. The day's year picks the
    // slot: the year passed last goes to index 1, the year before it to index 0.
    accumulate_period_balances(rules, 100_dec, 22_dec, day(1, 3, 2026), CausalType::SupplierInvoice,
                               AddsToVatLists | CountsDocuments, VatListKind::VatIncluded, totals, 1, 2026);
    accumulate_period_balances(rules, 50_dec, 0_dec, day(1, 3, 2025), CausalType::CustomerInvoice, AddsToVatLists,
                               VatListKind::OtherExempt, totals, 1, 2026);
    accumulate_period_balances(rules, 30_dec, 6.60_dec, day(2, 3, 2026), CausalType::CustomerInvoice, AddsToVatLists,
                               VatListKind::Taxable, totals, 0, 2026);
    // Outside the lists, or a supplier's credit note: nothing.
    accumulate_period_balances(rules, 7_dec, 1_dec, day(2, 3, 2026), CausalType::CustomerInvoice,
                               AddsToVatLists | OutsideVatLists, VatListKind::Taxable, totals, 1, 2026);
    accumulate_period_balances(rules, 7_dec, 1_dec, day(2, 3, 2026), CausalType::SupplierCreditNote, AddsToVatLists,
                               VatListKind::Taxable, totals, 1, 2026);
    // 100 added and 30 subtracted leave 70, and likewise 22 - 6.60 = 15.40. Had either of the two
    // calls that must do nothing been counted, its 7 would show up here.
    EXPECT_EQ(totals.taxable[1], 70_dec);
    EXPECT_EQ(totals.vat[1], 15.40_dec);
    EXPECT_EQ(totals.exempt[0], 50_dec);
    EXPECT_EQ(totals.documents[1].get(), 1);
    EXPECT_EQ(totals.documents[0].get(), 0);
}

TEST(Withholding, SharesOfAFee) {
    const CompanyRules rules = euro_rules();
    TBQCRecord causal;
    causal.taxable_share = 80_dec;
    causal.payee_contribution = 4_dec;
    const TaxedFee taxed = calc_withholding_by_tbqc(rules, &causal, euro(1000_dec));
    EXPECT_EQ(taxed.taxable, euro(800_dec));
    EXPECT_EQ(taxed.non_taxable, euro(200_dec));
    EXPECT_EQ(calc_withholding_by_tbqc(rules, nullptr, euro(1000_dec)).taxable, euro(1000_dec));

    TBQARecord rate;
    rate.rate = 20_dec;
    EXPECT_EQ(calc_withholding_by_tbqa(rules, &rate, euro(800_dec)), euro(160_dec));
    EXPECT_EQ(calc_withholding_by_tbqa(rules, nullptr, euro(800_dec)), AmountPair());

    // The taxable share comes first: 80 % of 1000 is 800, and 20 % of that is 160. The remainder
    // is what is left of the 800, not of the fee, hence 640.
    const Withholding by_rates = calc_withholding_by_rates(rules, 80_dec, 20_dec, euro(1000_dec));
    EXPECT_EQ(by_rates.tax, euro(160_dec));
    EXPECT_EQ(by_rates.remainder, euro(640_dec));
    // The rate here is the causal's payee_contribution: 4 % of 100 % of 1000 is 40. The causal's
    // own taxable_share of 80 takes no part, or the tax would be 32.
    const Withholding contribution = calc_withholding_by_tbqc_rate(rules, &causal, 100_dec, euro(1000_dec));
    EXPECT_EQ(contribution.tax, euro(40_dec));
    EXPECT_EQ(contribution.remainder, euro(960_dec));
    // A missing causal gives an empty base here, the opposite of calc_withholding_by_tbqc, which
    // then treats the whole fee as taxable.
    EXPECT_EQ(calc_withholding_by_tbqc_rate(rules, nullptr, 100_dec, euro(1000_dec)).taxable, AmountPair());
}

TEST(PostingDates, ByTheYearsAndThePrintedBooks) {
    CompanyRules rules = euro_rules();
    rules.last_closed_day = day(31, 1, 2026);
    const DayNumber today = day(10, 3, 2026);
    const YearEnd checked = YearEnd::Checked;
    EXPECT_EQ(check_posting_date(rules, day(31, 1, 2026), checked, today), msg::day_already_closed);
    EXPECT_EQ(check_posting_date(rules, day(1, 2, 2026), checked, today), ok);
    EXPECT_EQ(check_posting_date(rules, day(10, 3, 2026), checked, today), ok);
    EXPECT_EQ(check_posting_date(rules, day(11, 3, 2026), checked, today), msg::day_after_today);

    // With no closed day and a `today` in 2028, neither of those checks can refuse the days below,
    // which leaves the bounds of the year to decide.
    rules.last_closed_day = {};
    const DayNumber later = day(1, 6, 2028);
    EXPECT_EQ(check_posting_date(rules, day(31, 12, 2025), checked, later), msg::day_before_fiscal_year);
    EXPECT_EQ(check_posting_date(rules, day(2, 1, 2027), YearEnd::Open, later), ok);
    EXPECT_EQ(check_posting_date(rules, day(2, 1, 2027), checked, later), msg::day_after_fiscal_year);
    // A year that runs from July: its end may fall two calendar years after the VAT year.
    rules.current_year = {day(1, 7, 2026), day(30, 6, 2028)};
    EXPECT_EQ(check_posting_date(rules, day(2, 1, 2027), checked, later), ok);
    // This day lies inside the fiscal year, which runs to 30 June 2028, and before `later`; the
    // refusal comes from the VAT years alone.
    EXPECT_EQ(check_posting_date(rules, day(2, 1, 2028), checked, later), msg::day_outside_vat_years);

    rules.selected_year = FiscalYear::Previous;
    EXPECT_EQ(check_posting_date(rules, day(31, 12, 2025), YearEnd::Open, later), ok);
    // Changing current_year above did not move the previous year: 1 January 2025 still falls
    // inside it and 1 January 2026 does not.
    EXPECT_EQ(check_date_in_fiscal_year(rules, day(1, 1, 2026)), msg::day_outside_selected_year);
    EXPECT_EQ(check_date_in_fiscal_year(rules, day(1, 1, 2025)), ok);
}

TEST(PostingDates, ClassesOfYearAndDay) {
    const CompanyRules rules = euro_rules();
    EXPECT_EQ(get_fiscal_year_class(rules, day(5, 5, 2026)), FiscalYearClass::Current);
    EXPECT_EQ(get_fiscal_year_class(rules, day(5, 5, 2027)), FiscalYearClass::Following);
    EXPECT_EQ(get_fiscal_year_class(rules, day(5, 5, 2025)), FiscalYearClass::Other);
    EXPECT_EQ(compare_with_today(day(1, 1, 2026), day(2, 1, 2026)), -1);
    EXPECT_EQ(compare_with_today(day(2, 1, 2026), day(2, 1, 2026)), 0);
    EXPECT_TRUE(is_on_or_after_date(day(1, 1, 2026), day(1, 1, 2026)));
    EXPECT_FALSE(is_on_or_after_date({}, day(1, 1, 2026)));
}

} // namespace
