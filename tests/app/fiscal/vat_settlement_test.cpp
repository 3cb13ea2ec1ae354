// The periodic VAT settlement on the preset company: the figures of a month from its VAT entries, the takings
// apportioned by the purchases for resale, the cash-accounting VAT that falls due after a year, and what a definitive
// settlement stores, whole or not at all.
#include "app/fiscal/settlement/settlement_data.h"
#include "app/fiscal/settlement/settlement_store.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/rules/amounts.h"
#include "records/tables/tbic.h"
#include "records/tables/tblq.h"
#include "records/tables/tbpi.h"
#include "resources/fiscal/vat_settlement.h"
#include "tests/app/fiscal/journal_rows.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <memory>

namespace {

std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text;
}

// The day comes first here, as dates are written in Italy, and the year defaults to 2026, the VAT
// year of these tests.
DayNumber day(int d, int m, int y = 2026) { return DTDayFromYMD(y, m, d); }
// The euro amount is the second of the pair and the first stays empty, which is why the checks
// below read .second.
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// The same account must be named in the company's fixed data and on the purchase entry, or the
// purchase would not count as one for resale.
const Text<10> resale_account("20.01.009");

// A sale with 2200 of VAT and a purchase with 880, so January owes 2200 - 880 = 1320 before any
// pro-rata or interest.
void write_january() {
    write_vat_entry("V1", day(10, 1), true, {{"22", 10000_dec, 2200_dec}});
    write_vat_entry("A1", day(12, 1), false, {{"22", 4000_dec, 880_dec}});
}

/// A cash-accounting invoice still open.
RecordId write_cash_item(DayNumber vat_date, const Amount& vat) {
    DBFDRecord item{};
    item.party = Text<6>("C00001");
    item.document_number = Text<10>("12");
    item.vat_date = vat_date;
    item.vat_register = Text<2>("V1");
    item.register_type = RegisterType::Sales;
    item.kind = DeferralKind::CashBasis;
    // The balance equals the whole VAT, as nothing of the invoice has been settled yet. A stored
    // settlement that finds it overdue brings the balance to zero.
    item.vat = item.balance = euro(vat);
    return must(db::append(item));
}

// Where the target year has no 29 February the date falls back to the 28th and does not run on
// into March. Other dates keep their day.
TEST(SettlementPeriod, TwelveMonthsBeforeTheTwentyNinthOfFebruaryIsTheTwentyEighth) {
    EXPECT_EQ(one_year_before(day(29, 2, 2028)), day(28, 2, 2027));
    EXPECT_EQ(one_year_after(day(29, 2, 2028)), day(28, 2, 2029));
    EXPECT_EQ(one_year_before(day(31, 1)), day(31, 1, 2025));
}

class VatSettlementTest : public testing::Test {
protected:
    VatSettlementTest() : company(company_template()) {
        company.change([](SystemStatus& status) {
            // Periods start on the day after this date, so the first settlement of each test
            // begins on 1 January 2026.
            status.last_settlement_date = day(31, 12, 2025);
            // A debt below this amount is not paid but carried on; the 20 euros of the small debt
            // test fall under it.
            status.minimum_vat_payment = euro(25.82_dec);
        });
    }

    // The period follows from the last settlement, so a successful store moves the next one on by
    // itself. For a period ending on 31 January 2026 the cutoff for overdue items is 31 January
    // 2025.
    SettlementPeriod period(DayNumber last_day) const {
        return {.first_day = session().status.last_settlement_date + 1,
                .last_day = last_day,
                .overdue_cutoff = one_year_before(last_day)};
    }

    // The carried balance has a sign: a credit is positive and a debt negative. It is read from
    // the session at each call, so a settlement worked out after a store sees what that store
    // left.
    SettlementInputs inputs(bool exact = true) const {
        const SystemStatus& status = session().status;
        return {.in_units = !exact,
                .first_period = true,
                .carried_balance = status.period_vat_credit.second,
                .quarterly_interest = status.quarterly_interest,
                .minimum_payment = status.minimum_vat_payment.second};
    }

    /// Reads and works out the settlement of the period up to that day.
    SettlementFigures settle(DayNumber last_day, bool exact = true) {
        // The VAT year stays 2026 even when the period lies in January 2027. The data and the
        // result are kept in the fixture because store() needs both.
        EXPECT_OK(collect_settlement(company_rules(), session().fixed_data, period(last_day), 2026, data, {}));
        settled = settle_period(company_rules(), session().company, false, data, inputs(exact));
        return settled.figures;
    }

    // Call settle() with the same last day first: the figures, the takings and the data come from
    // its last run, while the dates and the VAT year come from the session's status now. On
    // success the value is the number of the new settlement.
    ErrorCode store(DayNumber last_day) {
        const SettlementFigures& f = settled.figures;
        const SystemStatus& status = session().status;
        return store_settlement(company_rules(),
                                {.record = prepare_settlement_record(company_rules(), status, f, Text<30>("Periodo"),
                                                                     status.last_settlement_date + 1, last_day),
                                 .data = &data,
                                 .figures = f,
                                 .takings = settled.takings,
                                 .apportioned_vat = settled.apportioned_vat,
                                 .last_settlement_date = status.last_settlement_date,
                                 .vat_year = status.vat_year.get(),
                                 .overdue_causal = Text<4>("INC")});
    }

    // Reads the archive in order of number, so back() is the settlement stored last.
    std::vector<TBLQRecord> settlements() {
        std::vector<TBLQRecord> found;
        db::Scan<TBLQRecord> scan(VatSettlementKey::by_number);
        for (const TBLQRecord& record : scan)
            found.push_back(record);
        EXPECT_OK(scan.status());
        return found;
    }

    // With a single settlement stored, the tests find its registers in order of code, A1 before
    // V1.
    std::vector<TBPIRecord> summaries() {
        std::vector<TBPIRecord> found;
        db::Scan<TBPIRecord> scan(VatSummaryKey::by_settlement);
        for (const TBPIRecord& record : scan)
            found.push_back(record);
        EXPECT_OK(scan.status());
        return found;
    }

    TestCompany company;
    SettlementData data;
    PeriodSettlement settled;
};

// With a pro-rata of 60 only 880 * 60% = 528 is deducted, leaving 2200 - 528 = 1672. Interest of
// 1% on 1320 adds 13.20 and gives 1333.20. Whole euros change nothing, as the figures have no
// cents.
TEST_F(VatSettlementTest, JanuaryPaysItsVatLessWhatItDeducts) {
    write_january();
    struct Case {
        const char* name;
        bool exact;
        Percent pro_rata;
        Percent interest;
        Amount to_pay;
    };
    const Case cases[] = {
        {"to the cent", true, {}, {}, 1320.00_dec},
        {"in whole euros", false, {}, {}, 1320.00_dec},
        {"pro-rata 60", true, 60_dec, {}, 1672.00_dec},
        {"quarterly at 1%", true, {}, 1_dec, 1333.20_dec},
    };
    for (const Case& c : cases) {
        // Each case sets both the pro-rata and the interest, so an empty value also clears what
        // the case before it left.
        company.change([&](TBUTRecord& firm) { firm.activity_pro_rata[0] = c.pro_rata; });
        company.change([&](SystemStatus& status) { status.quarterly_interest = c.interest; });
        const SettlementFigures f = settle(day(31, 1), c.exact);
        EXPECT_EQ(f.sales_taxable, 10000_dec) << c.name;
        EXPECT_EQ(f.vat_payable, 2200_dec) << c.name;
        EXPECT_EQ(f.to_pay, c.to_pay) << c.name;
        ASSERT_EQ(settled.registers.size(), 2u) << c.name;
        // Only the purchase register can carry a pro-rata, and only when the company has one; it
        // comes first although the sale was written first.
        EXPECT_EQ(settled.registers[0].pro_rata.has_value(), !c.pro_rata.is_zero()) << c.name << ": A1 prints first";
    }
    // Working it out wrote nothing.
    EXPECT_TRUE(settlements().empty());
    // This is what allows the loop to settle January four times: the period moves on only when a
    // settlement is stored.
    EXPECT_TRUE(summaries().empty());
}

TEST_F(VatSettlementTest, ADefinitiveSettlementStoresItsRecordAndSummariesAndMovesThePeriodOn) {
    write_january();
    settle(day(31, 1));
    const ErrorCode stored = store(day(31, 1));
    ASSERT_OK(stored);
    const std::vector<TBLQRecord> stored_settlements = settlements();
    ASSERT_EQ(stored_settlements.size(), 1u);
    const TBLQRecord& settlement = stored_settlements[0];
    // The store's return value is the number of the record it wrote, not just a success code.
    EXPECT_EQ(settlement.head.number.get(), stored.value());
    EXPECT_EQ(settlement.first_day, day(1, 1));
    EXPECT_EQ(settlement.last_day, day(31, 1));
    EXPECT_EQ(settlement.progressive.get(), 1);
    EXPECT_EQ(settlement.vat_payable, 2200_dec);
    EXPECT_EQ(settlement.vat_deducted, 880_dec);
    EXPECT_EQ(settlement.amount_to_pay, 1320_dec);
    const std::vector<TBPIRecord> records = summaries();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].vat_register.view(), "A1");
    EXPECT_EQ(records[0].period_vat.second, 880_dec);
    EXPECT_EQ(records[1].period_taxable.second, 10000_dec);
    // Each summary holds its settlement's number, which ties it to the record above.
    EXPECT_EQ(records[1].settlement.get(), settlement.head.number.get());
    const SystemStatus& status = session().status;
    EXPECT_EQ(status.last_settlement_date, day(31, 1));
    EXPECT_EQ(status.last_vat_progressive.get(), 1);
    EXPECT_EQ(status.last_vat_settlement.get(), settlement.head.number.get());
    // January's 1320 is to be paid in full, so neither a credit nor a debt goes on to February.
    EXPECT_TRUE(status.period_vat_credit.second.is_zero());

    // February starts after January, and a credit is carried.
    write_vat_entry("A1", day(3, 2), false, {{"22", 1000_dec, 220_dec}});
    const SettlementFigures february = settle(day(28, 2));
    EXPECT_EQ(february.vat_deducted, 220_dec);
    // February has no sales: its 220 of deductible VAT is all credit, and a credit is positive
    // here.
    EXPECT_EQ(february.carried_balance(), 220_dec);
}

// 22 of VAT on sales less 2 on purchases leaves 20, under the minimum payment of 25.82. The amount
// stays due, but nothing is to be paid this month.
TEST_F(VatSettlementTest, ASmallDebtIsCarriedToTheNextMonth) {
    write_vat_entry("V1", day(10, 1), true, {{"22", 100_dec, 22_dec}});
    write_vat_entry("A1", day(12, 1), false, {{"22", 10_dec, 2_dec}});
    const SettlementFigures f = settle(day(31, 1));
    EXPECT_EQ(f.amount_due, 20_dec);
    EXPECT_TRUE(f.to_pay.is_zero());
    ASSERT_OK(store(day(31, 1)));
    // The debt is stored as a negative credit, and the next settlement turns it back into a
    // positive previous debit.
    EXPECT_EQ(session().status.period_vat_credit.second, -20_dec);
    const SettlementFigures february = settle(day(28, 2));
    EXPECT_EQ(february.previous_debit, 20_dec);
}

// The shares follow the purchases with their VAT: 1220 and 1100 of 2320, so 52.586% and 47.414%.
// The takings of 4640 split into about 2440 and 2200, which hold 2000 + 440 at 22% and 2000 + 200
// at 10%: 640 of VAT on a taxable 4000.
TEST_F(VatSettlementTest, EachTakingsRegisterApportionsItsOwnByThePurchasesForResale) {
    company.change([](CompanyFixedData& fixed) { fixed.apportioned_purchase_accounts[0] = resale_account; });
    write_vat_entry("A1", day(5, 1), false, {{"22", 1000_dec, 220_dec}, {"10", 1000_dec, 100_dec}}, resale_account);
    // The takings are entered with their VAT included and none stated, and are kept out of the
    // normal VAT totals; their VAT comes from the apportionment alone.
    write_vat_entry("C2", day(20, 1), true, {{"22", 4640_dec, 0_dec, EntryRowFlags::SkipsVatTotals}});
    const SettlementFigures f = settle(day(31, 1));
    ASSERT_EQ(settled.apportionments.size(), 1u);
    const Apportionment& a = settled.apportionments[0].apportionment;
    ASSERT_EQ(a.rates.size(), 2u);
    EXPECT_EQ(a.rates[0].share, 52.586_dec);
    EXPECT_EQ(a.rates[1].share, 47.414_dec);
    EXPECT_EQ(a.vat, 640_dec);
    EXPECT_EQ(settled.apportioned_vat, 640_dec);
    EXPECT_EQ(f.vat_payable, 640_dec);
    EXPECT_EQ(f.sales_taxable, 4000_dec);

    // The takings are kept with the settlement, and the purchases for resale of its period.
    ASSERT_OK(store(day(31, 1)));
    // The takings have no single rate, so their summary is the one of register C2 with a blank VAT
    // code, and it holds the gross 4640.
    bool takings_kept = false;
    for (const TBPIRecord& record : summaries())
        if (record.vat_register.view() == "C2" && record.vat_code.is_blank())
            takings_kept = record.period_taxable.second == 4640_dec;
    EXPECT_TRUE(takings_kept);
    std::vector<ResalePurchaseEntry> table;
    ASSERT_OK(load_resale_purchases(company_rules(), 2026, table));
    ASSERT_EQ(table.size(), 2u);
    // The table keeps the purchases without VAT, 1000, although the shares are worked out on the
    // amounts with VAT.
    EXPECT_EQ(table[0].year_purchases, 1000_dec);
    EXPECT_EQ(session().status.year_apportioned_takings.second, 4640_dec);
    EXPECT_EQ(session().status.apportioned_takings_vat.second, 640_dec);
}

TEST_F(VatSettlementTest, CashAccountingVatFallsDueOnceAfterTwelveMonths) {
    // This item lies exactly on January's cutoff, which is included; the next one is a day later
    // and must wait for February.
    const RecordId old = write_cash_item(day(31, 1, 2025), 100_dec);
    write_cash_item(day(1, 2, 2025), 50_dec);
    const SettlementFigures f = settle(day(31, 1));
    EXPECT_EQ(f.cash_basis_sales_now_payable, 100_dec);
    // There are no sales entries in the period, so the whole VAT payable comes from the overdue
    // item.
    EXPECT_EQ(f.vat_payable, 100_dec);
    ASSERT_EQ(data.overdue.size(), 1u);
    ASSERT_OK(store(day(31, 1)));

    DBFDRecord item;
    std::vector<DBRDRow> rows;
    ASSERT_OK(db::read(item, old));
    ASSERT_OK(db::read_rows(rows, old));
    // The store closes the item and adds a row for the amount that fell due, dated on the last day
    // of the period. The zero balance keeps February from counting it again.
    EXPECT_TRUE(item.balance.second.is_zero());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].document_number.trimmed(), ">12 MESI");
    EXPECT_EQ(rows[0].due_date, day(31, 1));
    EXPECT_EQ(rows[0].vat.second, 100_dec);
    // February sees the later item fall due, and the first not again.
    const SettlementFigures february = settle(day(28, 2));
    EXPECT_EQ(february.cash_basis_sales_now_payable, 50_dec);
}

// Nothing was settled during 2026, so this one period runs from 1 January to 31 December. Its
// credit of 220 is stored as the period's, as the next year's annual credit and as the amount
// available for offsetting, with none of it used.
TEST_F(VatSettlementTest, DecembersCreditIsTheNextYearsAndJanuaryOfThatYearCountsApart) {
    write_vat_entry("A1", day(10, 12), false, {{"22", 1000_dec, 220_dec}});
    settle(day(31, 12));
    ASSERT_OK(store(day(31, 12)));
    const SystemStatus& status = session().status;
    EXPECT_EQ(status.period_vat_credit.second, 220_dec);
    EXPECT_EQ(status.annual_vat_credit_next.second, 220_dec);
    EXPECT_EQ(status.credit_for_offsetting.second, 220_dec);
    EXPECT_TRUE(status.credit_used_in_offsetting.second.is_zero());
    EXPECT_EQ(status.last_vat_progressive.get(), 1);

    // The VAT year is still 2026: January 2027 is numbered among the next year's settlements.
    write_vat_entry("V1", day(15, 1, 2027), true, {{"22", 2000_dec, 440_dec}});
    settle(day(31, 1, 2027));
    ASSERT_OK(store(day(31, 1, 2027)));
    // The current year's counter must stay at 1 while the next year's goes from 0 to 1; a shared
    // counter would have numbered January 2027 as 2.
    EXPECT_EQ(session().status.last_vat_progressive.get(), 1);
    EXPECT_EQ(session().status.last_vat_progressive_next.get(), 1);
    EXPECT_EQ(settlements().back().progressive.get(), 1);
    EXPECT_EQ(settlements().back().vat_year.get(), 2027);
}

TEST_F(VatSettlementTest, AStoreThatFailsOrComesSecondChangesNothing) {
    write_january();
    // Dated before the cutoff of 31 January 2025, so the settlement has to update this item and
    // runs into the lock on it.
    const RecordId held_item = write_cash_item(day(10, 1, 2025), 100_dec);
    settle(day(31, 1));
    SystemStatus before;
    ASSERT_OK(QRMUpdate_Local_Systatus(before));

    // The item is held by another workstation: the settlement's record and summaries are written before it fails.
    OtherWorkstation other(company.database);
    // Held by pointer so that the lock outlives the call that takes it and can be released at a
    // chosen point.
    std::unique_ptr<db::RecordLock> held;
    other.run([&] { held = std::make_unique<db::RecordLock>(DBFDRecord::archive_code, held_item); });
    ASSERT_OK(held->status());
    EXPECT_TRUE(store(day(31, 1)).failed());
    EXPECT_TRUE(settlements().empty());
    EXPECT_TRUE(summaries().empty());
    SystemStatus after;
    ASSERT_OK(QRMUpdate_Local_Systatus(after));
    // The date, the settlement's number and the progressive must all be as before, or the next
    // attempt would start from a period that was never settled.
    EXPECT_EQ(after.last_settlement_date, before.last_settlement_date);
    EXPECT_EQ(after.last_vat_settlement, before.last_vat_settlement);
    EXPECT_EQ(after.last_vat_progressive, before.last_vat_progressive);
    // Without this the second attempt could fail on the lock again and would not reach the check
    // of the last settlement date.
    held.reset();

    // Another workstation settles January meanwhile.
    other.run([&] {
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        status.last_settlement_date = day(31, 1);
        must(QRMWrite_Systatus(status));
    });
    // The store is given 31 December 2025 as the last settlement date while the archive now says
    // 31 January 2026, so it refuses and January is not settled twice.
    EXPECT_EQ(store(day(31, 1)), msg::settlement_changed_meanwhile);
    EXPECT_TRUE(settlements().empty());
}

} // namespace
