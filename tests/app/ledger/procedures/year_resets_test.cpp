// The year's maintenance on the preset books: the closed open items written off and removed, the reconciliation of
// cards with their items, the purge of old records and the resets of the progressive figures; and that a failure
// half-way through a definitive run leaves every record as it was.
#include "app/ledger/procedures/accounting_resets.h"
#include "app/ledger/procedures/balances.h"
#include "app/ledger/procedures/closed_items.h"
#include "app/ledger/procedures/old_records.h"
#include "app/ledger/procedures/reconciliations.h"
#include "app/shell/session_area.h"
#include "database/company_templates.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "database/request.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/ledger/cost_centres.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbfd.h"
#include "records/ledger/dbpm.h"
#include "records/ledger/dbsk.h"
#include "records/tables/tbpi.h"
#include "resources/ledger/year_resets.h"
#include "tests/app/support/test_company.h"
#include "tests/database/support/test_database.h"
#include "tests/support/testing.h"

#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// All three belong to the first control account of their kind. C00009 and C99999, used further
// down, are left out on purpose by the tests that need a code without a card.
constexpr std::string_view parties = R"(
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colorificio Gamma" summary_account=1
DBCF code=F00001 name="Fornitore Beta Spa" summary_account=1
)";

std::string company_template() {
    std::string text;
    must(db::read_company_template(db::CompanyTemplate::Preset, text));
    return text + std::string(parties);
}

// The year is fixed at 2026, so the tests give month and day alone.
DayNumber day(int month, int day_of_month) { return DTDayFromYMD(2026, month, day_of_month); }

// Fills the second half of the pair and leaves the first at zero. The checks below read the second
// half too, as in exposure().
AmountPair euro(std::string_view amount) {
    AmountPair pair{};
    must(DNFromText(2, Rounding::HalfUp, amount, pair.second));
    return pair;
}

Amount amount(std::string_view text) { return euro(text).second; }

// Defaults make the common case short: an unpaid, unlinked item of 1 March. The row link is
// written on the payment row, so it takes effect only together with a paid amount other than zero.
struct Item {
    const char* party;
    const char* document;
    const char* total;
    const char* paid = "0";
    DayNumber date = day(3, 1);
    std::int32_t head_link = 0;
    std::int32_t row_link = 0;
};

/// An item by hand goes through the rules, which keep its balance and its party's exposure; a linked one is written
/// as a journal entry would have left it.
RecordId add_item(const Item& wanted) {
    db::Request<DBPARecord> request;
    DBPARecord& item = request.record;
    item.party = Text<6>(wanted.party);
    item.year = "26";
    item.document_number = Text<10>(wanted.document);
    item.document_date = wanted.date;
    item.taxable = euro(wanted.total);
    // Without a payment the item has no rows at all. With one, the row is marked as decreasing, so
    // the balance is the total less the paid part: 100 less 99.97 leaves 0.03.
    if (amount(wanted.paid) != Amount()) {
        DBRPRow row{};
        row.head.number = 1;
        row.date = wanted.date;
        row.amount = euro(wanted.paid);
        row.flags = OpenItemRowFlags::Decreases;
        row.journal_entry = wanted.row_link;
        request.rows.push_back(row);
    }
    // The insertion sees an item without a head link, and the link is put on the stored record in
    // a second step. The row link, by contrast, is already there when the item is inserted.
    const RecordId id = must(request.insert());
    if (wanted.head_link != 0)
        must(db::modify<DBPARecord>(id, [&](DBPARecord& stored) { stored.journal_entry = wanted.head_link; }));
    return id;
}

// A set, so the comparisons depend on which items were chosen and not on the order in which they
// were found.
std::set<std::string> documents(const std::vector<ClosedItem>& items) {
    std::set<std::string> found;
    for (const ClosedItem& item : items)
        found.emplace(item.item.document_number.trimmed());
    return found;
}

// The documents still in the archive. The status is checked after the loop because a scan stopped
// by an error would otherwise look like items that had been removed.
std::set<std::string> stored_documents() {
    std::set<std::string> found;
    db::Scan<DBPARecord> items(OpenItemKey::by_number);
    for (const DBPARecord& item : items)
        found.emplace(item.document_number.trimmed());
    EXPECT_OK(items.status());
    return found;
}

// One journal row with its entry's causal. The description is included because the write-off and
// reconciliation entries compose it themselves.
struct Posted {
    std::string causal;
    std::string debit;
    std::string credit;
    Amount amount;
    std::string description;

    friend bool operator==(const Posted&, const Posted&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Posted& p) {
        return out << p.causal << " " << p.debit << "/" << p.credit << " " << p.amount << " '" << p.description << "'";
    }
};

// The whole journal in order of number. These tests prepare their books without posting entries,
// so whatever is found here was written by the procedure under test.
std::vector<Posted> posted() {
    std::vector<Posted> found;
    db::Scan<DBPNRecord> entries(JournalEntryKey::by_number);
    for (const DBPNRecord& entry : entries) {
        std::vector<DBRNRow> rows;
        EXPECT_OK(db::read_rows(rows, entries.id()));
        for (const DBRNRow& row : rows)
            found.push_back({std::string(entry.causal.trimmed()), std::string(row.debit.trimmed()),
                             std::string(row.credit.trimmed()), row.debit_amount,
                             std::string(row.description.trimmed())});
    }
    EXPECT_OK(entries.status());
    return found;
}

// What the party's open items add up to, as stored on its card. It is kept up to date when items
// are inserted or removed, which makes it a check that a removal went through the rules.
Amount exposure(std::string_view code) {
    DBCFRecord party;
    must(db::required(db::find(party, PartyKey::by_code, Text<6>(code))));
    return party.open_items_balance.second;
}

// The count must be zero and the list empty. The second check adds nothing when all is well, but
// names the cards when it is not.
void expect_balances_clean() {
    std::vector<std::string> cards;
    EXPECT_EQ(rebuild_balances(company_rules(), {.differs =
                                                     [&](const BalanceDifference& card) {
                                                         cards.emplace_back(card.code);
                                                         return true;
                                                     }}),
              0);
    EXPECT_EQ(cards, std::vector<std::string>());
}

// A definitive run that writes off balances up to the threshold, on items dated up to 30 June. No
// range of parties is given, which takes them all; tests that need a range set it on the copy they
// receive.
ClosedItemsRun closed_run(std::string_view threshold = "0.05") {
    return {.definitive = true,
            .writes_off = true,
            .limit = day(6, 30),
            .threshold = amount(threshold),
            .entry_day = day(6, 30)};
}

// Every test gets its own fixture object, and with it a company freshly built from the template,
// so nothing one test stores is seen by the next.
class YearResetsTest : public testing::Test {
protected:
    YearResetsTest() : company(company_template()) {}

    TestCompany company;
};

TEST_F(YearResetsTest, AnItemGoesOnlyWhenUnlinkedDatedInTimeAndWithinTheThreshold) {
    // With a threshold of 0.05 the balances are 0.03, 0, 0.02, 0.01, 0.10, 0, -0.04 and -0.01.
    // Both linked items would pass by amount and day and are held back by the link alone;
    // "too-late" is settled but dated a day after the limit.
    add_item({"C00001", "small", "100", "99.97"});
    add_item({"C00001", "settled", "100", "100"});
    add_item({"C00001", "head-linked", "100", "99.98", day(3, 1), 41});
    add_item({"C00001", "row-linked", "100", "99.99", day(3, 1), 0, 42});
    add_item({"C00001", "too-large", "100", "99.90"});
    add_item({"C00001", "too-late", "100", "100", day(7, 1)});
    add_item({"C00002", "other", "100", "100.04"}); // a credit balance of 0,04 counts by its size
    add_item({"F00001", "supplier", "50", "50.01"});

    struct Case {
        const char* what;
        ClosedItemsRun run;
        std::set<std::string> expected;
    };
    ClosedItemsRun zero = closed_run("0");
    ClosedItemsRun one_customer = closed_run();
    // Both ends hold the same code, so the range takes in that one party.
    one_customer.from = one_customer.through = Text<6>("C00002");
    ClosedItemsRun from_supplier = closed_run();
    // A bound need not be a full code. "F" sorts after the customers and before F00001, and with
    // no upper end everything from there on is taken.
    from_supplier.from = Text<6>("F");
    // The expected sets differ through the run's settings alone, as all cases read the same items.
    // At a threshold of zero "settled" passes while "too-late" stays out, which shows that the day
    // counts even when nothing is owed.
    const Case cases[] = {
        {"a threshold of 0,05", closed_run(), {"small", "settled", "other", "supplier"}},
        {"a threshold of zero takes only what is settled", zero, {"settled"}},
        {"a range of one customer", one_customer, {"other"}},
        {"a range open at its end", from_supplier, {"supplier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ClosedItem> items;
        ASSERT_OK(collect_closed_items(company_rules(), c.run, items));
        EXPECT_EQ(documents(items), c.expected);
    }
}

TEST_F(YearResetsTest, AWriteOffEntryGoesToTheAllowancesByTheSideOfTheBalanceAndTheItemsLeaveWithTheirExposure) {
    add_item({"C00001", "FV/12", "100", "99.97", day(3, 9)});  // the customer still owes 0,03
    add_item({"C00002", "FV/13", "100", "100.02", day(3, 9)}); // the customer paid 0,02 too much
    add_item({"F00001", "FA/7", "80", "79.96", day(3, 9)});    // still owed to the supplier: 0,04
    add_item({"C00001", "FV/14", "100", "100"});               // settled: no entry
    const RecordId linked = add_item({"C00001", "FV/15", "100", "99.99", day(3, 1), 0, 77});
    // Alfa's exposure is 0.03 on FV/12 plus 0.01 on FV/15; the settled FV/14 adds nothing.
    ASSERT_EQ(exposure("C00001"), amount("0.04"));

    const CompanyRules rules = company_rules();
    const CompanyFixedData& fixed = session().fixed_data;
    ASSERT_OK(check_write_off_codes(fixed));
    std::vector<ClosedItem> items;
    // Collecting and removing are separate steps: the list gathered here is what the removal works
    // from, and it compares the items with it again before they go.
    ASSERT_OK(collect_closed_items(rules, closed_run(), items));
    ProcedureEntryFailure failure;
    ASSERT_OK(remove_closed_items(rules, fixed, closed_run(), items, failure));

    // The party and the sign decide the accounts. A customer's debt given up is a cost on
    // 25.01.002; an overpayment kept, like a debt to a supplier no longer paid, is income on
    // 31.01.003. FV/14 has no balance and hence no entry. The document number is padded to one
    // width, so the dates line up in the descriptions.
    const std::vector<Posted> expected = {
        {"ABP", "25.01.002", "C00001", amount("0.03"), "Fatt. FV/12   09/03/26"},
        {"ABA", "C00002", "31.01.003", amount("0.02"), "Fatt. FV/13   09/03/26"},
        {"ABA", "F00001", "31.01.003", amount("0.04"), "Fatt. FA/7    09/03/26"},
    };
    EXPECT_EQ(posted(), expected);
    // FV/14 went without an entry, and FV/15 stayed because a journal entry is linked to its
    // payment row, although 0.01 is within the threshold.
    EXPECT_EQ(stored_documents(), std::set<std::string>{"FV/15"});
    // From 0.04 the written-off 0.03 has gone, leaving the balance of FV/15.
    EXPECT_EQ(exposure("C00001"), amount("0.01")); // what the linked item still holds
    EXPECT_EQ(exposure("C00002"), Amount());
    DBPARecord kept;
    EXPECT_OK(db::read(kept, linked));
    expect_balances_clean();
}

TEST_F(YearResetsTest, AFailureHalfWayThroughTheRemovalLeavesItemsJournalAndCountersAsTheyWere) {
    add_item({"C00001", "FV/1", "100", "99.97"});
    add_item({"C00002", "FV/2", "100", "99.98"});
    const RecordId last = add_item({"F00001", "FA/3", "100", "99.99"});
    const CompanyRules rules = company_rules();
    const CompanyFixedData& fixed = session().fixed_data;
    std::vector<ClosedItem> items;
    ASSERT_OK(collect_closed_items(rules, closed_run(), items));
    // The items come in order of party, so the supplier's is the third. The test rests on this:
    // the locked item has to be the last one reached.
    ASSERT_EQ(items.size(), 3u);
    // The number of the last journal entry before the run, to show later that the entries undone
    // gave their numbers back.
    SystemStatus before;
    ASSERT_OK(QRMUpdate_Local_Systatus(before));

    // The last item is held by another workstation: two entries are written and two items deleted before it fails.
    OtherWorkstation other(company.database);
    // Declared outside the lambda so that the lock outlives it, but created inside, so that it
    // belongs to the other workstation. A lock taken by this one would not stand for a competing
    // user.
    std::unique_ptr<db::RecordLock> held;
    other.run([&] { held = std::make_unique<db::RecordLock>(DBPARecord::archive_code, last); });
    // Makes sure the lock was really obtained; otherwise the run below would not meet the obstacle
    // the test is about.
    ASSERT_OK(held->status());
    ProcedureEntryFailure failure;
    EXPECT_TRUE(remove_closed_items(rules, fixed, closed_run(), items, failure).failed());
    // Items, journal, exposure and counter are checked one after the other, since the run changes
    // all four and each has to come back.
    EXPECT_EQ(stored_documents(), (std::set<std::string>{"FV/1", "FV/2", "FA/3"}));
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(exposure("C00001"), amount("0.03"));
    SystemStatus after;
    ASSERT_OK(QRMUpdate_Local_Systatus(after));
    EXPECT_EQ(after.last_journal_entry, before.last_journal_entry);

    // An item that changed since the print stops the run as well.
    held.reset();
    // The lock is released first, so that the refusal can come from this change alone. The stored
    // item now has a link that the copy in the list lacks, and it is the second one, so the first,
    // still unchanged, must not be written off either.
    must(db::modify<DBPARecord>(items[1].id, [](DBPARecord& item) { item.journal_entry = 5; }));
    EXPECT_EQ(remove_closed_items(rules, fixed, closed_run(), items, failure), msg::closed_items_not_written);
    EXPECT_TRUE(posted().empty());
}

// Two independent checks on the same data: one for the codes of the write-off, one for those of
// the reconciliation. In each spoiled case one refuses and the other still answers ok, so neither
// depends on the other's codes.
TEST_F(YearResetsTest, MissingWriteOffOrAdjustingCodesAreToldBeforeAnything) {
    struct Case {
        const char* what;
        std::function<void(CompanyFixedData&)> spoil;
        ErrorCode write_off;
        ErrorCode reconciliation;
    };
    // The first case leaves the preset as it is and shows that the later refusals come from the
    // change. A code can fail by being blank, by not being in its table, or by naming a causal
    // whose handling of open items does not suit an adjustment.
    const Case cases[] = {
        {"the preset codes", [](CompanyFixedData&) {}, ok, ok},
        {"no allowances account", [](CompanyFixedData& f) { f.allowances_given_account = Text<10>(); },
         msg::write_off_codes_missing, ok},
        {"an allowances causal not in the table", [](CompanyFixedData& f) { f.allowances_received_causal = "ZZZ"; },
         msg::write_off_codes_missing, ok},
        {"a rounding account not in the chart",
         [](CompanyFixedData& f) { f.rounding_gains_account = Text<10>("99.99.999"); }, ok,
         msg::reconciliation_codes_missing},
        {"a rounding causal that opens items", [](CompanyFixedData& f) { f.rounding_losses_causal = "FV"; }, ok,
         msg::reconciliation_codes_missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, passed to the checks as an argument. The company itself is not
        // changed, so nothing has to be restored.
        CompanyFixedData fixed = session().fixed_data;
        c.spoil(fixed);
        EXPECT_EQ(check_write_off_codes(fixed), c.write_off);
        EXPECT_EQ(check_reconciliation_codes(fixed), c.reconciliation);
    }
}

TEST_F(YearResetsTest, ACardThatDisagreesWithItsItemsIsPostedUntilTheyAgree) {
    // C00001's card is at zero with items of 30,00; F00001's at zero with items of 20,00 owed to it, which count
    // the other way; C00002 has no items, and its card is never looked at.
    add_item({"C00001", "FV/1", "10"});
    add_item({"C00001", "FV/2", "20", "0"});
    add_item({"F00001", "FA/1", "20"});
    // The card is changed directly, with no movement behind it. Its 5.00 against no items would be
    // a third difference if the procedure started from the cards rather than from the items.
    must(db::modify<DBCFRecord>(must(db::find_id(PartyKey::by_code, Text<6>("C00002"))),
                                [](DBCFRecord& p) { p.totals[0].latest.debit = amount("5"); }));
    add_item({"C00009", "FV/9", "7"}); // a code without a card: passed over, never mixed with the one before

    const CompanyRules rules = company_rules();
    const SystemStatus status = session().status;
    std::vector<Reconciliation> differences;
    std::vector<UnreadParty> unread;
    ASSERT_OK(collect_reconciliations(rules, status, differences, unread));
    // The difference is the card's balance less that of the items: 0 - 30 = -30 for the customer.
    // A supplier's items count as credit, so 20.00 gives -20, and 0 - (-20) = 20.
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].code.trimmed(), "C00001");
    EXPECT_EQ(differences[0].items_balance, amount("30"));
    EXPECT_EQ(differences[0].difference, amount("-30"));
    EXPECT_EQ(differences[1].code.trimmed(), "F00001");
    EXPECT_EQ(differences[1].items_balance, amount("-20"));
    EXPECT_EQ(differences[1].difference, amount("20"));
    // The item without a card is reported in a list of its own instead of stopping the run, so the
    // differences of the other parties can still be settled.
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].code.trimmed(), "C00009");

    ProcedureEntryFailure failure;
    ASSERT_OK(write_reconciliation_entries(rules, session().fixed_data, differences, day(6, 30), failure));
    // The sign of the difference chooses the side and the amount posted is positive. The
    // customer's card is 30 too low, so it is debited against 31.01.004; the supplier's is 20 too
    // high, so it is credited against 25.01.003.
    const std::vector<Posted> expected = {
        {"ARA", "C00001", "31.01.004", amount("30"), "riconciliazione aut."},
        {"ARP", "25.01.003", "F00001", amount("20"), "riconciliazione aut."},
    };
    EXPECT_EQ(posted(), expected);
    // The list still holds the two differences of the first pass, so finding it empty shows both
    // that the cards now agree and that collecting starts from a cleared list.
    ASSERT_OK(collect_reconciliations(rules, status, differences, unread));
    EXPECT_TRUE(differences.empty());
}

TEST_F(YearResetsTest, AReconciliationEntryRefusedHalfWayLeavesTheJournalAsItWas) {
    SystemStatus before;
    ASSERT_OK(QRMUpdate_Local_Systatus(before));
    // The second difference names a code that has no card, which the entry's check refuses.
    const std::vector<Reconciliation> differences = {
        {.code = Text<6>("C00001"), .difference = amount("-30")},
        {.code = Text<6>("C99999"), .difference = amount("5")},
    };
    ProcedureEntryFailure failure;
    EXPECT_TRUE(
        write_reconciliation_entries(company_rules(), session().fixed_data, differences, day(6, 30), failure).failed());
    // The caller can tell what went wrong from the failure filled in by the call, besides the code
    // it returns.
    EXPECT_TRUE(failure.code.failed());
    EXPECT_TRUE(posted().empty());
    SystemStatus after;
    ASSERT_OK(QRMUpdate_Local_Systatus(after));
    EXPECT_EQ(after.last_journal_entry, before.last_journal_entry);
    expect_balances_clean();
}

// The numbers left in an archive, for any record type with a number in its head. The type is named
// by the caller, while that of the key follows from the argument.
template <class Record>
std::set<std::int32_t> numbers(auto key) {
    std::set<std::int32_t> found;
    db::Scan<Record> records(key);
    for (const Record& record : records)
        found.insert(record.head.number);
    EXPECT_OK(records.status());
    return found;
}

// Stores a deferral with one row. Each can be linked to a journal entry by itself, and a link on
// either is enough for the purge to pass the record over.
void add_deferral(std::int32_t number, DayNumber date, const char* balance, std::int32_t head_link,
                  std::int32_t row_link) {
    DBFDRecord record{};
    record.head.number = number;
    record.vat_date = date;
    record.balance = euro(balance);
    record.journal_entry = head_link;
    // The record goes first because its row needs the id it receives here; that id in head.master
    // is what ties the two together.
    const RecordId id = must(db::append(record));
    DBRDRow row{};
    row.head.master = id;
    row.head.number = 1;
    row.journal_entry = row_link;
    must(db::append(row));
}

TEST_F(YearResetsTest, ThePurgeTakesEachArchiveByItsOwnFieldsAndTheLinkedOnesOnlyWhenAsked) {
    // One record for each reason to stay: the first has none and goes; the second is linked by its
    // head, the third by its row, the fourth has a balance left, and the fifth is dated after 31
    // March.
    add_deferral(1, day(2, 1), "0", 0, 0);
    add_deferral(2, day(2, 1), "0", 9, 0);
    add_deferral(3, day(2, 1), "0", 0, 9);
    add_deferral(4, day(2, 1), "1", 0, 0);
    add_deferral(5, day(5, 1), "0", 0, 0);
    // The fees get a number and a year but no day, so the year is the one thing here that can tell
    // them apart.
    for (const auto& [number, year] : {std::pair{1, 2025}, std::pair{2, 2026}}) {
        DBPMRecord fee{};
        fee.head.number = number;
        fee.certificate_year = static_cast<std::int16_t>(year);
        must(db::append(fee));
    }
    // The first movement can go, the second is linked, and the third is dated 1 May, after the
    // last day used in the first runs.
    for (const auto& [number, date, link] :
         {std::tuple{1, day(2, 1), 0}, std::tuple{2, day(2, 1), 9}, std::tuple{3, day(5, 1), 0}}) {
        DBMCRecord movement{};
        movement.head.number = number;
        movement.date = date;
        movement.journal_entry = link;
        must(db::append(movement));
    }
    const DayNumber last = day(3, 31);

    // When it succeeds, the purge returns the number of records deleted in the form of an
    // ErrorCode, so 1 is a count here and not an error.
    EXPECT_EQ(purge_old_records({.archive = OldRecords::DeferredVat, .last_day = last}), ErrorCode(1));
    EXPECT_EQ(numbers<DBFDRecord>(DeferredVatKey::by_number), (std::set<std::int32_t>{2, 3, 4, 5}));
    // Asking for linked records adds the second and third. The fourth still has a balance and the
    // fifth is too recent, and linked_too does not lift either condition.
    EXPECT_EQ(purge_old_records({.archive = OldRecords::DeferredVat, .last_day = last, .linked_too = true}),
              ErrorCode(2));
    EXPECT_EQ(numbers<DBFDRecord>(DeferredVatKey::by_number), (std::set<std::int32_t>{4, 5}));
    std::vector<DBRDRow> rows;
    EXPECT_EQ(db::count(DBRDRow::archive_code), ErrorCode(2)); // the rows went with their records

    // The fees by their certification year alone, the movements by their day.
    EXPECT_EQ(purge_old_records({.archive = OldRecords::Fees, .last_day = day(1, 1), .certification_year = 2025}),
              ErrorCode(1));
    EXPECT_EQ(numbers<DBPMRecord>(FeeKey::by_number), std::set<std::int32_t>{2});
    // Here it is the certification year that plays no part. Of the two movements of 1 February the
    // linked one stays, as linked records were not asked for.
    EXPECT_EQ(purge_old_records({.archive = OldRecords::CostMovements, .last_day = last, .certification_year = 2026}),
              ErrorCode(1));
    EXPECT_EQ(numbers<DBMCRecord>(CostMovementKey::by_number), (std::set<std::int32_t>{2, 3}));

    // A record held by another workstation stops the purge, and nothing is deleted.
    const RecordId held_id = must(db::find_id(CostMovementKey::by_number, Int32(3)));
    OtherWorkstation other(company.database);
    std::unique_ptr<db::RecordLock> held;
    other.run([&] { held = std::make_unique<db::RecordLock>(DBMCRecord::archive_code, held_id); });
    ASSERT_OK(held->status());
    // With the limit moved to 30 June the third movement comes within reach, and it is the one
    // being held. The second is still passed over for its link.
    EXPECT_TRUE(purge_old_records({.archive = OldRecords::CostMovements, .last_day = day(6, 30), .linked_too = false})
                    .failed());
    EXPECT_EQ(numbers<DBMCRecord>(CostMovementKey::by_number), (std::set<std::int32_t>{2, 3}));
    held.reset();

    // Stopped half-way, the purge deletes nothing.
    int steps = 0;
    // The step function answers true on its first call and false on the second, so the purge is
    // under way when it is told to stop. The linked movement of 1 February is the one record that
    // would have been deleted.
    EXPECT_EQ(purge_old_records({.archive = OldRecords::CostMovements, .last_day = last, .linked_too = true},
                                {.step = [&] { return ++steps < 2; }}),
              ER_CANCELLED);
    EXPECT_EQ(numbers<DBMCRecord>(CostMovementKey::by_number), (std::set<std::int32_t>{2, 3}));
}

TEST_F(YearResetsTest, AResetClearsTheFiguresOfSubAccountsPartiesAndVatSummariesAndNothingElse) {
    // Puts a figure in two different parts of a year's totals, so that a reset which cleared just
    // the latest or just the carried-forward figures would be noticed.
    const auto fill = [](YearTotals& totals) {
        totals.latest.debit = amount("12");
        totals.carried_forward.credit = amount("3");
    };
    // A group and an account of its branch get the same figures, so any difference after the reset
    // comes from their level in the chart.
    const RecordId group = must(db::find_id(AccountKey::by_code, Text<10>("25")));
    const RecordId sub_account = must(db::find_id(AccountKey::by_code, Text<10>("25.01.002")));
    for (const RecordId id : {group, sub_account})
        must(db::modify<DBSKRecord>(id, [&](DBSKRecord& account) {
            fill(account.totals[0]);
            fill(account.totals[1]);
            account.openings[1].opening = amount("4");
        }));
    const RecordId party = must(db::find_id(PartyKey::by_code, Text<6>("C00001")));
    // Figures of every kind the reset should clear on a party, plus the credit limit, which is an
    // agreed value and not a running one, and has to survive.
    must(db::modify<DBCFRecord>(party, [&](DBCFRecord& p) {
        fill(p.totals[0]);
        p.openings[0].opening = amount("2");
        p.vat_lists[1].latest.taxable[0] = amount("8");
        p.credit_limit = euro("1000");
    }));
    // Two amounts that the reset clears, next to two fields it must leave: the settlement number
    // and the deferred VAT.
    TBPIRecord summary{};
    summary.vat_register = "V1";
    summary.vat_code = "22";
    summary.settlement = 3;
    summary.year_out_of_scope = summary.period_taxable = euro("9");
    summary.deferred_vat = euro("6");
    const RecordId summary_id = must(db::append(summary));

    ASSERT_OK(reset_archive_progressives(DBSKRecord::archive_code));
    DBSKRecord account;
    ASSERT_OK(db::read(account, group));
    EXPECT_EQ(account.totals[0].latest.debit, amount("12")); // a group keeps what it has
    ASSERT_OK(db::read(account, sub_account));
    // One figure is read from each place that was filled: the latest totals of the current year,
    // those carried forward of the previous one, and the openings.
    EXPECT_EQ(account.totals[0].latest.debit, Amount());
    EXPECT_EQ(account.totals[1].carried_forward.credit, Amount());
    EXPECT_EQ(account.openings[1].opening, Amount());

    ASSERT_OK(reset_archive_progressives(DBCFRecord::archive_code));
    DBCFRecord cleared;
    ASSERT_OK(db::read(cleared, party));
    EXPECT_EQ(cleared.totals[0].latest.debit, Amount());
    EXPECT_EQ(cleared.openings[0].opening, Amount());
    EXPECT_EQ(cleared.vat_lists[1].latest.taxable[0], Amount());
    EXPECT_EQ(cleared.credit_limit.second, amount("1000"));

    ASSERT_OK(reset_archive_progressives(TBPIRecord::archive_code));
    // Read over the variable used to store it, so the values checked below come from the archive
    // and not from the assignments above.
    ASSERT_OK(db::read(summary, summary_id));
    EXPECT_EQ(summary.period_taxable.second, Amount());
    EXPECT_EQ(summary.year_out_of_scope.second, Amount());
    EXPECT_EQ(summary.deferred_vat.second, amount("6"));
    EXPECT_EQ(summary.settlement.get(), 3);

    // Archives outside the ones it knows are refused as a wrong call instead of being passed over
    // with ok; open items are such a case.
    EXPECT_EQ(reset_archive_progressives("DBPA"_cc), ER_BAD_CALL);
}

} // namespace
