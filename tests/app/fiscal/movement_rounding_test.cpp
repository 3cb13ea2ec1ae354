// An account's movements add up in the database, which gives an exact total; rows that hold more decimals than the
// currency must still round one by one, as they were added before.
#include "app/fiscal/account_movements.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbpn.h"
#include "tests/app/support/test_company.h"
#include "tests/support/testing.h"

namespace {

constexpr std::string_view book = R"(DBSK code=05.01.001 description="Cassa" level=3
DBSK code=58.01.001 description="Ricavi" level=3
)";

DayNumber day(int month, int day_of_month) { return *day_from_calendar({2026, month, day_of_month}); }

/// One entry of rows from the cash to the revenues, as the journal keeps it, with no rule.
void write_entry(DayNumber date, const std::vector<Amount>& amounts) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = date;
    const RecordId id = must(db::append(head));
    std::int16_t number = 0;
    for (const Amount& amount : amounts) {
        DBRNRow row{};
        row.head.master = id;
        row.head.number = ++number;
        row.date = date;
        row.debit = "05.01.001";
        row.credit = "58.01.001";
        row.debit_amount = row.credit_amount = amount;
        must(db::append(row));
    }
}

TEST(MovementRounding, RowsFinerThanTheCurrencyRoundAsTheyAreAdded) {
    const TestCompany company{book};
    write_entry(day(1, 10), {Amount::from_units(1000, 2)});
    write_entry(day(3, 5), {Amount::from_units(5, 3), Amount::from_units(5, 3)});
    const struct {
        DayNumber from;
        Amount sum;
    } cases[] = {
        {day(1, 1), Amount::from_units(1002, 2)}, // 10.00 + 0.005 + 0.005, each rounded half up: 10.02
        {day(3, 1), Amount::from_units(2, 2)},    // not 0.01
    };
    for (const auto& [from, sum] : cases) {
        ProgressiveTotals totals{};
        ASSERT_OK(sum_account_tree_movements(
            {.code = Text<10>("05.01.001"), .target = &totals, .from = from, .fixed_data = session().fixed_data}));
        EXPECT_EQ(totals.debit, sum);
        EXPECT_EQ(totals.debit.scale(), 2);
        EXPECT_EQ(totals.date, day(3, 5));
    }
}

} // namespace
