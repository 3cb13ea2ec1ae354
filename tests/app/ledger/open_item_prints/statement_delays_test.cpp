// The figures of an account statement that need no print: the average delay of payments, weighted by what was paid,
// and the exposure of a customer against its credit limit.
#include "app/ledger/open_item_prints/statement_delays.h"
#include "records/rules/amounts.h"
#include "tests/records/euro_company.h"

#include <gtest/gtest.h>

namespace {

// One row of an item, as handed to `note_movement`. By default it is a payment; with `decreases`
// false it adds to what is owed. `days` may be negative, for a payment made before the document's
// date.
struct Movement {
    Amount amount;
    int days = 0;
    bool decreases = true;
};

// `average` is what closing the item must return. It is empty while something is still owed, and
// also for an item whose total is nothing.
struct Item {
    Amount total;
    std::vector<Movement> movements;
    std::optional<int> average;
};

// Keeps the order the delays need: the total first, then the movements, then the closing call that
// tells whether the item was settled and returns its average.
std::optional<int> settle(PaymentDelays& delays, const Item& item) {
    delays.begin_item(item.total);
    for (const Movement& movement : item.movements)
        delays.note_movement(movement.amount, movement.days, movement.decreases);
    return delays.end_item();
}

// The expected averages are those of Python's decimal: (sum of amount × days) / divisor, ROUND_HALF_UP to units.
TEST(StatementDelays, AveragesOfItemsAndOfTheParty) {
    const struct {
        const char* what;
        std::vector<Item> items;
        // The party's average divides by what was paid on its settled items. For the overpaid item
        // 1100 × 10 = 11000 gives 11 over the 1000 due, but 10 over the 1100 paid. It is worked
        // out from the sums, not from the items' rounded averages.
        std::optional<int> party;
    } cases[] = {
        {"paid in full after 30 days", {{1000_dec, {{1000_dec, 30}}, 30}}, 30},
        {"1,000.00 after 10 days and 100.00 after 100 weigh by amount: 20000 / 1100",
         {{1000_dec, {{1000_dec, 10}}, 10}, {100_dec, {{100_dec, 100}}, 100}},
         18},
        {"partly paid: no average", {{1000_dec, {{400_dec, 10}}, std::nullopt}}, std::nullopt},
        {"two payments on one item: 22000 / 1000", {{1000_dec, {{600_dec, 10}, {400_dec, 40}}, 22}}, 22},
        {"a row that increases the item is owed as well: 22000 / 1100",
         {{1000_dec, {{100_dec, 5, false}, {1100_dec, 20}}, 20}},
         20},
        {"overpaid: the item divides by what was due, the party by what was paid",
         {{1000_dec, {{1100_dec, 10}}, 11}},
         10},
        {"half a day rounds up: 2100 / 200", {{200_dec, {{100_dec, 10}, {100_dec, 11}}, 11}}, 11},
        {"10.45 days are 10, not rounded twice", {{100_dec, {{55_dec, 10}, {45_dec, 11}}, 10}}, 10},
        {"paid before the document's date", {{1000_dec, {{1000_dec, -5}}, -5}}, -5},
        {"a credit note is settled with nothing paid: no party average to divide by",
         {{-100_dec, {}, 0}},
         std::nullopt},
        {"an item of nothing has no average of its own", {{0_dec, {}, std::nullopt}}, std::nullopt},
        {"a settled item of nothing leaves the party's average to the others",
         {{0_dec, {}, std::nullopt}, {500_dec, {{500_dec, 12}}, 12}},
         12},
    };
    for (const auto& c : cases) {
        PaymentDelays delays;
        delays.begin_party();
        for (const Item& item : c.items)
            EXPECT_EQ(settle(delays, item), item.average) << c.what;
        // Read after the last item is closed, since an item enters the party's sums only once it
        // is settled.
        EXPECT_EQ(delays.party_average(), c.party) << c.what;
    }
}

TEST(StatementDelays, TheRunAveragesOverEveryParty) {
    PaymentDelays delays;
    EXPECT_EQ(delays.run_average(), std::nullopt);
    delays.begin_party();
    (void)settle(delays, {1000_dec, {{1000_dec, 10}}});
    (void)settle(delays, {300_dec, {{100_dec, 10}}}); // still open: it counts nowhere
    // A new party clears the party's sums but not those of the run, so the 1000 paid after 10 days
    // still counts in the run's average below.
    delays.begin_party();
    EXPECT_EQ(delays.party_average(), std::nullopt);
    (void)settle(delays, {100_dec, {{100_dec, 100}}});
    EXPECT_EQ(delays.party_average(), 100);
    // (1000 × 10 + 100 × 100) / 1100 = 18.18, which rounds to 18.
    EXPECT_EQ(delays.run_average(), 18);
    EXPECT_EQ(delays.settled_items(), 2);
}

TEST(StatementDelays, AverageOfNothingIsNone) {
    // The first argument is the sum of amount × days and the second the divisor. A zero divisor
    // gives no average, whereas a zero sum over 100 is a true average of 0 days.
    EXPECT_EQ(average_days(0_dec, 0_dec), std::nullopt);
    EXPECT_EQ(average_days(1000_dec, 0_dec), std::nullopt);
    EXPECT_EQ(average_days(0_dec, 100_dec), 0);
}

AmountPair euro(Amount amount) { return {{}, amount}; }

TEST(StatementExposure, ColumnsByDaysFromToday) {
    const CompanyRules rules = euro_rules();
    const struct {
        int days;
        Amount open;
        // Day 0 is already overdue; then come 1 to 30, 31 to 60, 61 to 90, and 91 or more. A
        // negative amount is skipped whatever its days.
        int column; ///< -1 overdue, 0 to 3 falling due; -2 counts nowhere
    } cases[] = {
        {-100, 10_dec, -1}, {0, 20_dec, -1}, {1, 30_dec, 0},  {30, 40_dec, 0},   {31, 50_dec, 1},  {60, 60_dec, 1},
        {61, 70_dec, 2},    {90, 80_dec, 2}, {91, 90_dec, 3}, {400, 100_dec, 3}, {5, -25_dec, -2}, {-5, -25_dec, -2},
    };
    for (const auto& c : cases) {
        ExposureSummary summary;
        summary.begin(euro(1000_dec));
        summary.add_due(rules, euro(c.open), c.days);
        const Amount expected_overdue = c.column == -1 ? c.open : 0_dec;
        EXPECT_EQ(summary.overdue.second, expected_overdue) << c.days;
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(summary.falling_due[column].second, column == c.column ? c.open : 0_dec) << c.days;
        // Overdue or not, a positive amount uses up credit: 20 due today leaves 980 of 1000. A
        // negative one does not give any back, so the credit stays at 1000.
        EXPECT_EQ(summary.credit.second, c.column == -2 ? Amount(1000_dec) : diff_amounts(rules, 1000_dec, c.open))
            << c.days;
    }
}

TEST(StatementExposure, BankBillsAndInstalmentsShareTheCredit) {
    const CompanyRules rules = euro_rules();
    ExposureSummary summary;
    // The credit starts at the limit given here, and the lire and euro halves are then reduced
    // side by side.
    summary.begin({1936270_dec, 1000_dec});
    summary.add_bank_bills(rules, {774508_dec, 400_dec});
    summary.add_due(rules, {193627_dec, 100_dec}, 0);
    summary.add_due(rules, {387254_dec, 200_dec}, 45);
    summary.add_due(rules, {580881_dec, 300_dec}, 45);
    EXPECT_EQ(summary.bank_bills, (AmountPair{774508_dec, 400_dec}));
    EXPECT_EQ(summary.overdue, (AmountPair{193627_dec, 100_dec}));
    // Both instalments at 45 days add up in the second column: 200 + 300 = 500. The credit has by
    // now gone from 1000 to 600, 500, 300 and 0.
    EXPECT_EQ(summary.falling_due[1], (AmountPair{968135_dec, 500_dec}));
    EXPECT_EQ(summary.falling_due[0], AmountPair{});
    // More than the limit leaves a negative credit: the customer is over it.
    EXPECT_EQ(summary.credit, (AmountPair{0_dec, 0_dec}));
    summary.add_due(rules, {1936_dec, 1_dec}, 100);
    EXPECT_EQ(summary.credit, (AmountPair{-1936_dec, -1_dec}));
    // Beginning again must clear the sums of the customer before, or its bank bills would weigh on
    // the next one.
    summary.begin({});
    EXPECT_EQ(summary.bank_bills, AmountPair{});
}

} // namespace
