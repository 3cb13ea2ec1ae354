// The movements of an account as the ledger prints add them: a sub-account's rows between two days, a reserved
// account standing for its customers, the hidden filter, and rows finer than the currency, which round one by one.
#include "app/fiscal/account_movements.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

#include <vector>

namespace {

constexpr std::string_view book = R"(DBSK code=03.01.001 description="Clienti Italia" level=3
DBSK code=05.01.001 description="Cassa" level=3
DBSK code=58.01.001 description="Ricavi" level=3
DBCF code=C00001 name="Ferramenta Alfa Srl" summary_account=1
DBCF code=C00002 name="Colorificio Beta Snc" summary_account=1
TBXF customer_accounts[1]=03.01.001
)";

DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

Amount money(std::string_view text, int decimals = 2) {
    Amount amount;
    EXPECT_OK(DNFromText(decimals, Rounding::HalfUp, text, amount));
    return amount;
}

struct Row {
    std::string_view debit;
    std::string_view credit;
    std::string_view amount;
    EntryRowFlags flags = EntryRowFlags::None;
    int decimals = 2;
};

/// As the journal keeps it, with no rule.
void write_entry(DayNumber date, const std::vector<Row>& rows) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = date;
    const RecordId id = must(db::append(head));
    std::int16_t number = 0;
    for (const Row& given : rows) {
        DBRNRow row{};
        row.head.master = id;
        row.head.number = ++number;
        row.date = date;
        row.debit = Text<10>(given.debit);
        row.credit = Text<10>(given.credit);
        row.debit_amount = money(given.amount, given.decimals);
        row.credit_amount = money(given.amount, given.decimals);
        row.flags = given.flags;
        must(db::append(row));
    }
}

class AccountMovements : public testing::Test {
protected:
    void SetUp() override {
        write_entry(day(1, 15), {{"C00001", "58.01.001", "1220.00"}, {"C00002", "58.01.001", "300.00"}});
        write_entry(day(2, 10), {{"05.01.001", "C00001", "500.00"}});
        write_entry(day(2, 20), {{"58.01.001", "05.01.001", "100.00", EntryRowFlags::HiddenByFilter}});
        write_entry(day(3, 5), {{"05.01.001", "58.01.001", "0.005", EntryRowFlags::None, 3},
                                {"05.01.001", "58.01.001", "0.005", EntryRowFlags::None, 3}});
    }

    TestCompany company{book};
};

TEST_F(AccountMovements, AddTheRowsOfAnAccountOrOfTheCustomersUnderIt) {
    const struct {
        std::string_view code;
        DayNumber from, to;
        bool skips_flagged;
        std::string_view debit, credit;
        DayNumber last;
    } cases[] = {
        {"05.01.001", {}, day(2, 28), false, "500.00", "100.00", day(2, 20)},
        {"05.01.001", {}, day(2, 28), true, "500.00", "0.00", day(2, 10)},
        {"05.01.001", day(2, 11), day(2, 28), false, "0.00", "100.00", day(2, 20)},
        // Each row finer than the currency rounds as it is added: 0.005 twice is 0.02, not 0.01.
        {"05.01.001", day(3, 1), {}, false, "0.02", "0.00", day(3, 5)},
        // The date is that of the last row added, of the last customer that has one.
        {"03.01.001", {}, {}, false, "1520.00", "500.00", day(1, 15)},
        {"03.01.001", day(2, 1), {}, false, "0.00", "500.00", day(2, 10)},
        {"C00001", {}, day(1, 31), false, "1220.00", "0.00", day(1, 15)},
        {"58.01.001", {}, day(2, 28), true, "0.00", "1520.00", day(1, 15)},
    };
    for (const auto& each : cases) {
        const std::string what = std::string(each.code) + (each.skips_flagged ? " without the hidden rows" : "");
        ProgressiveTotals totals{};
        EXPECT_OK(sum_account_tree_movements({.code = Text<10>(each.code),
                                              .target = &totals,
                                              .from = each.from,
                                              .to = each.to,
                                              .skips_flagged_rows = each.skips_flagged,
                                              .fixed_data = &session().fixed_data}))
            << what;
        EXPECT_EQ(totals.debit, money(each.debit)) << what;
        EXPECT_EQ(totals.credit, money(each.credit)) << what;
        EXPECT_EQ(totals.date, each.last) << what;
    }
}

TEST_F(AccountMovements, AddToWhatTheTargetHoldsAndKeepItsDateWithoutRows) {
    ProgressiveTotals totals{.debit = money("10.00"), .credit = money("1.00"), .date = day(1, 2)};
    EXPECT_OK(sum_account_tree_movements({.code = Text<10>("05.01.001"),
                                          .target = &totals,
                                          .from = day(2, 1),
                                          .to = day(2, 15),
                                          .fixed_data = &session().fixed_data}));
    EXPECT_EQ(totals.debit, money("510.00"));
    EXPECT_EQ(totals.credit, money("1.00"));
    EXPECT_EQ(totals.date, day(2, 10));
    EXPECT_OK(sum_account_tree_movements(
        {.code = Text<10>("05.01.001"), .target = &totals, .from = day(4, 1), .fixed_data = &session().fixed_data}));
    EXPECT_EQ(totals.debit, money("510.00"));
    EXPECT_EQ(totals.date, day(2, 10));
}

} // namespace
