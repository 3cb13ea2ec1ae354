// A year of general entries of three rows each for the ledger prints' benchmark: sales to customers, purchases from
// suppliers and payments out of the cash or the bank. The same set is stored into a program database, written as a
// text journal for the plain-text accounting programs and as one indexed table for the sqlite3 program.
#pragma once

#include "framework/runtime/error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace prints_data {

inline constexpr int sub_account_count = 500; ///< half costs, half revenues
inline constexpr int customer_count = 1'000;
inline constexpr int supplier_count = 1'000;

inline constexpr const char* cash = "05.01.001";
inline constexpr const char* bank = "30.01.001";
inline constexpr const char* customers_account = "03.01.001"; ///< the first reserved account of the customers
inline constexpr const char* suppliers_account = "12.01.001"; ///< and of the suppliers

/// Amounts are in cents.
using Cents = std::int64_t;

/// One side of a row: the other side is left blank ("#").
struct Posting {
    std::string account; ///< a sub-account, or a customer's or supplier's code
    Cents amount;        ///< above zero in debit, below in credit
};

struct Entry {
    int day; ///< of the year, from 0
    std::string causal;
    Posting rows[3];
};

struct DataSet {
    int year;
    std::vector<Entry> entries;
};

/// The same for the same count, dated through the year in order.
DataSet generate(int count, int year);

/// The preset company with the generated sub-accounts, customers and suppliers.
std::string company_template();

/// The entries, with their postings, in one transaction.
ErrorCode store(const DataSet& set);

/// A customer or supplier is an account beneath its reserved account, as the trial balance adds them.
std::string text_journal(const DataSet& set);

/// The tables `heads` (number, date, causal) and `rows` (entry, row, date, account, summary, debit, credit, in
/// cents), with an index on account and date and one on summary account and date.
std::string sqlite_script(const DataSet& set);

/// The account and day from which the benchmark's ledger runs: the one that has about ten thousand rows from 1 July.
inline constexpr const char* ledger_account = cash;
inline constexpr int ledger_month = 7;

} // namespace prints_data
