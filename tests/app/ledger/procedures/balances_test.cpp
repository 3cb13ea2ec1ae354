// Carrying balances forward and the balance check, on a company with a sale, its collection, an opening entry and a
// purchase. The cards' totals are put as posting the entries leaves them, so that the procedures see a consistent
// book, and spoiled by hand where a test wants a difference.
#include "app/ledger/procedures/balances.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbpn.h"
#include "records/ledger/dbsk.h"
#include "resources/ledger/journal.h"
#include "resources/ledger/procedures.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <map>
#include <vector>

namespace {

// Runs the take-over of balances and the balance check on a small company and compares cards,
// entries and the status record afterwards. The text below makes the cards; the fixture then
// writes journal entries and, separately, the totals those entries should leave. The check
// recomputes totals from the carried-forward bases plus the journal's rows, while the take-over
// moves rows into the bases and deletes their entries. A test therefore changes entries and totals
// together to stay consistent, or one of them alone to provoke a difference. Many tests end with a
// check that finds nothing, which proves that bases and remaining rows still add up.
constexpr std::string_view book = R"(DBSK code=03.01.001 description="Clienti Italia" level=3
DBSK code=12.01.001 description="Fornitori Italia" level=3
DBSK code=05.01.001 description="Cassa" level=3
DBSK code=10.01.001 description="Capitale sociale" level=3
DBSK code=13.01.001 description="IVA su vendite" level=3
DBSK code=04.01.001 description="IVA su acquisti" level=3
DBSK code=58.01.001 description="Ricavi" level=3
DBSK code=66.01.001 description="Acquisti" level=3
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=F00001 name="Fornitore Beta Srl" summary_account=6
TBCC code=FV description="Fattura a cliente" type=4 open_item_handling=1
TBCC code=FA description="Fattura da fornitore" type=2 open_item_handling=1
TBCC code=INC description="Incasso" type=1 open_item_handling=1
TBCC code=APE description="Apertura" type=1 open_item_handling=1
TBAI code=22 description="IVA 22%" rate=22 list_kind=2
TBXF customer_accounts[1]=03.01.001 supplier_accounts[1]=12.01.001 opening_causal=APE
)";

// The date must exist in the calendar, because the result is dereferenced without a test.
DayNumber day(int month, int day_of_month, int year = 2026) { return *day_from_calendar({year, month, day_of_month}); }

// Reads the text with two decimals. Text that cannot be read fails the test, but the amount is
// still returned and the test goes on.
Amount money(std::string_view text) {
    Amount amount;
    EXPECT_OK(DNFromText(2, Rounding::HalfUp, text, amount));
    return amount;
}

// The defaults describe a row without accounts, party or VAT, so an entry spells out only what
// matters. "#" marks a side without an account.
struct Row {
    std::string_view debit = "#";
    std::string_view credit = "#";
    std::string_view amount;
    EntryRowFlags flags = EntryRowFlags::None;
    std::string_view party = "";
    std::string_view taxable = "0";
    std::string_view vat = "0";
    std::int16_t year = 0; ///< 1 for the previous fiscal year
};

/// Stores an entry as it lies in the journal, with no rule: the totals are put apart.
std::int32_t write_entry(DayNumber date, std::string_view causal, const std::vector<Row>& rows,
                         EntryFlags flags = EntryFlags::None) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = date;
    head.causal = Text<4>(causal);
    head.flags = flags;
    // The head goes in first, because its record number is the master that ties the rows to it.
    const RecordId id = must(db::append(head));
    std::int16_t number = 0;
    for (const Row& typed : rows) {
        DBRNRow row{};
        row.head.master = id;
        row.head.number = ++number;
        row.date = date;
        row.debit = Text<10>(typed.debit);
        row.credit = Text<10>(typed.credit);
        // The amount goes only to the sides that name an account. A row with both, such as cash
        // against capital for 100, carries it in debit and credit alike.
        if (typed.debit != "#")
            row.debit_amount = money(typed.amount);
        if (typed.credit != "#")
            row.credit_amount = money(typed.amount);
        row.flags = typed.flags;
        row.year_mark = typed.year;
        row.party = Text<6>(typed.party);
        row.taxable = money(typed.taxable);
        row.vat = money(typed.vat);
        // Only VAT rows get a code, and it must be one that the company's table defines.
        if (has(typed.flags, EntryRowFlags::VatRow))
            row.vat_code = "22";
        must(db::append(row));
    }
    return id;
}

// The balance starts as the debit and the credit is then subtracted from it in place: 1220 and 500
// give 720, and a card with only credits gets a negative balance.
ProgressiveTotals slot(std::string_view debit, std::string_view credit, DayNumber date) {
    ProgressiveTotals totals{};
    totals.debit = money(debit);
    totals.credit = money(credit);
    totals.date = date;
    totals.balance = totals.debit;
    EXPECT_OK(DNSubtract(2, Rounding::HalfUp, totals.credit, totals.balance));
    return totals;
}

// The code is converted to the type of the record's own field, so one function serves parties and
// accounts. A card that is not found fails the test and returns record number 0.
template <class Record, class Key>
std::pair<RecordId, Record> card(Key key, std::string_view code) {
    Record record;
    const ErrorCode id = db::required(db::find(record, key, decltype(Record::code)(code)));
    EXPECT_OK(id) << code;
    return {id.succeeded() ? id.value() : 0, record};
}

DBCFRecord party(std::string_view code) { return card<DBCFRecord>(PartyKey::by_code, code).second; }
DBSKRecord account(std::string_view code) { return card<DBSKRecord>(AccountKey::by_code, code).second; }

/// Sets the current year's running totals of a card, as posting leaves them.
void put_latest(std::string_view code, const ProgressiveTotals& totals) {
    // Customer and supplier codes start with C or F and accounts with a digit, so the first letter
    // decides which archive holds the card.
    if (code.starts_with('C') || code.starts_with('F')) {
        auto [id, record] = card<DBCFRecord>(PartyKey::by_code, code);
        // Index 0 is the current year. Only the running totals are replaced; the carried-forward
        // base next to them keeps its value.
        record.totals[0].latest = totals;
        must(db::put(record, id));
    } else {
        auto [id, record] = card<DBSKRecord>(AccountKey::by_code, code);
        record.totals[0].latest = totals;
        must(db::put(record, id));
    }
}

// Keeps copies of what the check reports, so that the test can read them after the run has ended.
struct Difference {
    std::string code;
    bool vat_lists;
    Amount stored_debit, computed_debit;
};

// A definitive run also writes the computed values to the cards, while a provisional one only
// reports them. Either way the result must equal the number of differences reported.
std::vector<Difference> check(const CompanyRules& rules, bool definitive, bool openings = true) {
    std::vector<Difference> found;
    BalanceCheckRun run{
        .definitive = definitive, .checks_openings = openings, .differs = [&](const BalanceDifference& difference) {
            found.push_back({std::string(difference.code), difference.vat_lists,
                             difference.stored ? difference.stored[0].debit : Amount{},
                             difference.computed ? difference.computed[0].debit : Amount{}});
            return true;
        }};
    const ErrorCode result = rebuild_balances(rules, run);
    EXPECT_EQ(result, ErrorCode(static_cast<std::int32_t>(found.size())));
    return found;
}

// A trailing "*" marks a difference in the VAT lists, so that "F00001*" is not confused with a
// difference in the totals of the same card.
std::vector<std::string> codes(const std::vector<Difference>& differences) {
    std::vector<std::string> result;
    for (const Difference& difference : differences)
        result.push_back(difference.code + (difference.vat_lists ? "*" : ""));
    return result;
}

class Balances : public testing::Test {
protected:
    void SetUp() override {
        company.change([](SystemStatus& status) {
            // Both days are 30 June, the latest day a take-over may then reach. The purchase of
            // September lies beyond it and has to survive.
            status.last_closed_day = day(6, 30);
            status.open_items_taken_over = day(6, 30);
        });
        // An opening of the cash, a sale of 1,000.00 + 22% VAT, its collection of 500.00, a purchase after June.
        write_entry(day(1, 2), "APE", {{.debit = "05.01.001", .credit = "10.01.001", .amount = "100"}});
        write_entry(day(3, 10), "FV",
                    {{.debit = "C00001", .amount = "1220", .party = "C00001", .taxable = "1000", .vat = "220"},
                     {.credit = "58.01.001",
                      .amount = "1000",
                      .flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow | EntryRowFlags::SalesSide,
                      .party = "C00001",
                      .taxable = "1000",
                      .vat = "220"},
                     {.credit = "13.01.001",
                      .amount = "220",
                      .flags = EntryRowFlags::SkipsVatTotals | EntryRowFlags::SalesSide,
                      .party = "C00001"}},
                    EntryFlags::VatDocument | EntryFlags::SalesSide);
        write_entry(day(3, 15), "INC", {{.debit = "05.01.001", .credit = "C00001", .amount = "500"}});
        write_entry(day(9, 1), "FA",
                    {{.credit = "F00001", .amount = "122", .party = "F00001", .taxable = "100", .vat = "22"},
                     {.debit = "66.01.001",
                      .amount = "100",
                      .flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow,
                      .party = "F00001",
                      .taxable = "100",
                      .vat = "22"},
                     {.debit = "04.01.001", .amount = "22", .flags = EntryRowFlags::SkipsVatTotals}},
                    EntryFlags::VatDocument);

        // Each figure is the sum of the rows above: the cash has 100 of opening and 500 collected,
        // 600 in all. Changing an entry means changing these totals too, or the check will report
        // the card.
        put_latest("05.01.001", slot("600", "0", day(3, 15)));
        put_latest("10.01.001", slot("0", "100", day(1, 2)));
        put_latest("C00001", slot("1220", "500", day(3, 15)));
        // No row names the control account: it repeats the totals of its one customer, 1220 and
        // 500, just as 12.01.001 repeats those of its supplier.
        put_latest("03.01.001", slot("1220", "500", day(3, 15)));
        put_latest("58.01.001", slot("0", "1000", day(3, 10)));
        put_latest("13.01.001", slot("0", "220", day(3, 10)));
        put_latest("F00001", slot("0", "122", day(9, 1)));
        put_latest("12.01.001", slot("0", "122", day(9, 1)));
        put_latest("66.01.001", slot("100", "0", day(9, 1)));
        put_latest("04.01.001", slot("22", "0", day(9, 1)));
        // The sale counts no document in the customer's list, while the purchase counts one in the
        // supplier's.
        set_vat_list("C00001", "1000", "220", 0);
        set_vat_list("F00001", "100", "22", 1);
        // Openings are signed: the debit of the cash is 100 and the credit of the capital -100.
        set_opening("05.01.001", "100");
        set_opening("10.01.001", "-100");
    }

    // Slot 1 is the one that the rows with VAT code 22 add to; in any other slot the stored list
    // would differ from the computed one.
    static void set_vat_list(std::string_view code, std::string_view taxable, std::string_view vat, int documents) {
        auto [id, record] = card<DBCFRecord>(PartyKey::by_code, code);
        record.vat_lists[0].latest.taxable[1] = money(taxable);
        record.vat_lists[0].latest.vat[1] = money(vat);
        record.vat_lists[0].latest.documents[1] = static_cast<std::int16_t>(documents);
        must(db::put(record, id));
    }

    static void set_opening(std::string_view code, std::string_view amount) {
        auto [id, record] = card<DBSKRecord>(AccountKey::by_code, code);
        record.openings[0].opening = money(amount);
        must(db::put(record, id));
    }

    // Counts the heads of entries, not their rows.
    static int entries() { return must(db::count(DBPNRecord::archive_code)); }

    // The company must exist before the rules are read from it, so the order of these two members
    // matters. The rules are those of the year selected at that moment.
    TestCompany company{book};
    CompanyRules rules = company_rules();
};

TEST_F(Balances, TheBookAsPostedChecksClean) { EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty()); }

TEST_F(Balances, ATakeOverBeforeAnyEntryDeletesNothingAndRecordsTheDay) {
    TakeOverOutcome outcome;
    // The first entry is dated 2 January, so 1 January has nothing before it; the day is recorded
    // all the same.
    ASSERT_OK(take_over_balances(rules, day(1, 1), outcome));
    EXPECT_EQ(outcome.deleted_entries, 0);
    EXPECT_EQ(entries(), 4);
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_EQ(status.balances_taken_over, day(1, 1));
    EXPECT_TRUE(party("C00001").totals[0].carried_forward.debit.is_zero());
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST_F(Balances, ATakeOverMovesTheRowsIntoTheBasesAndLeavesEveryTotalAsItWas) {
    // Read before the run, because the take-over must leave the running totals equal to these.
    const DBCFRecord customer_before = party("C00001");
    const DBSKRecord control_before = account("03.01.001");
    // The journal and the open items are closed on 30 June, so the take-over may reach that day.
    ASSERT_EQ(check_take_over_day(day(6, 30)), ok);
    TakeOverOutcome outcome;
    ASSERT_OK(take_over_balances(rules, day(6, 30), outcome));

    // The three entries up to June are gone; the purchase of September stays.
    EXPECT_EQ(outcome.deleted_entries, 3);
    EXPECT_EQ(entries(), 1);
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    EXPECT_EQ(status.balances_taken_over, day(6, 30));
    EXPECT_EQ(must(db::common_flags()), 0);

    const DBCFRecord customer = party("C00001");
    // The running total does not move, although the rows behind it are gone: the base now holds
    // the same 1220 that they gave.
    EXPECT_EQ(customer.totals[0].latest.debit, customer_before.totals[0].latest.debit);
    EXPECT_EQ(customer.totals[0].carried_forward.debit, money("1220"));
    EXPECT_EQ(customer.totals[0].carried_forward.credit, money("500"));
    EXPECT_EQ(customer.totals[0].carried_forward.balance, money("720"));
    EXPECT_EQ(customer.totals[0].carried_forward.date, day(3, 15));
    // The control account's base takes its customers' rows; the VAT list's base the VAT row filed under revenue.
    const DBSKRecord control = account("03.01.001");
    EXPECT_EQ(control.totals[0].latest.debit, control_before.totals[0].latest.debit);
    EXPECT_EQ(control.totals[0].carried_forward.debit, money("1220"));
    EXPECT_EQ(control.totals[0].carried_forward.credit, money("500"));
    EXPECT_EQ(customer.vat_lists[0].carried_forward.taxable[1], money("1000"));
    EXPECT_EQ(customer.vat_lists[0].carried_forward.vat[1], money("220"));
    // A "#" side goes to no card, and a later row to no base.
    EXPECT_EQ(account("13.01.001").totals[0].carried_forward.credit, money("220"));
    // The supplier's 122 comes from September, so it stays in the journal and out of the base.
    EXPECT_TRUE(party("F00001").totals[0].carried_forward.credit.is_zero());
    EXPECT_EQ(account("05.01.001").totals[0].carried_forward.debit, money("600"));

    // The opening entry is gone with the others, and its amounts stay.
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
    EXPECT_EQ(account("05.01.001").openings[0].opening, money("100"));
}

TEST_F(Balances, ACodeThatIsNoCardStopsTheTakeOverBeforeAnythingChanges) {
    // The first code belongs to neither kind of card; the second has the form of a customer's code
    // but no card behind it. Each has its own message.
    for (const std::string_view code : {"X00001", "C09999"}) {
        const std::int32_t faulty =
            write_entry(day(5, 5), "INC", {{.debit = "05.01.001", .credit = code, .amount = "10"}});
        // The cash takes the extra 10, 600 + 10 = 610, so its own total agrees with the journal.
        put_latest("05.01.001", slot("610", "0", day(5, 5)));
        TakeOverOutcome outcome;
        EXPECT_EQ(take_over_balances(rules, day(6, 30), outcome),
                  code.starts_with('X') ? msg::take_over_code_unknown : msg::take_over_card_missing);
        EXPECT_EQ(outcome.faulty_entry, faulty);
        EXPECT_EQ(entries(), 5);
        // The customer, its control account and its VAT list are examined because good entries
        // precede the faulty one by date; a base already written for them would show here.
        EXPECT_TRUE(party("C00001").totals[0].carried_forward.debit.is_zero());
        EXPECT_TRUE(account("03.01.001").totals[0].carried_forward.debit.is_zero());
        EXPECT_TRUE(party("C00001").vat_lists[0].carried_forward.taxable[1].is_zero());
        SystemStatus status;
        ASSERT_OK(db::read(status, db::current_company()));
        EXPECT_FALSE(status.balances_taken_over.is_set());
        EXPECT_EQ(must(db::common_flags()), 0);
        // Removes the entry and restores the cash, so that the second round again starts from four
        // entries and counts five.
        ASSERT_OK(QRMKillArchFromRecID(DBPNRecord::archive_code, faulty));
        put_latest("05.01.001", slot("600", "0", day(3, 15)));
    }
}

TEST_F(Balances, ASpoiledTotalIsPrintedByTheProvisionalCheckAndMendedByTheDefinitive) {
    // Each line spoils a different kind of value: a customer's debit, an account's credit, a VAT
    // list and an opening.
    put_latest("C00001", slot("1300", "500", day(3, 15)));
    put_latest("58.01.001", slot("0", "999", day(3, 10)));
    set_vat_list("F00001", "90", "22", 1);
    set_opening("10.01.001", "0");

    // The order is part of what is tested: the cards' totals and openings come first and the VAT
    // lists last.
    const std::vector<std::string> expected = {"C00001", "10.01.001", "58.01.001", "F00001*"};
    const std::vector<Difference> provisional = check(rules, false);
    EXPECT_EQ(codes(provisional), expected);
    EXPECT_EQ(provisional[0].stored_debit, money("1300"));
    EXPECT_EQ(provisional[0].computed_debit, money("1220"));
    // The provisional run has written nothing, so the wrong 1300 is still there for the definitive
    // one to find.
    EXPECT_EQ(party("C00001").totals[0].latest.debit, money("1300"));

    // The definitive run reports the same differences as it mends them; the check at the end then
    // finds none.
    EXPECT_EQ(codes(check(rules, true)), expected);
    const DBCFRecord customer = party("C00001");
    EXPECT_EQ(customer.totals[0].latest.debit, money("1220"));
    EXPECT_EQ(customer.totals[0].latest.balance, money("720"));
    EXPECT_EQ(account("58.01.001").totals[0].latest.credit, money("1000"));
    EXPECT_EQ(party("F00001").vat_lists[0].latest.taxable[1], money("100"));
    EXPECT_EQ(account("10.01.001").openings[0].opening, money("-100"));
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST_F(Balances, OpeningAmountsAreCheckedOnlyWithThePreference) {
    // The opening entry still puts 100 on the cash, so the zero stored here is wrong, yet only a
    // run that checks openings reports it.
    set_opening("05.01.001", "0");
    EXPECT_THAT(codes(check(rules, false, false)), testing::IsEmpty());
    EXPECT_EQ(codes(check(rules, false, true)), std::vector<std::string>{"05.01.001"});
}

TEST_F(Balances, AControlAccountIsRebuiltFromItsCustomersRows) {
    // With both sides at zero, the mended figures can come only from the customer's rows, 1220 in
    // debit and 500 in credit.
    put_latest("03.01.001", slot("0", "0", day(3, 15)));
    EXPECT_EQ(codes(check(rules, true)), std::vector<std::string>{"03.01.001"});
    EXPECT_EQ(account("03.01.001").totals[0].latest.debit, money("1220"));
    EXPECT_EQ(account("03.01.001").totals[0].latest.credit, money("500"));
}

TEST_F(Balances, ACustomerWithASummaryAccountOutOfRangeCountsInTheFirstControlAccount) {
    // Posting sends such a card's rows to the first control account; the check and the take-over do the same.
    auto [id, customer] = card<DBCFRecord>(PartyKey::by_code, "C00001");
    // The card moves from 1 to 0 and no total is touched. A clean check therefore means that its
    // rows still reach 03.01.001.
    customer.summary_account = 0;
    must(db::put(customer, id));
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST_F(Balances, ASplitPaymentSaleCountsOnceInTheCustomersVatList) {
    // Split payment files the VAT row under the customer as well as under revenue: it counts under revenue only.
    write_entry(day(4, 2), "FV",
                {{.debit = "C00001",
                  .credit = "58.01.001",
                  .amount = "500",
                  .flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow | EntryRowFlags::SalesSide,
                  .party = "C00001",
                  .taxable = "500",
                  .vat = "110"}},
                EntryFlags::VatDocument | EntryFlags::SalesSide | EntryFlags::SplitPayment);
    // The customer owes only the taxable amount: 1220 + 500 = 1720, without the 110 of VAT.
    put_latest("C00001", slot("1720", "500", day(4, 2)));
    put_latest("03.01.001", slot("1720", "500", day(4, 2)));
    put_latest("58.01.001", slot("0", "1500", day(4, 2)));
    // Counted once, the list holds 1000 + 500 = 1500 and 220 + 110 = 330; counted twice, it would
    // hold 2000 and 440.
    set_vat_list("C00001", "1500", "330", 0);
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());

    TakeOverOutcome outcome;
    ASSERT_OK(take_over_balances(rules, day(6, 30), outcome));
    // The base has to follow the same rule as the check, or the final check would report the
    // customer's list.
    EXPECT_EQ(party("C00001").vat_lists[0].carried_forward.taxable[1], money("1500"));
    EXPECT_EQ(party("C00001").vat_lists[0].carried_forward.vat[1], money("330"));
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST_F(Balances, AnEuPurchaseCountsOnceInTheSuppliersVatList) {
    // An EU purchase files its VAT row under the supplier as well as under the cost: it counts under the cost only.
    write_entry(day(4, 8), "FA",
                {{.debit = "66.01.001",
                  .credit = "F00001",
                  .amount = "1000",
                  .flags = EntryRowFlags::VatRow | EntryRowFlags::FirstVatRow | EntryRowFlags::EuDocument,
                  .party = "F00001",
                  .taxable = "1000",
                  .vat = "220"},
                 {.debit = "04.01.001", .amount = "220", .flags = EntryRowFlags::SkipsVatTotals}},
                EntryFlags::VatDocument | EntryFlags::EuDocument);
    // The supplier is credited without VAT, 122 + 1000 = 1122. The date stays 1 September, since
    // the April entry is older than the last one already posted.
    put_latest("F00001", slot("0", "1122", day(9, 1)));
    put_latest("12.01.001", slot("0", "1122", day(9, 1)));
    put_latest("66.01.001", slot("1100", "0", day(9, 1)));
    put_latest("04.01.001", slot("242", "0", day(9, 1)));
    // Counted once: 100 + 1000 = 1100, 22 + 220 = 242, and two documents.
    set_vat_list("F00001", "1100", "242", 2);
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());

    TakeOverOutcome outcome;
    ASSERT_OK(take_over_balances(rules, day(6, 30), outcome));
    // Only the April purchase enters the base. The 100 and 22 of September remain in the journal
    // and bring the list back to 1100 and 242.
    EXPECT_EQ(party("F00001").vat_lists[0].carried_forward.taxable[1], money("1000"));
    EXPECT_EQ(party("F00001").vat_lists[0].carried_forward.vat[1], money("220"));
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST_F(Balances, OnThePreviousYearTheTakeOverTakesOnlyThatYearsRows) {
    // The previous year is marked twice, on the row and in the head's flags.
    write_entry(day(11, 5, 2025), "INC", {{.debit = "05.01.001", .credit = "C00001", .amount = "40", .year = 1}},
                EntryFlags::PreviousYear);
    // Index 1 is the previous year, which put_latest does not reach, so the three cards are
    // written here: the cash with 40 in debit, the customer and its control account with 40 in
    // credit.
    for (const std::string_view code : {"05.01.001", "C00001", "03.01.001"}) {
        const bool debit = code == "05.01.001";
        const ProgressiveTotals previous = slot(debit ? "40" : "0", debit ? "0" : "40", day(11, 5, 2025));
        if (code.starts_with('C')) {
            auto [id, record] = card<DBCFRecord>(PartyKey::by_code, code);
            record.totals[1].latest = previous;
            must(db::put(record, id));
        } else {
            auto [id, record] = card<DBSKRecord>(AccountKey::by_code, code);
            record.totals[1].latest = previous;
            must(db::put(record, id));
        }
    }
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());

    company.select_year(FiscalYear::Previous);
    TakeOverOutcome outcome;
    // The rules are read again after the year is switched, because the fixture's own were read
    // while the current year was selected.
    ASSERT_OK(take_over_balances(company_rules(), day(12, 31, 2025), outcome));
    EXPECT_EQ(outcome.deleted_entries, 1);
    EXPECT_EQ(entries(), 4);
    SystemStatus status;
    ASSERT_OK(db::read(status, db::current_company()));
    // Each year records its take-over day in a field of its own, so the current year's must stay
    // unset.
    EXPECT_EQ(status.balances_taken_over_previous_year, day(12, 31, 2025));
    EXPECT_FALSE(status.balances_taken_over.is_set());
    EXPECT_EQ(party("C00001").totals[1].carried_forward.credit, money("40"));
    EXPECT_EQ(account("03.01.001").totals[1].carried_forward.credit, money("40"));
    EXPECT_TRUE(party("C00001").totals[0].carried_forward.debit.is_zero());
    EXPECT_THAT(codes(check(rules, false)), testing::IsEmpty());
}

TEST(TakeOverDay, MustBeSetAndNotPassTheJournalNorTheOpenItems) {
    TestCompany company;
    company.change([](SystemStatus& status) {
        status.last_closed_day = day(6, 30);
        status.open_items_taken_over = day(5, 31);
    });
    struct Case {
        DayNumber day;
        ErrorCode expected;
    };
    // The journal is closed to 30 June and the open items to 31 May. 1 July passes the first
    // limit, 1 June only the second, and 31 May itself is accepted because the limits are
    // inclusive.
    const Case cases[] = {
        {DayNumber{}, msg::take_over_day_missing},
        {day(7, 1), msg::take_over_after_printed_journal},
        {day(6, 1), msg::take_over_after_open_items},
        {day(5, 31), ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_take_over_day(c.day), c.expected) << c.day.value();
}

} // namespace
