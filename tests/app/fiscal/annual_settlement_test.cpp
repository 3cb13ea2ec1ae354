// The annual VAT settlement: the year's VAT of each register from the stored settlements or the running summaries,
// the year's takings apportioned once, and the closing of the VAT year, whole or not at all.
#include "app/fiscal/vat_year/annual_settlement.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/tables/tbic.h"
#include "records/tables/tbpi.h"
#include "resources/fiscal/vat_year.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <string>
#include <vector>

namespace {

// In the order of their codes the registers are A1, C2, C3, V1, which are the indexes 0 to 3 used
// below. Two registers of type 4 are needed to show that the takings are counted for one of them
// alone.
constexpr std::string_view book = R"(TBAI code=22 description="IVA 22%" rate=22
TBAI code=10 description="IVA 10%" rate=10
TBRV code=A1 description="Acquisti" type=2
TBRV code=C2 description="Corrispettivi ventilati" type=4
TBRV code=C3 description="Corrispettivi ventilati bis" type=4
TBRV code=V1 description="Vendite" type=1
)";

DayNumber day(int d, int m, int y = 2026) { return DTDayFromYMD(y, m, d); }
// The amount goes into the second half of the pair, the half that the tests read back.
AmountPair euro(const Amount& amount) { return {{}, amount}; }

// Settlement 0 marks a running summary, while a positive number marks a stored settlement. The
// period's taxable amount is also written as the year's, so a closing has both to clear.
void write_summary(const char* vat_register, const char* code, std::int32_t settlement, std::int16_t year,
                   const Amount& taxable, const Amount& vat) {
    TBPIRecord summary{};
    summary.vat_register = Text<2>(vat_register);
    summary.vat_code = Text<4>(code);
    summary.settlement = settlement;
    summary.vat_year = year;
    summary.period_taxable = euro(taxable);
    summary.period_vat = euro(vat);
    summary.year_taxable = euro(taxable);
    must(db::append(summary));
}

// Nothing here merges rows of the same code and settlement, so two calls for one code leave two
// records.
void write_resale_purchases(const char* code, std::int32_t settlement, std::int16_t year, const Amount& taxable) {
    TBICRecord purchases{};
    purchases.vat_code = Text<4>(code);
    purchases.settlement = settlement;
    purchases.vat_year = year;
    purchases.taxable = euro(taxable);
    must(db::append(purchases));
}

template <class Record, class Key>
std::vector<Record> all(Key key) {
    std::vector<Record> records;
    db::Scan<Record> scan(key);
    for (const Record& record : scan)
        records.push_back(record);
    // A scan that fails also ends the loop, so its status is checked to tell a short read from the
    // real end.
    EXPECT_OK(scan.status());
    return records;
}

// A company at the end of 2026 with stored settlements, running summaries and figures already
// gathered for 2027. The amounts differ between the two years so that a mix-up shows in the
// results.
class AnnualSettlementTest : public testing::Test {
protected:
    AnnualSettlementTest() : company(book) {
        // Most fields come in pairs, one for the year being closed and one for the following year.
        // total_deferred_credit is set without such a partner, and the closing is expected to
        // leave it at zero.
        company.change([](SystemStatus& status) {
            status.last_settlement_date = day(31, 12);
            status.year_apportioned_takings = euro(4640_dec);
            status.year_apportioned_takings_next = euro(300_dec);
            status.annual_vat_credit = euro(120_dec);
            status.annual_vat_credit_next = euro(75_dec);
            status.total_deferred_vat = euro(44_dec);
            status.total_deferred_vat_next = euro(11_dec);
            status.total_deferred_credit = euro(33_dec);
            status.last_vat_progressive = 12;
            status.last_vat_progressive_next = 1;
            status.last_asset_1 = 7;
            status.last_asset_2 = 2;
        });
        // Two settlements of the year and one of January next year; the takings stored under no rate.
        write_summary("V1", "22", 1, 2026, 10000_dec, 2200_dec);
        write_summary("V1", "22", 2, 2026, 5000_dec, 1100_dec);
        // Settlement 13 belongs to 2027: it must stay out of the 2026 totals and survive the
        // closing.
        write_summary("V1", "22", 13, 2027, 900_dec, 198_dec);
        write_summary("A1", "22", 1, 2026, 4000_dec, 880_dec);
        write_summary("C2", "", 1, 2026, 4640_dec, {});
        // The running summaries, of what was printed since the last settlement.
        write_summary("V1", "22", 0, 2026, 100_dec, 22_dec);
        write_summary("A1", "10", 0, 2026, 50_dec, 5_dec);
        write_resale_purchases("22", 1, 2026, 1000_dec);
        write_resale_purchases("10", 2, 2026, 1000_dec);
        write_resale_purchases("22", 13, 2027, 500_dec);
        // This row and the next share code 22 and settlement 0 on purpose, to see whether they are
        // merged.
        write_resale_purchases("22", 0, 2026, 200_dec);
        write_resale_purchases("22", 0, 2026, 300_dec);
    }

    // The flag chooses the source: false reads the stored settlements of the year, true the
    // running summaries under settlement 0.
    AnnualSettlement collect(bool from_progressives) {
        AnnualSettlement settlement;
        EXPECT_OK(collect_annual_settlement(company_rules(), session().status, from_progressives, settlement));
        return settlement;
    }

    // What a run notes when it starts. close_vat_year compares these marks with the stored status
    // and refuses if either differs.
    VatYearClosing marks() const { return {.vat_year = 2026, .last_settlement_date = day(31, 12)}; }

    TestCompany company;
};

TEST_F(AnnualSettlementTest, TheYearsSettlementsGiveEachRegisterItsVatAndTheFirstTakingsRegisterTheApportionment) {
    const AnnualSettlement s = collect(false);
    ASSERT_EQ(s.registers.size(), 4u);
    EXPECT_EQ(s.registers[0].record.code, Text<2>("A1"));
    EXPECT_EQ(s.registers[0].vat, 880_dec);
    // V1 adds its two settlements of 2026: 2200 + 1100 = 3300 of VAT on 10000 + 5000 = 15000. The
    // 198 of January 2027 is left out.
    EXPECT_EQ(s.registers[3].vat, 3300_dec);
    EXPECT_EQ(s.registers[3].taxable, 15000_dec);

    // 1,000.00 at 22% and 1,000.00 at 10% share 4,640.00 of takings: 52.586 and 47.414, with 640.00 of VAT, which
    // the first takings register carries alone.
    ASSERT_TRUE(s.apportionment);
    ASSERT_EQ(s.apportionment->rates.size(), 2u);
    // With VAT the purchases come to 1220 and 1100, 2320 in all, so 1220 / 2320 gives 52.586 per
    // cent. The takings split into 2440 and 2200, which contain 440 and 200 of VAT.
    EXPECT_EQ(s.apportionment->vat, 640_dec);
    Percent shares[2];
    // The shares are sorted by code first, so the test does not depend on the order of the rates.
    for (const ApportionedRate& rate : s.apportionment->rates)
        shares[rate.vat_code == Text<4>("22") ? 0 : 1] = rate.share;
    EXPECT_EQ(shares[0], 52.586_dec);
    EXPECT_EQ(shares[1], 47.414_dec);
    EXPECT_EQ(s.registers[1].vat, 640_dec);
    // The taxable part is what remains of the takings without their VAT: 4640 - 640 = 4000.
    EXPECT_EQ(s.registers[1].taxable, 4000_dec);
    // C3 is a takings register too, but the apportionment must not be counted a second time.
    EXPECT_TRUE(s.registers[2].vat.is_zero());

    EXPECT_EQ(s.deferred_vat, 44_dec);
    EXPECT_EQ(s.deferred_credit, 33_dec);
    EXPECT_EQ(s.annual_credit, 120_dec);
}

TEST_F(AnnualSettlementTest, FromTheRunningSummariesEachOfTheirPurchasesIsARateOfItsOwn) {
    const AnnualSettlement s = collect(true);
    EXPECT_EQ(s.registers[0].vat, 5_dec);
    EXPECT_EQ(s.registers[3].vat, 22_dec);
    ASSERT_TRUE(s.apportionment);
    // The purchases of 200 and 300 both have code 22 and stay two separate rates. The row with
    // code 10 belongs to settlement 2 and does not enter.
    ASSERT_EQ(s.apportionment->rates.size(), 2u);
    for (const ApportionedRate& rate : s.apportionment->rates)
        EXPECT_EQ(rate.vat_code, Text<4>("22"));
}

TEST_F(AnnualSettlementTest, TheRegistersMustBePrintedToTheLastDayOfTheYear) {
    // No register has a printing date yet, and that counts as not printed.
    EXPECT_FALSE(must(registers_printed_to(day(31, 12))));
    std::vector<std::pair<RecordId, TBRVRecord>> registers;
    db::Scan<TBRVRecord> scan(VatRegisterKey::by_code);
    for (const TBRVRecord& r : scan)
        registers.emplace_back(scan.id(), r);
    ASSERT_OK(scan.status());
    // The records are collected first and changed after the scan has ended, so the writes cannot
    // disturb the index being read.
    for (auto& [id, r] : registers) {
        r.last_printed_date = day(31, 12);
        must(db::put(r, id));
    }
    EXPECT_TRUE(must(registers_printed_to(day(31, 12))));
    // One register that stops at 30 November is enough to make the answer false.
    registers[0].second.last_printed_date = day(30, 11);
    must(db::put(registers[0].second, registers[0].first));
    EXPECT_FALSE(must(registers_printed_to(day(31, 12))));
}

TEST_F(AnnualSettlementTest, ClosingTheYearMovesTheFollowingYearInAndClearsTheClosedOne) {
    DBCFRecord party{};
    party.code = Text<6>("C00001");
    // Index 1 holds the following year's list. The closing must move it to index 0, where the 4 is
    // looked for below.
    party.vat_lists[1].latest.documents[1] = 4;
    const RecordId card = must(db::append(party));
    TBRVRecord numbering;
    const RecordId v1 = must(db::find(numbering, VatRegisterKey::by_code, Text<2>("V1")));
    VatYearClosing closing = marks();
    // The register that carries the page numbering is named by its record id, and the closing
    // stores the last page printed in it.
    closing.numbering_register = v1;
    closing.last_page = 58;

    ASSERT_OK(close_vat_year(closing));
    const SystemStatus& status = session().status;
    EXPECT_EQ(status.vat_year.get(), 2027);
    // The following year's 75 replaces the 120 of the closed year, and its own field is then
    // emptied. The takings and the deferred VAT follow the same pattern.
    EXPECT_EQ(status.annual_vat_credit.second, 75_dec);
    EXPECT_TRUE(status.annual_vat_credit_next.second.is_zero());
    EXPECT_EQ(status.year_apportioned_takings.second, 300_dec);
    EXPECT_TRUE(status.year_apportioned_takings_next.second.is_zero());
    EXPECT_EQ(status.total_deferred_vat.second, 11_dec);
    EXPECT_TRUE(status.total_deferred_credit.second.is_zero());
    // The counters shift as the amounts do: the progressive goes from 12 to 1 and the asset number
    // from 7 to 2, with zero left behind for the next year.
    EXPECT_EQ(status.last_vat_progressive.get(), 1);
    EXPECT_EQ(status.last_vat_progressive_next.get(), 0);
    EXPECT_EQ(status.last_asset_1.get(), 2);
    EXPECT_EQ(status.last_asset_2.get(), 0);
    // The local record still holds what was read before the closing, so it is read again.
    EXPECT_OK(db::read(numbering, v1));
    EXPECT_EQ(numbering.last_printed_page.get(), 58);
    EXPECT_OK(db::read(party, card));
    EXPECT_EQ(party.vat_lists[0].latest.documents[1].get(), 4);

    // Next year's settlement stays; the running summaries stay, emptied.
    const std::vector<TBPIRecord> summaries = all<TBPIRecord>(VatSummaryKey::by_register);
    // Of seven summaries the four stored settlements of 2026 are gone. The one of 2027 and the two
    // running ones remain.
    ASSERT_EQ(summaries.size(), 3u);
    for (const TBPIRecord& summary : summaries) {
        EXPECT_TRUE(summary.settlement.get() == 0 || summary.vat_year.get() == 2027);
        if (summary.settlement.get() == 0) {
            EXPECT_TRUE(summary.period_vat.second.is_zero() && summary.year_taxable.second.is_zero());
        }
    }
    const std::vector<TBICRecord> purchases = all<TBICRecord>(ResalePurchasesKey::by_vat_code);
    // Purchases differ from summaries here: the two running rows are deleted as well, not kept
    // empty, so of five only the one of 2027 is left.
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].vat_year.get(), 2027);
}

TEST_F(AnnualSettlementTest, AClosingThatComesSecondOrFailsChangesNothing) {
    // Looks at the status and at the number of records, so a closing undone in one place but not
    // in the other is caught.
    const auto unchanged = [&] {
        EXPECT_EQ(session().status.vat_year.get(), 2026);
        EXPECT_EQ(session().status.annual_vat_credit.second, 120_dec);
        EXPECT_EQ(all<TBPIRecord>(VatSummaryKey::by_register).size(), 7u);
        EXPECT_EQ(all<TBICRecord>(ResalePurchasesKey::by_vat_code).size(), 5u);
    };
    // The run began before another workstation stored December's settlement, or closed the year.
    VatYearClosing stale = marks();
    stale.last_settlement_date = day(30, 11);
    EXPECT_EQ(close_vat_year(stale), ErrorCode(msg::vat_year_closed_meanwhile));
    // The marks are made afresh so that the year is the one thing that differs, which shows that
    // each mark is checked by itself.
    stale = marks();
    stale.vat_year = 2025;
    EXPECT_EQ(close_vat_year(stale), ErrorCode(msg::vat_year_closed_meanwhile));
    unchanged();

    // The write of a running summary fails in the engine, after the company's VAT block has been written.
    std::vector<std::pair<RecordId, TBPIRecord>> running;
    db::Scan<TBPIRecord> scan(VatSummaryKey::by_settlement, Int32(0));
    for (const TBPIRecord& summary : scan)
        running.emplace_back(scan.id(), summary);
    ASSERT_OK(scan.status());
    ASSERT_FALSE(running.empty());
    // The marker goes into the last running summary of the scan. It must be stored before the
    // trigger exists, or this write would be refused too.
    running.back().second.vat_code = Text<4>("SPLT");
    must(db::put(running.back().second, running.back().first));
    // The program logs out while the file is changed from outside, and logs in again once the
    // trigger is in place.
    QRMLogout();
    run_sql_on_file(company.database.location.address,
                    "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('SPLT' AS BLOB)) > 0 "
                    "BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    company.database.log_in();
    // The trigger aborts an update whose data contains SPLT. The closing must return that failure
    // and undo what it had already written.
    EXPECT_TRUE(close_vat_year(marks()).failed());
    unchanged();
}

} // namespace
