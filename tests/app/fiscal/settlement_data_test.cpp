// The settlement of a period from the VAT registers' definitive prints, on the preset company: the registers must stop
// at one day, a provisional period read from the journal after each register's print, a definitive one from the
// running summaries, the closing of the period whole or not at all, the return's data and its letter-spaced boxes,
// and a year of monthly periods against a computation of its own.
#include "app/archives/amounts.h"
#include "app/fiscal/settlement/registers_settlement.h"
#include "app/fiscal/vat_year/annual_settlement.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbfd.h"
#include "records/rules/amounts.h"
#include "records/tables/tbic.h"
#include "records/tables/tbpi.h"
#include "records/tables/tbrv.h"
#include "resources/fiscal/registers.h"
#include "resources/fiscal/settlement_data.h"
#include "resources/fiscal/vat_models.h"
#include "tests/app/fiscal/journal_rows.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/sandbox.h"
#include "tests/support/testing.h"

#include <map>
#include <random>
#include <sstream>

namespace {

std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text;
}

// Takes the day first, as dates are written here, and turns it round for the runtime's year-first
// call.
DayNumber day(int d, int m, int y = 2026) { return DTDayFromYMD(y, m, d); }
// The amount goes into the second half of the pair and the first stays empty, which is why the
// checks below read `second`.
AmountPair euro(const Amount& amount) { return {{}, amount}; }
Amount cents(std::int64_t units) { return Amount::from_units(units, 2); }

/// With two decimals and a point, as the computation of the test prints it.
std::string two_decimals(const Amount& amount) {
    // The text must match the Python program's output character for character. Thus 1320 becomes
    // 1320.00, and 808.5, with one digit after the point, gets one more zero.
    if (amount.is_zero())
        return "0.00";
    Amount rounded = amount;
    // Rounding comes before the padding because the count of missing zeros is unsigned: three
    // decimals would make it wrap round to a huge number.
    must(DNRound(2, Rounding::HalfUp, rounded));
    std::string text = DNToText(rounded);
    std::ranges::replace(text, ',', '.');
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return text + ".00";
    return text + std::string(2 - (text.size() - point - 1), '0');
}

const Text<10> resale_account("20.01.009");

/// A register's running summary at a code grows as its definitive print would make it grow.
void add_running(const char* vat_register, const char* code, const Amount& taxable, const Amount& vat,
                 std::int32_t settlement = 0, const Amount& eu_taxable = {}, const Amount& out_of_scope = {}) {
    // Finds the summary of that register, code and settlement and adds to it, or starts a new one,
    // so repeated calls for one key pile up in one record. Settlement 0 is the running summary,
    // and any other number stands for a settlement already stored.
    TBPIRecord summary{};
    const RecordId id =
        must(db::find(summary, VatSummaryKey::by_settlement, Int32(settlement), Text<2>(vat_register), Text<4>(code)));
    if (id == 0) {
        summary = TBPIRecord{};
        summary.vat_register = Text<2>(vat_register);
        summary.vat_code = Text<4>(code);
        summary.settlement = settlement;
        summary.vat_year = 2026;
    }
    const auto add = [](const Amount& amount, AmountPair& pair) {
        add_amount_cur(company_rules(), amount, pair.second);
    };
    add(taxable, summary.period_taxable);
    add(vat, summary.period_vat);
    add(eu_taxable, summary.period_eu_taxable);
    add(out_of_scope, summary.period_out_of_scope);
    // An id of zero means that the search found nothing, so the record is new. Otherwise the grown
    // record replaces the one it was read from.
    must(id == 0 ? db::append(summary) : db::put(summary, id));
}

// Appends without looking for an existing record, unlike the running summaries above, so a second
// call with the same key adds a second record.
void write_resale_purchases(const char* code, std::int32_t settlement, std::int16_t year, const Amount& taxable) {
    TBICRecord purchases{};
    purchases.vat_code = Text<4>(code);
    purchases.settlement = settlement;
    purchases.vat_year = year;
    purchases.taxable = euro(taxable);
    must(db::append(purchases));
}

/// Every register printed definitively to that day, but `behind` to another.
void print_registers_to(DayNumber to, const char* behind = nullptr, DayNumber other = {}) {
    // The registers are copied out first and written after the scan has ended, so that no record
    // changes under the walk.
    std::vector<std::pair<RecordId, TBRVRecord>> registers;
    db::Scan<TBRVRecord> scan(VatRegisterKey::by_code);
    for (const TBRVRecord& r : scan)
        registers.emplace_back(scan.id(), r);
    must(scan.status());
    for (auto& [id, r] : registers) {
        // With `behind` null every register gets the same day. With a code but no other day, that
        // register is left with an empty date, as if never printed.
        r.last_printed_date = behind && r.code.view() == behind ? other : to;
        must(db::put(r, id));
    }
}

template <class Record, class Key>
std::vector<Record> all(Key key) {
    std::vector<Record> records;
    db::Scan<Record> scan(key);
    for (const Record& record : scan)
        records.push_back(record);
    EXPECT_OK(scan.status());
    return records;
}

class SettlementDataTest : public testing::Test {
protected:
    // The last settlement on 31 December 2025 makes the first period start on 1 January 2026. The
    // minimum of 25.82 decides whether a debt is paid or carried forward.
    SettlementDataTest() : company(company_template()) {
        company.change([](SystemStatus& status) {
            status.last_settlement_date = day(31, 12, 2025);
            status.minimum_vat_payment = euro(25.82_dec);
        });
    }

    /// Reads and works the period out up to that day, as the window's run does.
    SettlementFigures settle(bool definitive, DayNumber last_day, const Amount& credit_used_now = {}) {
        // The period has no first day of its own in the arguments: it starts the day after the
        // last settlement in the session, so closing a period is what moves the next call on.
        const SystemStatus& status = session().status;
        // Kept in the fixture because `close` reads the credit used from it later.
        request = {.definitive = definitive, .last_day = last_day, .credit_used_now = credit_used_now};
        EXPECT_OK(collect_registers_settlement(company_rules(), session().fixed_data, status, definitive,
                                               status.last_settlement_date + 1, last_day, data, {}));
        settled = settle_registers(company_rules(), data,
                                   registers_settlement_inputs(company_rules(), status, request, last_day));
        return settled.figures;
    }

    // Needs a call to `settle` first, since it closes with the data, result and request that call
    // left behind. It does not collect them again, which lets a test change the database in
    // between.
    ErrorCode close(DayNumber last_day) {
        return close_registers_period(company_rules(), registers_period_closing(session().status, last_day, data,
                                                                                settled, request.credit_used_now));
    }

    const RegisterVatSummary& summary_of(const char* code) const {
        for (const SettlementRegister& r : data.collected.registers)
            if (r.record.code.view() == code)
                return r.summary;
        // A missing code is a test failure, yet the function must still return a reference, so it
        // gives the first register's summary.
        ADD_FAILURE() << "no register " << code;
        return data.collected.registers.front().summary;
    }

    TestCompany company;
    // This and the next two members are what the latest `settle` left, and each new call replaces
    // them.
    RegistersSettlementRequest request;
    RegistersSettlementData data;
    RegistersSettlement settled;
};

TEST_F(SettlementDataTest, TheRegistersMustHaveBeenPrintedToOneDay) {
    struct Case {
        const char* name;
        DayNumber all;
        const char* behind;
        DayNumber other;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"all to January", day(31, 1), nullptr, {}, ok},
        {"one to February", day(31, 1), "C1", day(28, 2), msg::vat_registers_not_printed},
        {"one never printed", day(31, 1), "C2", {}, msg::vat_registers_not_printed},
        {"none printed", {}, nullptr, {}, msg::vat_registers_not_printed},
    };
    for (const Case& c : cases) {
        // Each case rewrites the date of every register, so nothing is left over from the case
        // before.
        print_registers_to(c.all, c.behind, c.other);
        std::optional<DayNumber> printed;
        EXPECT_EQ(check_registers_same_print_date(printed), c.expected) << c.name;
        // The day is handed out only on success: on a refusal the optional must stay empty.
        EXPECT_EQ(printed.has_value(), c.expected == ok) << c.name;
        if (printed) {
            EXPECT_EQ(*printed, c.all) << c.name;
        }
    }
}

TEST_F(SettlementDataTest, AProvisionalPeriodTakesTheJournalAndWhatNoPrintHasCounted) {
    // Purchases booked on this account count as bought for resale, and their rates decide how the
    // takings are shared out.
    company.change([](CompanyFixedData& fixed) { fixed.apportioned_purchase_accounts[0] = resale_account; });
    TBRVRecord second_takings{};
    second_takings.code = Text<2>("C3");
    second_takings.description = Text<40>("Corrispettivi ventilati bis");
    second_takings.type = RegisterType::ApportionedTakings;
    must(db::append(second_takings));
    // The registers of takings and of purchases were printed to 10 January: what they printed is in their running
    // summaries already, and only what comes after it is apportioned here.
    print_registers_to(day(10, 1));
    write_vat_entry("V1", day(15, 1), true, {{"22", 10000_dec, 2200_dec}});
    write_vat_entry("A1", day(12, 1), false, {{"22", 4000_dec, 880_dec}});
    // Dated before the print of 10 January, this purchase is already in the running purchases
    // written below, so it must not count twice for the shares. Its 220.00 of VAT is still
    // deducted in the period.
    write_vat_entry("A1", day(3, 1), false, {{"22", 1000_dec, 220_dec}}, resale_account);
    write_vat_entry("A1", day(14, 1), false, {{"10", 1000_dec, 100_dec}}, resale_account);
    // Takings of a day already printed: they stay out of the first computation and come in later
    // through the company's status.
    write_vat_entry("C2", day(5, 1), true, {{"22", 1220_dec, 0_dec, EntryRowFlags::SkipsVatTotals}});
    write_vat_entry("C2", day(20, 1), true, {{"22", 2440_dec, 0_dec, EntryRowFlags::SkipsVatTotals}});
    write_vat_entry("C3", day(21, 1), true, {{"22", 2200_dec, 0_dec, EntryRowFlags::SkipsVatTotals}});
    // The year's running purchases for resale count; a stored settlement's and last year's do not.
    write_resale_purchases("22", 0, 2026, 1000_dec);
    write_resale_purchases("22", 4, 2026, 9000_dec);
    write_resale_purchases("10", 0, 2025, 9000_dec);
    // An invoice of the period whose VAT is deferred, and a collection of an older one.
    DBFDRecord item{};
    item.vat_date = day(16, 1);
    item.vat_register = Text<2>("V1");
    item.register_type = RegisterType::Sales;
    item.vat = item.balance = euro(100_dec);
    // The id ties the collection below to this deferred item.
    const RecordId deferred = must(db::append(item));
    DBRDRow collection{};
    collection.head.master = deferred;
    collection.head.number = 1;
    // The collection's date lies in January, so its 40.00 becomes payable in this period.
    collection.due_date = day(25, 1);
    collection.register_type = RegisterType::Sales;
    collection.vat = euro(40_dec);
    must(db::append(collection));

    const SettlementFigures f = settle(false, day(31, 1));
    // 4,640.00 of takings after the prints, shared by 1,000.00 at 22% and 1,000.00 at 10%, in the first register.
    EXPECT_EQ(data.takings, 4640_dec);
    ASSERT_TRUE(settled.apportionment);
    ASSERT_EQ(settled.apportionment->rates.size(), 2u);
    // Each rate weighs with its purchases plus their VAT: 1,220.00 at 22% and 1,100.00 at 10%. The
    // first share is 1,220 / 2,320, or 52.586%.
    EXPECT_EQ(settled.apportionment->rates[0].share, 52.586_dec);
    // Of the 4,640.00, 2,440.00 falls to 22% and holds 440.00 of VAT, and 2,200.00 falls to 10%
    // and holds 200.00.
    EXPECT_EQ(settled.apportionment->vat, 640_dec);
    EXPECT_EQ(summary_of("C2").vat, 640_dec);
    EXPECT_EQ(summary_of("C2").ordinary_taxable, 4000_dec) << "the takings joined the taxable, less their VAT";
    // The apportioned VAT goes to one register of takings as a whole, not to each for its own
    // part.
    EXPECT_TRUE(summary_of("C3").vat.is_zero());
    EXPECT_EQ(data.deferred.deferred_vat, 100_dec);
    EXPECT_EQ(data.deferred.payable_vat, 40_dec);
    // 10,000.00 from the sales register and 4,000.00 from the takings without their VAT.
    EXPECT_EQ(f.sales_taxable, 14000_dec);
    EXPECT_EQ(f.vat_payable, 2780_dec) << "2,200.00 and 640.00 apportioned, less 100.00 deferred, and 40.00 collected";
    // 880.00, 220.00 and 100.00: the three purchases count whatever their register's last print.
    EXPECT_EQ(f.vat_deducted, 1200_dec);
    EXPECT_EQ(f.to_pay, 1580_dec);
    // Working it out wrote nothing.
    EXPECT_TRUE(all<TBPIRecord>(VatSummaryKey::by_register).empty());
    // The date must not move either, or the next `settle` would start from February.
    EXPECT_EQ(session().status.last_settlement_date, day(31, 12, 2025));

    // The takings of 5 January that the print kept are the period's as well.
    company.change([](SystemStatus& status) { status.period_apportioned_takings = euro(1220_dec); });
    const SettlementFigures with_printed = settle(false, day(31, 1));
    // 4,640.00 from the journal and 1,220.00 from the status.
    EXPECT_EQ(data.takings, 5860_dec);
    ASSERT_TRUE(settled.apportionment);
    // The shares are unchanged, so the VAT grows with the takings: 5,860.00 × 640 / 4,640 gives
    // 808.28 after rounding.
    EXPECT_EQ(settled.apportionment->vat, 808.28_dec);
    // The sum payable before, 2,780.00, grows by the same 168.28 as the apportioned VAT.
    EXPECT_EQ(with_printed.vat_payable, 2948.28_dec);
}

// Adds to the base fixture a January whose figures come from the summaries and the status, with no
// journal entries at all. Both tests that close the period and the one that only works it out
// start from these numbers.
class DefinitiveSettlementDataTest : public SettlementDataTest {
protected:
    DefinitiveSettlementDataTest() {
        // January as the registers' prints left it: sales with EU and out-of-scope parts, a stored settlement's
        // summary apart, purchases, takings and the deferred VAT of the period.
        add_running("V1", "22", 10500_dec, 2200_dec, 0, 300_dec, 200_dec);
        // Settlement 3 gives this summary another key, so it does not merge with the one above.
        // The tests check that it is neither counted nor reset.
        add_running("V1", "22", 5000_dec, 1100_dec, 3);
        add_running("A1", "22", 4000_dec, 880_dec);
        // Equal purchases at 22% and 10% give the same shares as in the provisional test, so
        // takings of 4,640.00 again hold 640.00 of VAT.
        write_resale_purchases("22", 0, 2026, 1000_dec);
        write_resale_purchases("10", 0, 2026, 1000_dec);
        company.change([](SystemStatus& status) {
            // The year's figures start from values other than zero, so that a closing that
            // overwrote them instead of adding would be seen.
            status.period_apportioned_takings = euro(4640_dec);
            status.year_apportioned_takings = euro(1000_dec);
            status.apportioned_takings_vat = euro(100_dec);
            status.period_deferred_vat = euro(50_dec);
            status.period_payable_vat = euro(20_dec);
            status.period_deferred_credit = euro(30_dec);
            status.period_deductible_credit = euro(10_dec);
            status.total_deferred_vat = euro(5_dec);
            status.credit_for_offsetting = euro(500_dec);
        });
        print_registers_to(day(31, 1));
    }
};

TEST_F(DefinitiveSettlementDataTest, ADefinitivePeriodTakesTheRunningSummariesAndThePeriodsTakings) {
    const SettlementFigures f = settle(true, day(31, 1));
    EXPECT_EQ(summary_of("V1").vat, 2200_dec) << "the stored settlement's summary is not the period's";
    // The register's 10,500.00 less 300.00 of EU sales and 200.00 out of scope.
    EXPECT_EQ(summary_of("V1").ordinary_taxable, 10000_dec);
    EXPECT_EQ(summary_of("V1").integrative_taxable, 300_dec);
    ASSERT_TRUE(settled.apportionment);
    EXPECT_EQ(settled.apportionment->takings, 4640_dec);
    EXPECT_EQ(summary_of("C2").vat, 640_dec);
    EXPECT_EQ(summary_of("C2").ordinary_taxable, 4000_dec);
    // 10,000.00, the 300.00 of EU sales and 4,000.00 of takings. The 200.00 out of scope stays
    // out.
    EXPECT_EQ(f.sales_taxable, 14300_dec);
    EXPECT_EQ(f.vat_payable, 2810_dec) << "2,200.00 and 640.00 apportioned, less 50.00 deferred, and 20.00 chargeable";
    EXPECT_EQ(f.vat_deducted, 860_dec) << "880.00, less 30.00 deferred, and 10.00 deductible";
    EXPECT_EQ(f.to_pay, 1950_dec);
}

TEST_F(DefinitiveSettlementDataTest, ClosingThePeriodMovesItIntoTheYear) {
    settle(true, day(31, 1), 60_dec);
    // The statement was printed on the sales register's numbered sheets, to page 12.
    TBRVRecord numbering;
    // The search fills the record and returns its id, which the closing needs to know whose page
    // number to write.
    const RecordId sales = must(db::find(numbering, VatRegisterKey::by_code, Text<2>("V1")));
    // The closing is built here and not through `close`, because the register and page have to be
    // set before it runs.
    RegistersPeriodClosing closing =
        registers_period_closing(session().status, day(31, 1), data, settled, request.credit_used_now);
    closing.numbering_register = sales;
    closing.last_page = 12;
    ASSERT_OK(close_registers_period(company_rules(), closing));
    // Read again, since the copy in hand dates from before the closing.
    ASSERT_OK(db::read(numbering, sales));
    EXPECT_EQ(numbering.last_printed_page.get(), 12);
    const SystemStatus& status = session().status;
    EXPECT_EQ(status.last_settlement_date, day(31, 1));
    EXPECT_TRUE(status.period_vat_credit.second.is_zero()) << "the debt was paid";
    EXPECT_EQ(status.credit_used_in_offsetting.second, 60_dec);
    EXPECT_TRUE(status.period_apportioned_takings.second.is_zero());
    // The year's 1,000.00 grows by the period's 4,640.00.
    EXPECT_EQ(status.year_apportioned_takings.second, 5640_dec);
    // 100.00 from before and the 640.00 apportioned now.
    EXPECT_EQ(status.apportioned_takings_vat.second, 740_dec);
    // 5.00 from before, plus 50.00 deferred in January, less 20.00 that became payable.
    EXPECT_EQ(status.total_deferred_vat.second, 35_dec);
    // Nothing from before, plus 30.00 deferred, less 10.00 that became deductible.
    EXPECT_EQ(status.total_deferred_credit.second, 20_dec);
    for (const AmountPair* period : {&status.period_deferred_vat, &status.period_payable_vat,
                                     &status.period_deferred_credit, &status.period_deductible_credit})
        EXPECT_TRUE(period->second.is_zero());
    // The scan meets running and stored summaries together, so the stored one is told apart first
    // and skipped after its check.
    for (const TBPIRecord& summary : all<TBPIRecord>(VatSummaryKey::by_register)) {
        if (summary.settlement.get() != 0) {
            EXPECT_EQ(summary.period_vat.second, 1100_dec) << "a stored settlement's summary stays";
            continue;
        }
        // The period's amounts go back to zero because they have moved into the year's fields,
        // checked next for the sales register.
        EXPECT_TRUE(summary.period_taxable.second.is_zero() && summary.period_vat.second.is_zero() &&
                    summary.period_eu_taxable.second.is_zero() && summary.period_out_of_scope.second.is_zero());
        if (summary.vat_register.view() == "V1") {
            EXPECT_EQ(summary.year_taxable.second, 10500_dec);
            EXPECT_EQ(summary.year_eu_taxable.second, 300_dec);
            EXPECT_EQ(summary.year_out_of_scope.second, 200_dec);
        }
    }
    // February starts from nothing left of January.
    print_registers_to(day(28, 2));
    // The closing moved the last settlement to 31 January, so this period starts on 1 February.
    const SettlementFigures february = settle(true, day(28, 2));
    EXPECT_TRUE(february.vat_payable.is_zero());
    // With the period's takings back at zero there is nothing to share out, even though the
    // purchases for resale are still on file.
    EXPECT_FALSE(settled.apportionment);
}

TEST_F(DefinitiveSettlementDataTest, AClosingThatFailsOrComesSecondChangesNothing) {
    // The purchases' running summary cannot be written: the company's figures are written before it fails.
    TBPIRecord purchases;
    const RecordId spoilt =
        must(db::find(purchases, VatSummaryKey::by_settlement, Int32(0), Text<2>("A1"), Text<4>("22")));
    // The code marks this one record so that the trigger below can recognise it. It is written
    // before the trigger exists, or this very write would be refused.
    purchases.vat_code = Text<4>("SPLT");
    must(db::put(purchases, spoilt));
    // The session leaves the database while the trigger is put into the file directly, and logs in
    // again afterwards.
    QRMLogout();
    run_sql_on_file(company.database.location.address,
                    "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('SPLT' AS BLOB)) > 0 "
                    "BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    company.database.log_in();
    settle(true, day(31, 1));
    // A copy, not a reference, because the session's status may change while the closings are
    // tried.
    const SystemStatus before = session().status;
    const auto unchanged = [&](const char* name) {
        SystemStatus now;
        // Reads the status from the database and not from the session, so a half-written closing
        // would be noticed. The assertion leaves just this lambda, not the test.
        ASSERT_OK(QRMUpdate_Local_Systatus(now));
        EXPECT_EQ(now.last_settlement_date, before.last_settlement_date) << name;
        EXPECT_EQ(now.period_apportioned_takings.second, 4640_dec) << name;
        EXPECT_EQ(now.period_deferred_vat.second, 50_dec) << name;
        // Had any summary been moved into the year before the failure, its year's taxable would no
        // longer be zero.
        for (const TBPIRecord& summary : all<TBPIRecord>(VatSummaryKey::by_register))
            EXPECT_TRUE(summary.year_taxable.second.is_zero()) << name;
    };
    // The settlement worked out above serves for all three attempts to close. From here on it is
    // what the database has changed behind.
    EXPECT_TRUE(close(day(31, 1)).failed());
    unchanged("a summary that cannot be written");
    // Without the trigger the summary can be written again, so the refusals that follow have to
    // come from the check for changed data.
    run_sql_on_file(company.database.location.address, "DROP TRIGGER spoil");

    OtherWorkstation other(company.database);
    // Another workstation prints a register further meanwhile.
    other.run([] { print_registers_to(day(31, 1), "V1", day(28, 2)); });
    // The figures were collected when V1 stood at 31 January, so its new date must make the
    // closing refuse.
    EXPECT_EQ(close(day(31, 1)), msg::settlement_data_changed_meanwhile);
    unchanged("a register printed further");
    // Puts the register back, so that the next refusal can have no other cause than the status.
    other.run([] { print_registers_to(day(31, 1)); });

    // Or settles January.
    other.run([] {
        // Takes the status fresh from the database and changes its date alone, leaving the January
        // figures as they were.
        SystemStatus status;
        must(QRMUpdate_Local_Systatus(status));
        status.last_settlement_date = day(31, 1);
        must(QRMWrite_Systatus(status));
    });
    EXPECT_EQ(close(day(31, 1)), msg::settlement_data_changed_meanwhile);
    // The shared check cannot be used here, since the other workstation did move the settlement
    // date. The takings show that this closing wrote nothing of its own.
    SystemStatus now;
    ASSERT_OK(QRMUpdate_Local_Systatus(now));
    EXPECT_EQ(now.period_apportioned_takings.second, 4640_dec);
}

TEST_F(SettlementDataTest, TheReturnCarriesTheFiguresAndTheTaxpayerInItsBoxes) {
    company.change([](TBUTRecord& firm) {
        firm.name = Text<40>("Ferramenta Alfa Srl");
        firm.tax_code = Text<16>("01234567890");
        firm.vat_number = Text<12>("01234567890");
    });
    write_vat_entry("V1", day(10, 1), true, {{"22", 10000_dec, 2200_dec}});
    write_vat_entry("A1", day(12, 1), false, {{"22", 4000_dec, 880_dec}});
    const SettlementFigures f = settle(false, day(31, 1), 0_dec);
    // A monthly period carries quarter 0, which later leaves the quarter's box blank.
    const VatPeriodOfDay january{.month = 1, .quarter = 0, .is_first = true};
    const TBDPRecord record = settlement_return_record(company_rules(), session().company, 2026, january, f);
    EXPECT_EQ(record.kind.get(), VatReturnKind::Periodic);
    EXPECT_EQ(record.name.trimmed(), "Ferramenta Alfa Srl");
    // A firm that is not a natural person has its name in one field, and the surname stays empty.
    EXPECT_TRUE(record.surname.is_blank());
    EXPECT_EQ(record.year.get(), 2026);
    EXPECT_EQ(record.month.get(), 1);
    EXPECT_EQ(record.currency.get(), ReturnCurrency::Euro);
    EXPECT_EQ(record.is_correction.get(), YesNo::No);
    EXPECT_EQ(record.is_signed.get(), YesNo::Yes);
    EXPECT_EQ(record.sales, 10000_dec);
    EXPECT_EQ(record.vat_payable, 2200_dec);
    EXPECT_EQ(record.vat_deducted, 880_dec);
    // 2,200.00 less 880.00.
    EXPECT_EQ(record.period_debit, 1320_dec);
    EXPECT_EQ(record.amount_to_pay, 1320_dec) << "the amount due";
    EXPECT_EQ(record.amount_paid, 1320_dec) << "what is paid, above the minimum";

    // The same figures are used again with a person as taxpayer, so any difference in the record
    // comes from the firm's data.
    company.change([](TBUTRecord& firm) {
        firm.is_natural_person = YesNo::Yes;
        firm.surname = Text<40>("Rossi");
        firm.first_name = Text<40>("Mario");
    });
    const TBDPRecord person = settlement_return_record(company_rules(), session().company, 2026, january, f);
    EXPECT_TRUE(person.name.is_blank());
    EXPECT_EQ(person.surname.trimmed(), "Rossi");
    EXPECT_EQ(person.first_name.trimmed(), "Mario");

    set_print_precisions();
    bands::lidi::Diiv band;
    fill_declaration_band(company_rules(), session().company, 2026, january, f, band);
    // Set after the band has been filled, so that the value stands, and before the spacing, which
    // turns the amounts into text.
    band.special_credits = 12345678901234_dec;
    fill_spaced_form_fields(band);
    EXPECT_EQ(band.name.trimmed(), "Rossi Mario");
    // Each character takes two places, a space and itself, so a year of four digits fills eight.
    EXPECT_EQ(band.spaced_year.view(), " 2 0 2 6");
    EXPECT_EQ(band.spaced_month.view(), " 0 1");
    EXPECT_TRUE(band.spaced_quarter.is_blank());
    EXPECT_EQ(band.spaced_euro.view(), " X");
    EXPECT_EQ(band.spaced_tax_code.trimmed(), " 0 1 2 3 4 5 6 7 8 9 0");
    // The box is 26 wide and holds 13 characters. The seven of 1320,00 take 14 places, and 12
    // spaces push them to the right.
    EXPECT_EQ(band.spaced_to_pay.view(), std::string(12, ' ') + " 1 3 2 0 , 0 0");
    EXPECT_EQ(band.spaced_period_credit.view(), std::string(18, ' ') + " 0 , 0 0");
    // With its decimals the number has 17 characters and would need 34 places. The box is filled
    // with asterisks, not with a number cut short.
    EXPECT_EQ(band.spaced_special_credits.view(), std::string(26, '*')) << "too long for its box";
    EXPECT_EQ(letter_spaced("AB"), " A B");
}

/// What a year's register prints leave: each month's entries in the registers' running summaries.
struct MonthEntry {
    int month;
    // False means a purchase. The flag picks the register, V1 or A1, and the word in the Python
    // program's input.
    bool sales;
    const char* code;
    Amount taxable;
    Amount vat;
};

std::vector<MonthEntry> generated_year() {
    // The fixed seed repeats the same year at each run. The expected figures are worked out from
    // these same entries, so the test does not depend on which amounts are drawn.
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::int64_t> taxable_cents(1000, 500000);
    const std::pair<const char*, int> rates[] = {{"22", 22}, {"10", 10}, {"4", 4}};
    std::vector<MonthEntry> entries;
    for (int month = 1; month <= 12; ++month)
        for (int n = 0; n < 6; ++n) {
            const auto& [code, rate] = rates[random() % 3];
            // Purchases outweigh sales in some months, so that a credit is carried and then used up.
            const bool sales = n % 2 == 0;
            const std::int64_t drawn = taxable_cents(random);
            // Purchases are three times the draw in April, August and December and a third of it,
            // cut to whole cents, in the other months: a draw of 10.00 gives 30.00 or 3.33.
            const std::int64_t taxable = sales ? drawn : month % 4 == 0 ? drawn * 3 : drawn / 3;
            // The 50 added before the division rounds half a cent up: 10.15 at 10% is 1015 × 10 +
            // 50, over 100, which gives 102 cents. This holds because the amounts are never
            // negative.
            entries.push_back({month, sales, code, cents(taxable), cents((taxable * rate + 50) / 100)});
        }
    // November, after a month that paid, owes 20.00: too little to pay, so December starts from that debt.
    std::erase_if(entries, [](const MonthEntry& e) { return e.month == 11; });
    // 22.00 less 2.00 leaves 20.00, below the minimum of 25.82 set in the fixture.
    entries.push_back({11, true, "22", 100_dec, 22_dec});
    entries.push_back({11, false, "22", 10_dec, 2_dec});
    return entries;
}

TEST_F(SettlementDataTest, AYearOfMonthlyPeriodsAgreesWithADecimalComputationAndTheNextYearStartsFromItsCredit) {
    const std::vector<MonthEntry> entries = generated_year();
    std::ostringstream input;
    // The first line is the minimum payment and must equal the one in the fixture's status. Each
    // line after it is an entry: month, kind, taxable and VAT.
    input << "25.82\n";
    for (const MonthEntry& e : entries)
        input << e.month << (e.sales ? " sales " : " purchases ") << DNToText(e.taxable) << ' ' << DNToText(e.vat)
              << '\n';
    std::string text = input.str();
    // The runtime writes decimals with a comma, while the program is given a point.
    std::ranges::replace(text, ',', '.');
    const ProgramResult expected = run_python("tests/app/fiscal/monthly_settlements.py", {}, text);
    ASSERT_EQ(expected.exit_code, 0) << expected.errors;

    std::ostringstream actual;
    // The months must run in order, since each closing leaves the balance and the date from which
    // the next month starts. Within a month the provisional result comes first, while the
    // registers still stand at the previous month's print.
    for (int month = 1; month <= 12; ++month) {
        const DayNumber last_day = day(DTDaysInMonth(month, 2026), month);
        for (const MonthEntry& e : entries)
            if (e.month == month)
                write_vat_entry(e.sales ? "V1" : "A1", day(10, month), e.sales, {{e.code, e.taxable, e.vat}});
        const SettlementFigures provisional = settle(false, last_day);
        // The registers print the month; the definitive period must find the same.
        for (const MonthEntry& e : entries)
            if (e.month == month)
                add_running(e.sales ? "V1" : "A1", e.code, e.taxable, e.vat);
        // The dates move only after the summaries have grown, so that both tell the same story
        // when the definitive period reads them.
        print_registers_to(last_day);
        const SettlementFigures definitive = settle(true, last_day);
        EXPECT_EQ(definitive.to_pay, provisional.to_pay) << "month " << month;
        EXPECT_EQ(definitive.vat_payable, provisional.vat_payable) << "month " << month;
        // A failed closing ends the test, because the later months would all start from the wrong
        // period.
        ASSERT_OK(close(last_day));
        // The balance is a credit when positive and a debt when negative, as the last checks of
        // this test show.
        actual << month << ' ' << two_decimals(definitive.to_pay) << ' '
               << two_decimals(session().status.period_vat_credit.second) << '\n';
    }
    EXPECT_EQ(actual.str(), expected.output);

    // The annual settlement closes the year, and January starts from December's balance.
    const Amount carried = session().status.period_vat_credit.second;
    // The carried balance was copied before this call, so the check does not depend on what the
    // annual closing does to the status.
    ASSERT_OK(close_vat_year({.vat_year = 2026, .last_settlement_date = day(31, 12)}));
    // The session moves to 2027 before January is worked out, and the period then starts the day
    // after 31 December 2026.
    company.set_year(2027);
    const SettlementFigures january = settle(false, day(31, 1, 2027));
    // A credit comes back as the annual credit deducted. A debt comes back as the previous debit
    // with its sign turned, and a balance of zero takes that branch too and expects zero.
    if (carried.is_positive())
        EXPECT_EQ(january.annual_credit_deducted, carried);
    else
        EXPECT_EQ(january.previous_debit, -carried);
}

} // namespace
