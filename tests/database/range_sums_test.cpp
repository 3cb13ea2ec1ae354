/*
 * Holds db::sum_range to a row-by-row scan: both add the debit and credit amounts of the journal
 * rows in one key range, and their totals, counts and last date must agree. expect_same runs the
 * two on a range, with the flagged rows counted or left out. One test does this over several
 * thousand rows, the other after a row is rewritten inside an open transaction. Figures worked out
 * by hand stand beside the comparison, so that an error common to both ways would still show.
 */
#include "database/database.h"
#include "database/sums.h"
#include "records/ledger/dbpn.h"
#include "tests/database/journal_books.h"
#include "tests/database/support/test_database.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/testing.h"

namespace {

using namespace journal_books;

constexpr std::string_view cash = "05.01.001";
constexpr std::string_view bank = "30.01.001";

/// What a Scan over the same range meets, added up exactly.
struct Scanned {
    Amount debit, credit;
    int debit_rows = 0, credit_rows = 0;
    DayNumber last;
};

Scanned scanned(const db::KeyRange& range, bool skips_flagged) {
    Scanned sums;
    db::Scan<DBRNRow> rows(JournalRowKey::by_account, range);
    for (const DBRNRow& row : rows) {
        if (skips_flagged && has(row.flags.get(), EntryRowFlags::HiddenByFilter))
            continue;
        // A journal row is filed under its debit account and under its credit account, and filing
        // 1 is the credit one. The side must come from the filing, since a scan over every account
        // meets the same row twice.
        const bool is_credit = rows.filing() == 1;
        must(DNAdd(ScaleRule::Larger, Rounding::Cut, is_credit ? row.credit_amount : row.debit_amount,
                   is_credit ? sums.credit : sums.debit));
        ++(is_credit ? sums.credit_rows : sums.debit_rows);
        // Overwritten at each counted row, so it ends as the date of the last one in key order.
        // Over several accounts that need not be the latest date.
        sums.last = row.date;
    }
    must(rows.status());
    return sums;
}

// The sum under test, set up to match scanned(): amount 0 is the debit side and amount 1 the
// credit side. An empty skipped mask leaves no row out.
db::RangeTotals<DayNumber> summed(const db::KeyRange& range, bool skips_flagged) {
    const db::RangeSum<DBRNRow, EntryRowFlags, DayNumber> sum{
        .amounts = {&DBRNRow::debit_amount, &DBRNRow::credit_amount},
        .flags = &DBRNRow::flags,
        .skipped = skips_flagged ? EntryRowFlags::HiddenByFilter : EntryRowFlags{},
        .last = &DBRNRow::date};
    db::RangeTotals<DayNumber> totals;
    must(db::sum_range(JournalRowKey::by_account, range, sum, totals));
    return totals;
}

// Both ends belong to the range, so the same day given twice selects that one day.
db::KeyRange of_account(std::string_view code, DayNumber from, DayNumber to) {
    return {JournalRowKey::by_account(Text<10>(code), std::int16_t{0}, from),
            JournalRowKey::by_account(Text<10>(code), std::int16_t{0}, to)};
}

void expect_same(const db::KeyRange& range, bool skips_flagged, const std::string& what) {
    const Scanned expected = scanned(range, skips_flagged);
    const db::RangeTotals<DayNumber> totals = summed(range, skips_flagged);
    ASSERT_EQ(totals.amounts.size(), 2u) << what;
    EXPECT_EQ(totals.amounts[0], expected.debit) << what;
    EXPECT_EQ(totals.amounts[1], expected.credit) << what;
    EXPECT_EQ(totals.counts[0], expected.debit_rows) << what;
    EXPECT_EQ(totals.counts[1], expected.credit_rows) << what;
    EXPECT_EQ(totals.last, expected.last) << what;
}

class RangeSums : public testing::TestWithParam<EngineKind> {
protected:
    // Declared before the database, so that the date is already fixed while the books are made.
    const FixedClock clock{{2025, 12, 31}, 9};
    TestDatabase database{books_template(), GetParam()};
};

INSTANTIATE_TEST_SUITE_P(On, RangeSums, testing::Values(EngineKind::Sqlite, EngineKind::Postgres),
                         [](const auto& engine) { return engine.param == EngineKind::Sqlite ? "Sqlite" : "Postgres"; });

TEST_P(RangeSums, AddWhatAScanOfTheSameRangeMeets) {
    // Over five thousand rows under cash, so that a sum takes more than one page, on days through March; every
    // seventh row is hidden by the filter, and a row from the bank to cash files cash under the credit side too.
    constexpr int entries = 5, rows_each = 1100;
    // The entries fall on 2, 7, 12, 17 and 22 March. Of the 1100 rows in each, the 100 whose r
    // divides by 11 credit cash and the other 1000 debit it, which makes 5000 debit rows and 500
    // credit rows in all.
    for (int e = 0; e < entries; ++e) {
        Entry entry = general("GIR", day(2 + 5 * e, 3), {});
        for (int r = 0; r < rows_each; ++r) {
            const std::string cents = std::to_string(r % 97 + 1) + "." + std::to_string(10 + r % 90);
            const bool to_cash = r % 11 == 0;
            // The helper builds a whole entry for one line, and only its row is kept, so that the
            // large entry is inserted once.
            entry.rows.push_back(
                general("GIR", entry.record.date, {{to_cash ? bank : cash, cents, to_cash ? cash : bank, cents}})
                    .rows.front());
            if (r % 7 == 0)
                entry.rows.back().flags |= EntryRowFlags::HiddenByFilter;
        }
        must(entry.insert());
    }
    const DayNumber none;
    const DayNumber end(0xFFFF);
    const struct {
        std::string what;
        db::KeyRange range;
    } cases[] = {
        {"the whole of cash", of_account(cash, none, end)},
        {"the bank", of_account(bank, none, end)},
        {"from a day between two entries", of_account(cash, day(10, 3), end)},
        {"up to a day of an entry", of_account(cash, none, day(12, 3))},
        {"one day", of_account(cash, day(7, 3), day(7, 3))},
        {"days without rows", of_account(cash, day(1, 1), day(28, 2))},
        {"an account without rows", of_account("05.01.002", none, end)},
        {"every account", {JournalRowKey::by_account(Text<10>("0")), JournalRowKey::by_account(Text<10>("9"))}},
    };
    for (const auto& [what, range] : cases)
        for (const bool skips_flagged : {false, true})
            expect_same(range, skips_flagged, what + (skips_flagged ? ", flagged left out" : ""));
    const db::RangeTotals<DayNumber> whole = summed(of_account(cash, none, end), false);
    EXPECT_GT(whole.counts[0], 4096);
    EXPECT_GT(whole.counts[1], 0);
    EXPECT_EQ(whole.last, day(22, 3));
    EXPECT_EQ(whole.largest_scale, 2);
    // Without amounts the sum gives the last record alone.
    db::RangeTotals<DayNumber> latest;
    // The range ends on 20 March, between two entries, so the last row met is from the 17th.
    must(db::sum_range(JournalRowKey::by_account, of_account(cash, none, day(20, 3)),
                       db::RangeSum<DBRNRow, EntryRowFlags, DayNumber>{.last = &DBRNRow::date}, latest));
    EXPECT_EQ(latest.last, day(17, 3));
}

TEST_P(RangeSums, SeeTheTransactionsOwnWritesAndAddEveryScaleExactly) {
    must(general("GIR", day(3, 2), {{cash, "10.00", bank, "10.00"}, {cash, "2.50", bank, "2.50"}}).insert());
    must(general("GIR", day(4, 2), {{cash, "1.25", bank, "1.25"}}).insert());
    const db::KeyRange range = of_account(cash, DayNumber(), last_day_number);
    EXPECT_EQ(summed(range, false).amounts[0], 13.75_dec);

    db::Transaction transaction;
    // A rewrite that is still in the transaction's memory, at a scale finer than the currency's.
    db::Scan<DBRNRow> rows(JournalRowKey::by_account, range);
    // The first row in date order is the 10.00 of 3 February.
    DBRNRow* first = rows.next();
    ASSERT_NE(first, nullptr);
    DBRNRow changed = *first;
    changed.debit_amount = Amount::from_units(-123'456, 4);
    must(db::put(changed, rows.id()));
    must(rows.status());
    const db::RangeTotals<DayNumber> totals = summed(range, false);
    expect_same(range, false, "after the rewrite");
    // The rewrite turns 10.00 into -12.3456, and -12.3456 + 2.50 + 1.25 = -8.5956. Adding at two
    // decimals would lose the last digits.
    EXPECT_EQ(totals.amounts[0], -(8.5956_dec));
    EXPECT_EQ(totals.largest_scale, 4);
}

} // namespace
