// Starting a new fiscal year and closing the previous one, on a company with a card of each kind that the new year
// rolls and a record of each kind that it marks.
#include "app/ledger/procedures/new_year.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbut.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/dbmv.h"
#include "resources/ledger/new_year.h"
#include "resources/shell/shell.h"
#include "tests/app/support/damaged_records.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

namespace {

// Sets up a small company, fills its current year with figures, and checks what start_new_year and
// close_previous_year do to the stored records. The fixture loads this book and then writes
// current-year values into the cards, so the tests can look for the same values one slot further
// on. Tests that expect a refusal or a failure take a byte copy of the records before the run and
// compare it with one taken after. The two articles differ in type and the two document types in
// last number, because the roll treats them differently.
constexpr std::string_view book = R"(DBSK code=05.01.001 description="Cassa" level=3
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBAG code=A001 name="Mario Rossi"
DBMG code=VITE description="Vite" type=1
DBMG code=KIT1 description="Cassetta" type=2
TBMA code=02 description="Deposito"
TBTD code=FA description="Fattura" last_number=12
TBTD code=FB description="Fattura a mano" last_number=-1
)";

// Dereferences the result without a check, so the arguments must form a real calendar date.
DayNumber day(int year, int month, int day_of_month) { return *day_from_calendar({year, month, day_of_month}); }

Amount money(std::int64_t units) { return Amount::from_units(units, 0); }

// Both halves get the same amount, so the tests can read just the second half and still compare it
// with the figure given here.
AmountPair pair_of(std::int64_t units) { return {money(units), money(units)}; }

// Fields other than these three stay zero from the value initialisation. The date is the same for
// every total, inside the fiscal year 2026 that the tests close.
ProgressiveTotals totals_of(std::int64_t debit, std::int64_t credit) {
    ProgressiveTotals totals{};
    totals.debit = money(debit);
    totals.credit = money(credit);
    totals.date = day(2026, 5, 1);
    return totals;
}

// Looks a record up by key and returns it with its id. The fixture needs the id to put the changed
// record back in its place, while the tests use only the second member. Record must be named by
// the caller, since no argument reveals it; the key and code types are deduced.
template <class Record, class Key, class Code>
std::pair<RecordId, Record> stored(Key key, const Code& code, Warehouse warehouse = Warehouse::Reference) {
    Record record{};
    const RecordId id = must(db::required(db::find(record, warehouse, key, code)));
    return {id, record};
}

ByteVector to_vector(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

/// Every byte of every archive that the run touches, to tell whether a run that failed changed any.
std::map<std::string, ByteVector> every_record() {
    // Keyed by archive code, warehouse number, "#" and record id. The warehouse belongs in the key
    // because the same article archive is scanned in two warehouses, where equal ids would
    // otherwise overwrite each other. Comparing two such maps shows added and removed records as
    // well as changed bytes.
    std::map<std::string, ByteVector> records;
    // Record appears in no parameter, so it can't be deduced; this is why the calls below spell
    // out template operator().
    const auto take = [&]<class Record, class Key>(Key key, Warehouse warehouse = Warehouse::Reference) {
        db::Scan<Record> scan(warehouse, key);
        for (const Record& record : scan)
            records[code_to_text(Record::archive_code) + std::to_string(static_cast<int>(warehouse)) + "#" +
                    std::to_string(scan.id())] = to_vector(bytes_of(record));
        // A scan that stops on an error leaves the loop just as one that reaches the end does.
        // Without this check a partial copy could pass for a complete one.
        must(scan.status());
    };
    take.template operator()<DBCFRecord>(PartyKey::by_code);
    take.template operator()<DBSKRecord>(AccountKey::by_code);
    take.template operator()<DBAGRecord>(AgentKey::by_code);
    take.template operator()<DBMGRecord>(ArticleKey::by_code, warehouse_from_code("01"));
    take.template operator()<DBMGRecord>(ArticleKey::by_code, warehouse_from_code("02"));
    take.template operator()<TBTDRecord>(DocumentTypeKey::by_code);
    take.template operator()<DBPNRecord>(JournalEntryKey::by_number);
    take.template operator()<DBRNRow>(JournalRowKey::by_master);
    take.template operator()<DBMVRecord>(StockMovementKey::by_number);
    take.template operator()<DBRMRow>(StockMovementRowKey::by_master);
    take.template operator()<DBDFRecord>(FiscalDocumentKey::by_number);
    // The status and the company record are read singly rather than scanned, so each gets a fixed
    // key of its own.
    SystemStatus status;
    must(db::read(status, db::current_company()));
    records["SYST"] = to_vector(bytes_of(status));
    TBUTRecord company;
    must(db::read(company, db::current_company()));
    records["TBUT"] = to_vector(bytes_of(company));
    return records;
}

// Gives each test a company whose slot 0, the current year, holds known figures. A test that
// starts the year then expects those figures in slot 1 and slot 0 empty. It also adds one journal
// entry with a row, one stock movement with a row, and one document, all dated 2026, which the run
// has to mark and which later stand in the way of closing.
class NewYear : public testing::Test {
protected:
    void SetUp() override {
        // The four dates all differ, so a date carried into the wrong previous-year field shows up
        // in the checks.
        company.change([](SystemStatus& status) {
            status.last_entry_date = day(2026, 11, 30);
            status.balances_taken_over = day(2026, 6, 30);
            status.last_movement_date = day(2026, 10, 15);
            status.stock_taken_over = day(2026, 3, 31);
        });
        auto [party_id, party] = stored<DBCFRecord>(PartyKey::by_code, Text<6>("C00001"));
        // The latest and carried-forward totals differ (1220 and 100), so the test can tell
        // whether each landed in its own field.
        party.totals[0].latest = totals_of(1220, 500);
        party.totals[0].carried_forward = totals_of(100, 0);
        party.openings[0].last_closed_year = money(100);
        party.openings[0].opening = money(100);
        must(db::put(party, party_id));
        auto [account_id, account] = stored<DBSKRecord>(AccountKey::by_code, Text<10>("05.01.001"));
        account.totals[0].latest = totals_of(600, 0);
        account.openings[0].opening = money(100);
        must(db::put(account, account_id));
        auto [agent_id, agent] = stored<DBAGRecord>(AgentKey::by_code, Text<4>("A001"));
        agent.current_year.turnover = pair_of(10000);
        agent.current_year.fixed_commissions = pair_of(300);
        agent.current_year.variable_commissions = pair_of(200);
        must(db::put(agent, agent_id));
        // Both articles get figures in both warehouses. Purchases are 50 in 01 and 70 in 02, so a
        // roll that mixed up the warehouses would be noticed.
        for (const std::string_view code : {"VITE", "KIT1"})
            for (const std::string_view warehouse : {"01", "02"}) {
                auto [id, article] =
                    stored<DBMGRecord>(ArticleKey::by_code, Text<16>(code), warehouse_from_code(warehouse));
                article.stock[0].latest.purchases.value = pair_of(warehouse == "01" ? 50 : 70);
                article.recalculation[0].purchases_without_agreement.value = pair_of(20);
                article.rotation[0].date = day(2026, 9, 1);
                article.fifo[0].value = pair_of(30);
                must(db::put(article, id, warehouse_from_code(warehouse)));
            }
        // The last number, 12, comes from the book; only the date has to be added here.
        auto [type_id, type] = stored<TBTDRecord>(DocumentTypeKey::by_code, Text<2>("FA"));
        type.last_date = day(2026, 12, 1);
        must(db::put(type, type_id));

        DBPNRecord entry{};
        entry.type = EntryType::General;
        entry.date = day(2026, 3, 10);
        entry.year = EntryYear::Current;
        // The entry is appended before its row because the row's head must carry the id that the
        // append returns. The movement and its row below follow the same order.
        const RecordId entry_id = must(db::append(entry));
        DBRNRow row{};
        row.head.master = entry_id;
        row.head.number = 1;
        row.date = entry.date;
        row.debit = Text<10>("05.01.001");
        row.credit = Text<10>("#");
        row.debit_amount = money(600);
        must(db::append(row));
        DBMVRecord movement{};
        movement.date = day(2026, 4, 2);
        const RecordId movement_id = must(db::append(movement));
        DBRMRow movement_row{};
        movement_row.head.master = movement_id;
        movement_row.head.number = 1;
        // This code also makes the row match the trigger in the failed-write test, which looks for
        // VITE anywhere in the record's bytes.
        movement_row.article = Text<16>("VITE");
        must(db::append(movement_row));
        DBDFRecord document{};
        document.date = day(2026, 4, 3);
        must(db::append(document));
    }

    // Being a member, the company is built from the book before SetUp runs, and googletest creates
    // a new fixture object for every test, so no test sees the changes of another.
    TestCompany company{book};
};

TEST(FollowingFiscalYear, StartsTheDayAfterAndEndsOneCalendarYearLater) {
    struct Case {
        DayNumber end, next_start, next_end;
    };
    // The new year ends on the day before the anniversary of its start, not on the anniversary of
    // the old end. An end of 28 February 2027 gives a start of 1 March 2027 and so an end of 29
    // February 2028; adding a year to the old end would give 28 February and lose a day.
    const Case cases[] = {
        {day(2026, 12, 31), day(2027, 1, 1), day(2027, 12, 31)}, {day(2026, 6, 30), day(2026, 7, 1), day(2027, 6, 30)},
        {day(2027, 2, 28), day(2027, 3, 1), day(2028, 2, 29)}, // the next February has 29 days
        {day(2028, 2, 29), day(2028, 3, 1), day(2029, 2, 28)},   {day(2026, 2, 27), day(2026, 2, 28), day(2027, 2, 27)},
    };
    for (const Case& c : cases) {
        const FiscalYearDays next = following_fiscal_year(c.end);
        EXPECT_EQ(next.start, c.next_start) << DTDateToText(c.end);
        EXPECT_EQ(next.end, c.next_end) << DTDateToText(c.end);
    }
}

// Follows each figure from the fixture to its previous-year place and checks that the current-year
// place is cleared, then checks the marks on the records and the company's dates.
TEST_F(NewYear, RollsEveryCardIntoThePreviousYearAndMarksEveryRecord) {
    YearChangeOutcome outcome;
    ASSERT_OK(start_new_year(outcome));
    EXPECT_THAT(outcome.failed_archives, testing::IsEmpty());

    const DBCFRecord party = stored<DBCFRecord>(PartyKey::by_code, Text<6>("C00001")).second;
    EXPECT_EQ(party.totals[1].latest.debit, money(1220));
    EXPECT_EQ(party.totals[1].carried_forward.debit, money(100));
    EXPECT_EQ(party.openings[1].last_closed_year, money(100));
    EXPECT_TRUE(party.totals[0].latest.debit.is_zero() && party.totals[0].carried_forward.debit.is_zero());
    EXPECT_TRUE(party.openings[0].opening.is_zero());
    const DBSKRecord account = stored<DBSKRecord>(AccountKey::by_code, Text<10>("05.01.001")).second;
    EXPECT_EQ(account.totals[1].latest.debit, money(600));
    EXPECT_EQ(account.openings[1].opening, money(100));
    EXPECT_TRUE(account.totals[0].latest.debit.is_zero() && account.openings[0].opening.is_zero());

    const DBAGRecord agent = stored<DBAGRecord>(AgentKey::by_code, Text<4>("A001")).second;
    // Agents have no numbered slots here: the current year's figures go to separate previous-year
    // fields. The commissions are added on the way, 300 fixed plus 200 variable giving 500.
    EXPECT_EQ(agent.previous_turnover.second, money(10000));
    EXPECT_EQ(agent.previous_commissions.second, money(500)) << "fixed and variable commissions together";
    EXPECT_TRUE(agent.current_year.turnover.second.is_zero() && agent.current_year.fixed_commissions.second.is_zero());

    for (const std::string_view warehouse : {"01", "02"}) {
        const DBMGRecord screw =
            stored<DBMGRecord>(ArticleKey::by_code, Text<16>("VITE"), warehouse_from_code(warehouse)).second;
        EXPECT_EQ(screw.stock[1].latest.purchases.value.second, money(warehouse == "01" ? 50 : 70)) << warehouse;
        EXPECT_EQ(screw.recalculation[1].purchases_without_agreement.value.second, money(20)) << warehouse;
        EXPECT_EQ(screw.rotation[1].date, day(2026, 9, 1)) << warehouse;
        EXPECT_EQ(screw.fifo[1].value.second, money(30)) << warehouse;
        EXPECT_TRUE(screw.stock[0].latest.purchases.value.second.is_zero() &&
                    screw.recalculation[0].purchases_without_agreement.value.second.is_zero() &&
                    !screw.rotation[0].date.is_set() && screw.fifo[0].value.second.is_zero())
            << warehouse;
        // The kit has type 2 in the book and keeps its purchases in slot 0, 50 in warehouse 01 and
        // 70 in 02, while the screw of type 1 has moved to slot 1.
        const DBMGRecord kit =
            stored<DBMGRecord>(ArticleKey::by_code, Text<16>("KIT1"), warehouse_from_code(warehouse)).second;
        EXPECT_EQ(kit.stock[0].latest.purchases.value.second, money(warehouse == "01" ? 50 : 70))
            << "only standard articles roll";
    }

    // Numbering starts again: 12 becomes the previous year's last number and the current one
    // returns to 0. Type FB, whose last number is -1, must keep that value and not be reset to 0.
    const TBTDRecord invoices = stored<TBTDRecord>(DocumentTypeKey::by_code, Text<2>("FA")).second;
    EXPECT_EQ(invoices.last_number_previous_year.get(), 12);
    EXPECT_EQ(invoices.last_number.get(), 0);
    EXPECT_EQ(invoices.last_date_previous_year, day(2026, 12, 1));
    EXPECT_FALSE(invoices.last_date.is_set());
    EXPECT_EQ(stored<TBTDRecord>(DocumentTypeKey::by_code, Text<2>("FB")).second.last_number.get(), -1);

    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        EXPECT_TRUE(has(entry.flags.get(), EntryFlags::PreviousYear));
        EXPECT_EQ(entry.year.get(), EntryYear::Previous);
    }
    // Tells a scan that ended normally from one cut short by an error, which would have left
    // entries unchecked.
    ASSERT_OK(entries.status());
    db::Scan<DBRNRow> rows(JournalRowKey::by_master);
    for (const DBRNRow& row : rows) {
        EXPECT_TRUE(has(row.flags.get(), EntryRowFlags::PreviousYear));
        EXPECT_EQ(row.year_mark.get(), 1);
    }
    ASSERT_OK(rows.status());
    db::Scan<DBRMRow> movement_rows(StockMovementRowKey::by_master);
    for (const DBRMRow& row : movement_rows)
        EXPECT_EQ(row.year.get(), FiscalYear::Previous);
    ASSERT_OK(movement_rows.status());

    TBUTRecord dates;
    ASSERT_OK(db::read(dates, db::current_company()));
    // The old current year, 2026, becomes the previous one, and the new one runs on from its end
    // without a gap.
    EXPECT_EQ(dates.previous_year_start, day(2026, 1, 1));
    EXPECT_EQ(dates.previous_year_end, day(2026, 12, 31));
    EXPECT_EQ(dates.current_year_start, day(2027, 1, 1));
    EXPECT_EQ(dates.current_year_end, day(2027, 12, 31));
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_TRUE(has(status.flags.get(), StatusFlags::TwoYearsOpen));
    EXPECT_EQ(status.last_entry_date_previous_year, day(2026, 11, 30));
    EXPECT_EQ(status.balances_taken_over_previous_year, day(2026, 6, 30));
    EXPECT_EQ(status.last_movement_date_previous_year, day(2026, 10, 15));
    EXPECT_EQ(status.stock_taken_over_previous_year, day(2026, 3, 31));
}

TEST_F(NewYear, AFailureHalfWayLeavesEveryRecordAsItWas) {
    const auto before = every_record();
    // The run fails as it reaches the journal, once the customers and the account cards are rolled.
    YearChangeOutcome outcome;
    int seen = 0;
    // The callback gets the text of the card being handled, and an error it returns stops the run.
    // The first call is for the customer; the second, for account 05.01.001, cancels. The count of
    // 2 below shows that nothing more is offered after that.
    const ErrorCode result = start_new_year(outcome, [&](std::string_view shown) -> ErrorCode {
        ++seen;
        return shown == "05.01.001" ? ErrorCode(ER_CANCELLED) : ok;
    });
    EXPECT_EQ(result, ER_CANCELLED);
    EXPECT_EQ(seen, 2);
    // The customer card had already been handled when the run was cancelled, so equality here
    // means that its roll was undone too.
    EXPECT_TRUE(every_record() == before);

    // Run again, it rolls once: the current year is not carried twice, nor by a third run.
    ASSERT_OK(start_new_year(outcome));
    // The third run is refused because two years are already open. Had it rolled again, slot 1
    // would have received the emptied slot 0 in place of 1220, and the current year would end in
    // 2028.
    EXPECT_EQ(start_new_year(outcome), msg::two_years_open_already);
    const DBCFRecord party = stored<DBCFRecord>(PartyKey::by_code, Text<6>("C00001")).second;
    EXPECT_EQ(party.totals[1].latest.debit, money(1220));
    TBUTRecord dates;
    ASSERT_OK(db::read(dates, db::current_company()));
    EXPECT_EQ(dates.current_year_end, day(2027, 12, 31));
}

TEST_F(NewYear, ARecordThatCannotBeWrittenLeavesEveryRecordAsItWas) {
    const auto before = every_record();
    // Every write of the screws fails in the engine: their article in both warehouses, and their movement's row.
    QRMLogout();
    // The trigger is put into the database file while the company is logged out, and the login
    // after it lets the run meet it. It fires on updates only, and KIT1 doesn't match. In SQLite,
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open, so the
    // writes made before it are undone only if the run itself rolls back.
    run_sql_on_file(company.database.location.address,
                    "CREATE TRIGGER spoil BEFORE UPDATE ON records WHEN instr(NEW.data, CAST('VITE' AS BLOB)) > 0 "
                    "BEGIN SELECT RAISE(ABORT, 'spoilt'); END");
    company.database.log_in();

    std::vector<FourCharCode> started;
    YearChangeOutcome outcome;
    // The empty second argument leaves out the per-card callback; the third notes each archive as
    // the run starts on it.
    const ErrorCode result = start_new_year(outcome, {}, [&](FourCharCode archive) { started.push_back(archive); });
    EXPECT_TRUE(result.failed() && result != ER_CANCELLED) << result.value();
    // The engine may tell of a failed write as late as the commit, which then names no archive.
    for (const FourCharCode archive : outcome.failed_archives)
        EXPECT_THAT(archive, testing::AnyOf(DBMGRecord::archive_code, DBRMRow::archive_code));
    // All ten archives are started, in this order, although writes to the articles fail: the run
    // goes on to the remaining archives before it gives up as a whole.
    EXPECT_THAT(started, testing::ElementsAre(DBCFRecord::archive_code, DBSKRecord::archive_code,
                                              DBPNRecord::archive_code, DBRNRow::archive_code, DBAGRecord::archive_code,
                                              DBMGRecord::archive_code, DBMVRecord::archive_code, DBRMRow::archive_code,
                                              DBDFRecord::archive_code, TBTDRecord::archive_code));
    EXPECT_TRUE(every_record() == before);
}

TEST_F(NewYear, AnotherWorkstationKeepsTheYearAsItIs) {
    const auto before = every_record();
    // Held in a local variable so that the second workstation lasts through both the attempt and
    // the comparison.
    OtherWorkstation other(company.database);
    YearChangeOutcome outcome;
    EXPECT_EQ(start_new_year(outcome), msg::other_workstations_connected);
    EXPECT_TRUE(every_record() == before);
}

// Tries the closing three times on one company: with records left, cancelled, and after the
// records are removed. The flag for two open years must stay set through the first two and be
// cleared by the last.
TEST_F(NewYear, ThePreviousYearClosesOnlyWhenNoneOfItsRecordsIsLeft) {
    YearChangeOutcome outcome;
    ASSERT_OK(start_new_year(outcome));
    EXPECT_EQ(close_previous_year(outcome), msg::previous_year_records_left);
    // Here the outcome names the archives that still hold previous-year records. The entry, the
    // movement and the document are reported; the archives of their rows are not listed.
    EXPECT_THAT(outcome.failed_archives,
                testing::ElementsAre(DBPNRecord::archive_code, DBMVRecord::archive_code, DBDFRecord::archive_code));
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_TRUE(has(status.flags.get(), StatusFlags::TwoYearsOpen));
    // Cancelled at its first record, the closing says so and keeps both years.
    EXPECT_EQ(close_previous_year(outcome, [](std::string_view) -> ErrorCode { return ER_CANCELLED; }), ER_CANCELLED);
    // The same outcome object still held three archives from the attempt before, so the closing
    // must empty the list even when it is cancelled.
    EXPECT_THAT(outcome.failed_archives, testing::IsEmpty());
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_TRUE(has(status.flags.get(), StatusFlags::TwoYearsOpen));

    for (const FourCharCode archive : {DBPNRecord::archive_code, DBMVRecord::archive_code, DBDFRecord::archive_code}) {
        db::ByteScan records(archive, 1);
        // The scan works on raw bytes, so the buffer has to be given the size of the record type
        // that belongs to the archive.
        ByteVector record(archive == DBPNRecord::archive_code   ? sizeof(DBPNRecord)
                          : archive == DBMVRecord::archive_code ? sizeof(DBMVRecord)
                                                                : sizeof(DBDFRecord));
        // Ids are collected first and the records removed once the scan has finished, so that
        // nothing is deleted from an archive while it is being read.
        std::vector<RecordId> ids;
        while (records.next(record))
            ids.push_back(records.id());
        ASSERT_OK(records.status());
        for (const RecordId id : ids)
            ASSERT_OK(QRMKillArchFromRecID(archive, id));
    }
    // Emptying the three archives reported earlier is enough for the closing to go through.
    ASSERT_OK(close_previous_year(outcome));
    EXPECT_THAT(outcome.failed_archives, testing::IsEmpty());
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_FALSE(has(status.flags.get(), StatusFlags::TwoYearsOpen));
}

} // namespace
