/*
 * Checks the accounting rules that approve a posting date, read causal, VAT and withholding codes,
 * limit direct debits and require fixed accounts. Each test opens a company, most of them on the
 * shared text table, and adjusts its status or fixed data before asking. Date tests also pin
 * today's date with `FixedClock`, which must stay alive while the checks run. Many lookups accept
 * a code that is not in the tables, so the expected answers for unknown codes are part of the
 * rules.
 */
#include "app/archives/business_tables.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "resources/archives/rules.h"
#include "tests/app/support/test_company.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

namespace {

// Takes day, month, year, the order used in the table text, and turns it round for `DTDayFromYMD`.
DayNumber day(int d, int m, int y) { return DTDayFromYMD(y, m, d); }

// Register XX is named by causal GE but has no TBRV row, and C00001 and C00002 differ in
// `allows_direct_debit`; tests below depend on both.
constexpr std::string_view tables = R"(
TBRV code=VE last_protocol_date=10/2/2026 last_protocol_date_next=5/1/2027
TBCC code=FV type=4 vat_register=VE
TBCC code=GE type=1 vat_register=XX
TBAI code=22 rate=22 non_deductible=50
TBQC code=PR taxable_share=80 payee_contribution=4
TBQA code=RA rate=20
TBPG code=RID kind=8 instalment_count=1
TBPG code=RB kind=2 instalment_count=1
DBCF code=C00001 payment_term=RID allows_direct_debit=1 name="Ferramenta Alfa"
TBCT code=VT0001 description="Viteria"
DBCF code=C00002 payment_term=RID allows_direct_debit=2
DBSK code=01
DBSK code=01.01.0001
DBSK code=02.01.0001
DBSK code=03.01.0001
)";

// With books closed to 31 January and today fixed at 10 March, both limits are exact: 31 January
// is closed, 1 February is open, and 11 March is too late.
TEST(PostingDates, AgainstTheClockTheYearsAndThePrintedBooks) {
    TestCompany company(tables);
    company.change([](SystemStatus& status) { status.last_closed_day = day(31, 1, 2026); });
    const FixedClock clock({2026, 3, 10});
    EXPECT_EQ(check_posting_date(day(31, 1, 2026), YearEnd::Checked), msg::day_already_closed);
    EXPECT_EQ(check_posting_date(day(1, 2, 2026), YearEnd::Checked), ok);
    EXPECT_EQ(check_posting_date(day(11, 3, 2026), YearEnd::Checked), msg::day_after_today);

    // Another workstation printed the books up to February meanwhile.
    SystemStatus printed = session().status;
    printed.last_closed_day = day(28, 2, 2026);
    ASSERT_OK(QRMWrite_Systatus(printed));
    // Sets the memory copy back to 31 January, older than the record just written. The refusal of
    // 1 February can then come only from the database.
    session().status.last_closed_day = day(31, 1, 2026);
    EXPECT_EQ(check_posting_date(day(1, 2, 2026), YearEnd::Checked), msg::day_already_closed);

    // Without the company's record nothing can be approved.
    session().company_index = 41;
    EXPECT_TRUE(check_posting_date(day(9, 3, 2026), YearEnd::Checked).failed());
    // Starts from dates no fiscal year here would give, to show that a failed read leaves the
    // caller's range alone.
    DayRange dates{day(1, 1, 2000), day(2, 1, 2000)};
    EXPECT_TRUE(get_fiscal_year_dates(dates, FiscalYear::Current).failed());
    EXPECT_EQ(dates.first, day(1, 1, 2000));
}

TEST(PostingDates, TheYearsAsTheDatabaseHoldsThem) {
    TestCompany company;
    DayRange dates;
    ASSERT_OK(get_fiscal_year_dates(dates, FiscalYear::Previous));
    EXPECT_EQ(dates, (DayRange{day(1, 1, 2025), day(31, 12, 2025)}));
    const FixedClock clock({2026, 3, 10});
    EXPECT_EQ(compare_with_today(day(10, 3, 2026)), 0);
    EXPECT_EQ(get_fiscal_year_class(day(1, 1, 2027)), FiscalYearClass::Following);
}

TEST(CausalTables, ReadByCode) {
    TestCompany company(tables);
    EXPECT_EQ(get_tbcc("FV"), CausalType::CustomerInvoice);
    EXPECT_EQ(get_tbcc("ZZ"), std::nullopt);
    // FV leads to register VE, whose last protocol is 10 February 2026. The day before is refused,
    // and that same day is still accepted.
    EXPECT_EQ(check_tbcc_register_date(day(9, 2, 2026), "FV"), msg::day_before_last_protocol);
    EXPECT_EQ(check_tbcc_register_date(day(10, 2, 2026), "FV"), ok);
    // Dates in the following year are held against `last_protocol_date_next`, 5 January 2027.
    // Against the 2026 date this one would have passed.
    EXPECT_EQ(check_tbcc_register_date(day(4, 1, 2027), "FV"), msg::day_before_last_protocol);
    // A causal whose register is missing, like an unknown causal, has no last date to respect and
    // is accepted.
    EXPECT_EQ(check_tbcc_register_date(day(1, 1, 2026), "GE"), ok);
    EXPECT_EQ(check_tbcc_register_date(day(1, 1, 2026), "ZZ"), ok);

    EXPECT_EQ(get_vat_rate("22"), 22_dec);
    EXPECT_EQ(get_vat_rate("99"), 0_dec);
    // Code 22 is half non-deductible, so an amount of 22 gives 22 × 50 / 100 = 11.
    EXPECT_EQ(calc_vat_amount("22", 22_dec), 11_dec);
    EXPECT_EQ(calc_vat_amount("99", 22_dec), 0_dec);
    const AmountPair fee{{}, 1000_dec};
    EXPECT_EQ(calc_withholding_by_tbqc("PR", fee).taxable.second, 800_dec);
    // An unknown code leaves the whole fee taxable, whereas PR takes 80 percent of it.
    EXPECT_EQ(calc_withholding_by_tbqc("ZZ", fee).taxable.second, 1000_dec);
    EXPECT_EQ(calc_withholding_by_tbqa("RA", fee).second, 200_dec);
    // The payee contribution is 4 percent of the full fee of 1000, hence 40; on the taxable 800 it
    // would be 32.
    EXPECT_EQ(calc_withholding_by_tbqc_rate("PR", 100_dec, fee).tax.second, 40_dec);
}

TEST(PaymentTables, DirectDebitsOnlyForCustomersThatAllowThem) {
    TestCompany company(tables);
    TBPGRecord term;
    EXPECT_EQ(get_tbpg("RID", term), 1);
    EXPECT_EQ(term.kind, PaymentKind::DirectDebit);
    // A value of 1 in `allows_direct_debit` refuses and 2 allows. The refusal concerns direct
    // debit terms alone, so the same customer may use RB, and an unknown customer is not stopped.
    EXPECT_EQ(check_tbpg_for_dbcf("RID", "C00001"), msg::customer_not_enabled_for_direct_debit);
    EXPECT_EQ(check_tbpg_for_dbcf("RID", "C00002"), ok);
    EXPECT_EQ(check_tbpg_for_dbcf("RB", "C00001"), ok);
    EXPECT_EQ(check_tbpg_for_dbcf("RID", "C00009"), ok);
    EXPECT_EQ(get_cf_field("C00001"), Text<8>("RID"));
    EXPECT_EQ(get_cf_field("C00009"), std::nullopt);

    // The width of 38 is two columns of 18 around the two dashes, each name padded with spaces.
    // With one name alone there is nothing to join, and the answer is empty.
    EXPECT_EQ(compose_selection_description(38, "C00001", "VT0001", ""), "Ferramenta Alfa   --Viteria           ");
    EXPECT_EQ(compose_selection_description(38, "C00001", "", ""), std::nullopt);
}

TEST(AccountTables, FixedCodesMustNameExistingAccounts) {
    TestCompany company(tables);
    EXPECT_FALSE(check_required_accounts());
    company.change([](CompanyFixedData& fixed) {
        fixed.customer_accounts[0] = "01.01.0001";
        fixed.supplier_accounts[0] = "02.01.0001";
        fixed.sales_vat_account = "03.01.0001";
        fixed.purchases_vat_account = "03.01.0001";
        fixed.takings_vat_account = "03.01.0001";
    });
    EXPECT_TRUE(check_required_accounts());
    EXPECT_TRUE(check_document_accounts());
    // The same accounts stop being enough once integrated accounting is on, as that flag makes the
    // document check ask for more.
    company.change([](SystemStatus& status) { status.flags = StatusFlags::IntegratedAccounting; });
    EXPECT_FALSE(check_document_accounts());

    EXPECT_EQ(find_fixed_account("02.01.0001"), 6);
    // 02.01.0001 is the supplier account and is refused. Being a fixed account is not the reason
    // by itself: 03.01.0001 serves three VAT fields and is still free.
    EXPECT_EQ(check_free_subaccount("02.01.0001"), msg::not_a_free_subaccount);
    EXPECT_EQ(check_free_subaccount("03.01.0001"), ok);
    EXPECT_EQ(get_next_systatus_number(), 1);
}

} // namespace
