// What the database keeps true of the bills portfolio: each customer's bills falling due, the customers that bills
// name, the numbers of the bills; the grouping code of new open items; and the rows that an unpaid bill and a
// promissory note add to the open items of their invoices, stored with the bill's state or not at all.
#include "database/database.h"
#include "database/posting/ledger/bill_rules.h"
#include "records/core/syst.h"
#include "records/core/tbxf.h"
#include "records/ledger/dbcf.h"
#include "records/ledger/dbef.h"
#include "records/ledger/dbpa.h"
#include "records/rules/amounts.h"
#include "resources/ledger/bills.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

#include <map>

namespace {

using namespace journal_books;
using Bill = db::Request<DBEFRecord>;

Bill bill(std::string_view customer, std::string_view amount_text) {
    Bill made;
    made.record.customer = Text<6>(customer);
    made.record.kind = BillKind::BankReceipt;
    made.record.due_date = day(31, 3);
    made.record.amount.second = amount(amount_text);
    return made;
}

/// A reference to an invoice of the books, collecting one instalment of it.
void collect(Bill& bill, int slot, std::string_view document, DayNumber date, std::string_view instalment) {
    BillInvoice& invoice = bill.record.invoices[slot];
    invoice.number = Text<10>(document);
    invoice.date = date;
    invoice.instalment.second = amount(instalment);
}

/// Each customer's bills not yet paid, added up from the bills as the exposure check adds them.
std::map<std::string, Amount> falling_due_of_bills() {
    std::map<std::string, Amount> sums;
    db::Scan<DBEFRecord> bills(BillKey::by_number);
    for (const DBEFRecord& stored : bills)
        if (!has(stored.state.get(), BillState::Paid)) {
            Amount& sum = sums[std::string(stored.customer.trimmed())];
            must(DNAdd(ScaleRule::Larger, Rounding::Cut, stored.amount.second, sum));
        }
    must(bills.status());
    return sums;
}

void expect_falling_due_as_bills(std::initializer_list<std::pair<const char*, const char*>> expected) {
    const std::map<std::string, Amount> sums = falling_due_of_bills();
    for (const auto& [code, figure] : expected) {
        SCOPED_TRACE(code);
        EXPECT_EQ(party(code).bills_falling_due.second, amount(figure));
        const auto summed = sums.find(code);
        EXPECT_EQ(summed == sums.end() ? Amount() : summed->second, amount(figure));
    }
}

class BillRules : public testing::Test {
protected:
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template()};
};

TEST_F(BillRules, ACustomersBillsFallingDueFollowEveryRequestAndLeaveOutThePaidOnes) {
    Bill first = bill("C00001", "600.00"), second = bill("C00001", "500.00"), third = bill("C00001", "300.00");
    ASSERT_OK(first.insert());
    ASSERT_OK(second.insert());
    ASSERT_OK(third.insert());
    must(bill("C00002", "80.00").insert());
    expect_falling_due_as_bills({{"C00001", "1400.00"}, {"C00002", "80.00"}});

    // The first and third are paid; a presented or unpaid bill still falls due.
    for (Bill* paid : {&first, &third}) {
        paid->record.state = BillState::Issued | BillState::Paid;
        ASSERT_OK(paid->update());
    }
    second.record.state = BillState::Presented | BillState::Unpaid;
    ASSERT_OK(second.update());
    expect_falling_due_as_bills({{"C00001", "500.00"}, {"C00002", "80.00"}});

    // A bill moved to another customer, with a new amount, moves from one to the other.
    second.record.customer = "C00002";
    second.record.amount.second = amount("450.00");
    ASSERT_OK(second.update());
    expect_falling_due_as_bills({{"C00001", "0"}, {"C00002", "530.00"}});

    // Paid again to unpaid counts again; a deletion takes it off, a paid one's deletion takes nothing.
    third.record.state = BillState::Unpaid;
    ASSERT_OK(third.update());
    ASSERT_OK(db::remove<DBEFRecord>(second.id()));
    ASSERT_OK(db::remove<DBEFRecord>(first.id()));
    expect_falling_due_as_bills({{"C00001", "300.00"}, {"C00002", "80.00"}});
}

// Each bill has one fault, and is refused by the check and by the write alike, in this order.
TEST_F(BillRules, WhatABillCannotBeIsRefusedAndMovesNoFigure) {
    const auto not_a_decimal = [](Bill refused, bool second_half) {
        writable_bytes_of(second_half ? refused.record.amount.second : refused.record.amount.first)[0] = 0x42;
        return refused;
    };
    const struct {
        const char* what;
        Bill bill;
        ErrorCode expected;
    } refused[] = {
        {"no customer", bill("", "10.00"), msg::bill_customer_missing},
        {"a customer that does not exist", bill("C00999", "10.00"), msg::bill_customer_missing},
        {"the first of its amounts is no decimal", not_a_decimal(bill("C00001", "10.00"), false), ER_BAD_CALL},
        {"the second of its amounts is no decimal", not_a_decimal(bill("C00001", "10.00"), true), ER_BAD_CALL},
    };
    for (auto [what, request, expected] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(request.check_insert(), expected);
        EXPECT_EQ(request.insert(), expected);
    }
    EXPECT_EQ(db::count(DBEFRecord::archive_code), ErrorCode(0));
    expect_falling_due_as_bills({{"C00001", "0"}});
}

TEST_F(BillRules, ABillNamesACustomerThatExistsAndACustomerWithBillsStays) {
    Bill stored = bill("C00003", "10.00");
    ASSERT_OK(stored.insert());
    stored.record.customer = "C00999";
    EXPECT_EQ(stored.update(), msg::bill_customer_missing);
    EXPECT_EQ(db::count(DBEFRecord::archive_code), ErrorCode(1));

    const std::int32_t card = party("C00003").head.number.get();
    EXPECT_EQ(QRMAskDelete(DBCFRecord::archive_code, card), msg::customer_has_bills);
    EXPECT_EQ(db::remove<DBCFRecord>(card), msg::customer_has_bills);
    ASSERT_OK(db::remove<DBEFRecord>(stored.id()));
    EXPECT_OK(db::remove<DBCFRecord>(card));
}

TEST_F(BillRules, BillsAreNumberedFromTheCompanysCounterWhichKeepsTheDayOfTheLast) {
    must(db::modify<SystemStatus>(db::current_company(), [](SystemStatus& status) { status.last_bill = 41; }));
    EXPECT_EQ(bill("C00001", "1.00").insert(), ErrorCode(42));
    EXPECT_EQ(bill("C00001", "1.00").insert(), ErrorCode(43));
    SystemStatus status;
    must(db::read(status, db::current_company()));
    EXPECT_EQ(status.last_bill.get(), 43);
    EXPECT_EQ(status.last_bill_date, *day_from_calendar({2025, 12, 31}));
}

TEST_F(BillRules, AnOpenItemStoredWithoutGroupTakesItsCustomersOrSuppliers) {
    for (const auto& [code, group] : {std::pair{"C00001", "ING"}, std::pair{"F00001", "GROS"}})
        must(db::modify<DBCFRecord>(party(code).head.number.get(),
                                    [group](DBCFRecord& card) { card.group = Text<4>(group); }));
    must(sale("C00001", "100.00", "22.00", "7", day(5, 2)).insert());
    EXPECT_EQ(open_item("C00001", "7").second.record.group, "ING");

    struct Case {
        const char* party;
        const char* sent;
        const char* stored;
    };
    for (const Case& each :
         {Case{"F00001", "", "GROS"}, Case{"F00001", "ALTR", "ALTR"}, Case{"C00003", "", ""}, Case{"F00099", "", ""}}) {
        db::Request<DBPARecord> item;
        item.record.party = Text<6>(each.party);
        item.record.year = "25";
        item.record.document_number = Text<10>(std::string("M-") + each.sent);
        item.record.group = Text<4>(each.sent);
        ASSERT_OK(item.insert());
        EXPECT_EQ(item.record.group, Text<4>(each.stored)) << each.party << " " << each.sent;
    }

    // An update keeps what it sends, a blank included.
    auto [id, item] = open_item("C00001", "7");
    db::Request<DBPARecord> changed;
    ASSERT_OK(changed.load(id));
    changed.record.group = Text<4>();
    ASSERT_OK(changed.update());
    EXPECT_TRUE(open_item("C00001", "7").second.record.group.is_blank());
}

class UnpaidBills : public BillRules {
protected:
    void SetUp() override {
        must(sale("C00001", "250.00", "50.00", "15", day(10, 3)).insert());
        must(sale("C00001", "500.00", "110.00", "16", day(12, 3)).insert());
        collect(receipt, 0, "15", day(10, 3), "100.00");
        collect(receipt, 1, "99", day(10, 3), "5.00"); // no such item: passed over
        collect(receipt, 2, "16", day(12, 3), "200.00");
        ASSERT_OK(receipt.insert());
    }

    ErrorCode mark_unpaid(Bill& marked) {
        marked.record.state = marked.record.state.get() | BillState::Unpaid;
        marked.options = db::unpaid_bill_marking();
        return marked.update();
    }

    Bill receipt = bill("C00001", "300.00");
};

TEST_F(UnpaidBills, MarkingABillUnpaidRaisesEachItemByItsInstalmentInTheSameRequest) {
    ASSERT_OK(mark_unpaid(receipt));
    const auto first = open_item("C00001", "15").second, second = open_item("C00001", "16").second;
    EXPECT_EQ(first.record.balance.second, amount("400.00"));
    EXPECT_EQ(second.record.balance.second, amount("810.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("1210.00"));
    ASSERT_EQ(first.rows.size(), 1u);
    const DBRPRow& row = first.rows[0];
    EXPECT_EQ(row.head.number.get(), 1);
    EXPECT_EQ(row.date, *day_from_calendar({2025, 12, 31}));
    EXPECT_EQ(row.document_number, Text<10>(std::to_string(receipt.id())));
    EXPECT_EQ(row.causal, "INS");
    EXPECT_EQ(row.description, "insoluto del  31/03/" + std::string(short_year_of(day(1, 1)).view()));
    EXPECT_FALSE(has(row.flags.get(), OpenItemRowFlags::Decreases));
    EXPECT_EQ(row.journal_entry.get(), 0);

    // The flag is set already: another update of it, marked or not, moves nothing more.
    receipt.record.traceability = "CIG 1";
    ASSERT_OK(mark_unpaid(receipt));
    EXPECT_EQ(open_item("C00001", "15").second.rows.size(), 1u);
    // Unpaid bills still fall due.
    EXPECT_EQ(party("C00001").bills_falling_due.second, amount("300.00"));
}

TEST_F(UnpaidBills, WhatAnItemRefusesLeavesTheBillAndEveryItemAsTheyWere) {
    // Without a causal for unpaid bills nothing is stored.
    must(db::modify<CompanyFixedData>(db::current_company(),
                                      [](CompanyFixedData& fixed) { fixed.unpaid_bill_causal = Text<4>(); }));
    Bill marked = receipt;
    EXPECT_EQ(mark_unpaid(marked), msg::no_unpaid_bill_causal);
    must(db::modify<CompanyFixedData>(db::current_company(),
                                      [](CompanyFixedData& fixed) { fixed.unpaid_bill_causal = "INS"; }));

    // The second item refuses its row: the first keeps its balance, and the bill its state.
    marked = receipt;
    writable_bytes_of(marked.record.invoices[2].instalment.first)[0] = 0x42;
    EXPECT_EQ(mark_unpaid(marked), ER_BAD_CALL);
    Bill stored;
    ASSERT_OK(stored.load(receipt.id()));
    EXPECT_FALSE(has(stored.record.state.get(), BillState::Unpaid));
    EXPECT_EQ(open_item("C00001", "15").second.rows.size(), 0u);
    EXPECT_EQ(open_item("C00001", "15").second.record.balance.second, amount("300.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("910.00"));
}

TEST_F(UnpaidBills, APromissoryNoteLowersTheItemsOfItsInvoices) {
    std::vector<RecordId> named;
    ASSERT_OK(db::find_bill_items(receipt.record, named));
    std::vector<RecordId> moved;
    ASSERT_OK(db::move_bill_items(receipt.record, db::BillMovement::PromissoryNote, &moved));
    EXPECT_EQ(moved, named);
    ASSERT_EQ(moved.size(), 2u);
    const auto item = open_item("C00001", "16").second;
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(item.rows[0].causal, "VP");
    EXPECT_TRUE(has(item.rows[0].flags.get(), OpenItemRowFlags::Decreases));
    EXPECT_EQ(item.rows[0].description.view().substr(0, 14), "paghero' del  ");
    EXPECT_EQ(item.record.balance.second, amount("410.00"));
    EXPECT_EQ(party("C00001").open_items_balance.second, amount("610.00"));
}

} // namespace
