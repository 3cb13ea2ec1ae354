// The Intrastat data of a period, on a company with an intra-EU load of two rows, a load and an unload that are not,
// a definitive intra-EU invoice with a row of text, and one that is not yet definitive: the records of each kind, and
// the definitive store, whole or not at all, that the next run of the same period cannot repeat.
#include "app/ledger/procedures/intrastat.h"
#include "database/database.h"
#include "database/qrm.h"
#include "database/request.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/rules/company_rules.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/vat_communication.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// DADO leaves out the origin country and province that VITE has, so the expected lines show both
// cases: its purchase prints o0, and its sale takes MI from the company where VITE prints VI. The
// causals carry the transaction nature, 1 for CAI and 2 for VEI, and the term EXW carries incoterm
// 1; line_of prints these after n and i.
constexpr std::string_view book = R"(DBCF code=F00001 name="Schrauben GmbH" iso_country=5 vat_number="DE12345678"
DBCF code=C00001 name="Visserie SA" iso_country=7 vat_number="FR99887766"
DBMG code=VITE description="Vite" taric_code=73181595 net_mass=0.5 origin_country=4 origin_province=VI
DBMG code=DADO description="Dado" taric_code=73181600 net_mass=0.2
TBCM code=CAI description="Carico intra" transaction_nature=1
TBCM code=VEI description="Vendita intra" transaction_nature=2
TBTC code=EXW description="Franco fabbrica" incoterm=1
)";

// The result is dereferenced unchecked, so month and day must name a day that exists in 2026.
DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

// EXPECT_OK marks the test as failed but lets it go on, so an amount comes back even when the text
// cannot be read.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

// Both halves get the same figure; line_of prints just the second half of the values worked out
// from it.
AmountPair pair(std::string_view text) { return {money(text), money(text)}; }

struct Line {
    std::string_view article;
    std::int64_t quantity;
    std::string_view price;
};

// The head goes in first because its rows need the id that append returns. The party, causal,
// delivery term and transport mode are fixed, and show up in the purchase records as F00001, n1,
// i1 and t3.
void load(DayNumber date, MovementType type, YesNo intra, const std::vector<Line>& lines) {
    DBMVRecord head{};
    head.date = head.accounting_date = date;
    head.type = type;
    head.is_intra_eu = intra;
    head.party = Text<6>("F00001");
    head.causal = Text<4>("CAI");
    head.delivery_term = Text<4>("EXW");
    head.transport_mode = 3;
    const RecordId id = must(db::append(head));
    std::int16_t n = 0;
    for (const Line& line : lines) {
        DBRMRow row{};
        row.head.master = id;
        // Numbers start at 1, so the rows of the first load are 1/1 and 1/2 in the expected lines.
        row.head.number = ++n;
        row.article = Text<16>(line.article);
        row.quantity = Quantity::from_units(line.quantity, 0);
        row.unit_value = pair(line.price);
        must(db::append(row));
    }
}

// No delivery term is set, which is why a sale prints i0 where a purchase prints i1. The number
// comes from the caller: 7 for the definitive invoice, 0 for the one that is not, and it is this
// number that a sale record shows as its document.
void invoice(DayNumber date, std::int32_t number, DocumentFlags flags, const std::vector<Line>& lines) {
    DBDFRecord head{};
    head.number = number;
    head.date = date;
    head.kind = DocumentKind::Invoice;
    head.flags = flags;
    head.is_intra_eu = YesNo::Yes;
    head.customer = Text<6>("C00001");
    head.causal = Text<4>("VEI");
    head.transport_mode = 1;
    const RecordId id = must(db::append(head));
    std::int16_t n = 0;
    for (const Line& line : lines) {
        DBRIRow row{};
        row.head.master = id;
        row.head.number = ++n;
        row.article = Text<16>(line.article);
        row.quantity = Quantity::from_units(line.quantity, 0);
        row.net_unit_value = pair(line.price);
        must(db::append(row));
    }
}

/// A record as a line: the numbers, the days, the counterpart, the article and the figures.
std::string line_of(const DBDIRecord& record) {
    // The provinces below are printed untrimmed, so an empty one keeps its two blanks on its side
    // of the bar. The expected texts depend on those blanks.
    const CalendarDate operation = calendar_date(record.operation_date);
    return std::to_string(record.movement.get()) + "/" + std::to_string(record.movement_row.get()) + " " +
           std::to_string(record.document.get()) + "/" + std::to_string(record.document_row.get()) + " " +
           std::to_string(operation.month) + "-" + std::to_string(operation.day) + " m" +
           std::to_string(record.month.get()) + " q" + std::to_string(record.quarter.get()) + " " +
           std::string(record.party.trimmed()) + " " + std::string(record.vat_number.trimmed()) + " c" +
           std::to_string(static_cast<int>(record.country.get())) + " " + std::string(record.article.trimmed()) + " " +
           std::string(record.nomenclature.trimmed()) + " " + DNToText(record.value.second) + " " +
           DNToText(record.statistical_value.second) + " kg" + DNToText(record.net_mass) + " n" +
           std::to_string(static_cast<int>(record.transaction_nature.get())) + " i" +
           std::to_string(static_cast<int>(record.delivery_term.get())) + " t" +
           std::to_string(record.transport_mode.get()) + " o" + std::to_string(record.origin_country.get()) + " " +
           std::string(record.destination_province.view()) + "|" + std::string(record.origin_province.view()) + " s" +
           std::to_string(static_cast<int>(record.supplier_country.get())) + " d" +
           std::to_string(static_cast<int>(record.customer_country.get()));
}

class Intrastat : public testing::Test {
protected:
    // Beside the load of 2 March and the invoice of 20 March, each record breaks one condition, so
    // a dropped condition adds a line to a result: 5 March is not intra-EU, 6 March is an unload,
    // 2 April lies outside the period and the invoice of 25 March is not definitive.
    void SetUp() override {
        company.change([](TBUTRecord& firm) { firm.province = Text<2>("MI"); });
        load(day(3, 2), MovementType::Load, YesNo::Yes, {{"VITE", 100, "0.10"}, {"DADO", 50, "0.05"}});
        load(day(3, 5), MovementType::Load, YesNo::No, {{"VITE", 10, "0.10"}});
        load(day(3, 6), MovementType::Unload, YesNo::Yes, {{"VITE", 10, "0.10"}});
        load(day(4, 2), MovementType::Load, YesNo::Yes, {{"VITE", 1, "0.10"}});
        // The row of text takes number 1 although it yields no record, so the article rows come
        // out as 7/2 and 7/3.
        invoice(day(3, 20), 7, DocumentFlags::Definitive,
                {{"#testo", 0, "0"}, {"VITE", 40, "0.30"}, {"DADO", 10, "0.20"}});
        invoice(day(3, 25), 0, DocumentFlags::None, {{"VITE", 5, "0.30"}});
    }

    // The records are kept beside their lines because the store test passes them on to
    // write_intrastat; clearing them first stops a second call from adding to the first.
    std::vector<std::string> lines(IntrastatKind kind, DayNumber from = day(3, 1), DayNumber to = day(3, 31)) {
        std::vector<std::string> found;
        records.clear();
        const IntrastatRun run{.kind = kind, .definitive = true, .from = from, .to = to, .generated_on = day(5, 10)};
        EXPECT_OK(collect_intrastat(company_rules(), session().company, run, [&](const DBDIRecord& record) {
            records.push_back(record);
            found.push_back(line_of(record));
            return true;
        }));
        return found;
    }

    std::int32_t stored_records() {
        std::int32_t count = 0;
        EXPECT_OK(QRMGetDBStatus(DBDIRecord::archive_code, 0, count));
        return count;
    }

    // googletest builds a new fixture for each test, so a period stored by one test does not bar
    // it in another.
    TestCompany company{book};
    std::vector<DBDIRecord> records;
};

// The value is quantity by unit value and the mass quantity by net mass: 100 x 0.10 = 10.00 and
// 100 x 0.5 = 50.00 kg for VITE, 50 x 0.05 = 2.50 and 50 x 0.2 = 10.00 kg for DADO.
TEST_F(Intrastat, APurchaseIsARecordForEachRowOfAnIntraEuLoadOfThePeriod) {
    EXPECT_THAT(lines(IntrastatKind::Purchases),
                testing::ElementsAre("1/1 0/0 3-2 m3 q1 F00001 DE12345678 c5 VITE 73181595 10,00 10,00 kg50,00 n1 i1 "
                                     "t3 o4 MI|   s5 d0",
                                     "1/2 0/0 3-2 m3 q1 F00001 DE12345678 c5 DADO 73181600 2,50 2,50 kg10,00 n1 i1 "
                                     "t3 o0 MI|   s5 d0"));
    EXPECT_EQ(records.front().kind.get(), IntrastatKind::Purchases);
    EXPECT_EQ(records.front().generated_on, day(5, 10));
}

// For VITE 40 x 0.30 = 12.00 and 40 x 0.5 = 20.00 kg; for DADO 10 x 0.20 = 2.00 and 10 x 0.2 =
// 2.00 kg. The movement stays 0/0, as a sale is known by its document and row.
TEST_F(Intrastat, ASaleIsDatedOnItsDocumentAndLeavesOutRowsOfTextAndDocumentsNotDefinitive) {
    EXPECT_THAT(lines(IntrastatKind::Sales),
                testing::ElementsAre("0/0 7/2 3-20 m3 q1 C00001 FR99887766 c7 VITE 73181595 12,00 12,00 kg20,00 n2 "
                                     "i0 t1 o0   |VI s0 d7",
                                     "0/0 7/3 3-20 m3 q1 C00001 FR99887766 c7 DADO 73181600 2,00 2,00 kg2,00 n2 i0 "
                                     "t1 o0   |MI s0 d7"));
}

TEST_F(Intrastat, ADefinitiveStoreWritesTheRecordsAndTheLastDayOnceAndRefusesThePeriodAgain) {
    const IntrastatRun march{.kind = IntrastatKind::Purchases, .definitive = true, .from = day(3, 1), .to = day(3, 31)};
    // The returned lines are dropped; the call is made to fill records.
    lines(IntrastatKind::Purchases);
    ASSERT_OK(write_intrastat(march, records));
    EXPECT_EQ(stored_records(), 2);
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    // The day kept is the end of the period, not that of the latest record, which is 2 March.
    EXPECT_EQ(status.intrastat_purchases_generated, day(3, 31));
    EXPECT_FALSE(status.intrastat_sales_generated.is_set());
    EXPECT_EQ(status.last_intrastat.get(), 2);

    EXPECT_EQ(check_intrastat_period(status, march), msg::intrastat_purchases_generated);
    EXPECT_EQ(write_intrastat(march, records), msg::intrastat_purchases_generated);
    IntrastatRun overlapping = march;
    // A single shared day is enough for a refusal, while April, which starts the day after, is
    // accepted.
    overlapping.from = day(3, 31);
    EXPECT_EQ(check_intrastat_period(status, overlapping), msg::intrastat_purchases_generated);
    IntrastatRun april = march;
    april.from = day(4, 1);
    april.to = day(4, 30);
    EXPECT_OK(check_intrastat_period(status, april));
    IntrastatRun sales = march;
    sales.kind = IntrastatKind::Sales;
    EXPECT_OK(check_intrastat_period(status, sales));
    // This changes just the copy in memory. Sales passed above with the purchases already marked,
    // so each kind is held back by its own day and answers with its own message.
    status.intrastat_sales_generated = day(3, 31);
    EXPECT_EQ(check_intrastat_period(status, sales), msg::intrastat_sales_generated);
    EXPECT_EQ(stored_records(), 2);
}

TEST(IntrastatFailure, AStoreThatFailsHalfWayLeavesNoRecordAndTheLastDayAsTheyWere) {
    // The lambda is copied into the definition, so the count sits behind a shared pointer that the
    // test can still reach. The posting fails when the count becomes 2, at the second record.
    const auto stored = std::make_shared<int>(0);
    db::Definition definition = db::program_definition();
    definition.rules.of(DBDIRecord::archive_code).postings.push_back([stored](const auto&...) {
        return ++*stored == 2 ? ErrorCode(ER_STORAGE_FAILED) : ok;
    });
    TestDatabase database({}, EngineKind::Sqlite, definition);
    const IntrastatRun run{.kind = IntrastatKind::Sales, .definitive = true, .from = day(3, 1), .to = day(3, 31)};
    // With three records, the failing second one has a record already written before it and
    // another still to come.
    std::vector<DBDIRecord> records(3);
    for (DBDIRecord& record : records)
        record.kind = IntrastatKind::Sales;
    EXPECT_EQ(write_intrastat(run, records), ER_STORAGE_FAILED);
    std::int32_t count = 0;
    ASSERT_OK(QRMGetDBStatus(DBDIRecord::archive_code, 0, count));
    // The first record had got through its posting, so a count of 0 shows that it was undone as
    // well.
    EXPECT_EQ(count, 0);
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_FALSE(status.intrastat_sales_generated.is_set());
    EXPECT_EQ(status.last_intrastat.get(), 0);

    *stored = 10;
    // From 10 the count can no longer become 2, so the same records go in. That the period is
    // accepted also shows that the failed run did not mark it as generated.
    ASSERT_OK(write_intrastat(run, records));
    ASSERT_OK(QRMGetDBStatus(DBDIRecord::archive_code, 0, count));
    EXPECT_EQ(count, 3);
}

} // namespace
