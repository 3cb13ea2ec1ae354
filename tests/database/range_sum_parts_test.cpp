/*
 * Puts balances on two accounts with direct record writes, then checks that a range sum without
 * key bounds adds both.
 */
#include "database/sums.h"
#include "tests/database/books.h"

namespace {

// Amounts that each company keeps apart come into a range sum as every read gives them.
TEST_P(Books, RangeSumsAddTheCompanysOwnPartsOfTheRecords) {
    const struct {
        const char* code;
        Amount balance;
    } balances[] = {{"BANCA", 10.00_dec}, {"CASSA", 2.50_dec}};
    for (const auto& [code, balance] : balances) {
        Account account;
        const RecordId id = must(db::required(db::find(account, Account::Key::by_code, Text<10>(code))));
        account.balance = balance;
        must(db::put(account, id));
    }
    const db::RangeSum<Account, std::uint8_t, Text<10>> sum{.amounts = {&Account::balance}, .last = &Account::code};
    db::RangeTotals<Text<10>> totals;
    ASSERT_OK(db::sum_range(Account::Key::by_code, db::KeyRange{}, sum, totals));
    EXPECT_EQ(totals.amounts.at(0), 12.50_dec);
    EXPECT_EQ(totals.counts.at(0), 2);
    // Key order decides the last record, not the order of writing: CASSA sorts after BANCA, so its
    // code is the one kept.
    EXPECT_EQ(totals.last, Text<10>("CASSA"));
}

} // namespace
