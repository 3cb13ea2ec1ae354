// A year of generated journal entries: the same data set posted through requests, written as an SQL script that makes
// the same inserts and updates, and as a text journal for the plain-text accounting programs.
#pragma once

#include "tests/database/support/typed_entries.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ledger_data {

inline constexpr int account_count = 2'000;
inline constexpr int customer_count = 5'000;

/// Amounts are in cents.
using Cents = std::int64_t;

struct SaleRow {
    int account; ///< of the revenue accounts
    Cents taxable;
    int rate; ///< 22, 10 or 4: the VAT code of that name
    Cents vat;
};

/// An invoice to a customer, with one to four typed rows.
struct Sale {
    int customer;
    int document;
    std::vector<SaleRow> rows;
};

/// A customer's payment of part or all of an earlier invoice, into the cash.
struct Collection {
    int customer;
    int document; ///< of the invoice
    int invoice_year;
    Cents amount;
};

struct GeneralRow {
    int debit; ///< of the accounts, or -1
    int credit;
    Cents amount;
};

/// Two to six rows between the generated accounts.
struct Transfer {
    std::vector<GeneralRow> rows;
};

struct Entry {
    int day; ///< of the year, from 0
    std::variant<Sale, Collection, Transfer> what;
};

struct DataSet {
    int year;
    std::vector<Entry> entries;
};

/// The same for the same count; dated through the year in order.
DataSet generate(int count, int year);

std::string account_code(int account);
std::string customer_code(int customer);

/// The preset company with the generated accounts and customers.
std::string company_template();

/// The entry in the layout of its type, as the journal window sends it.
ErrorCode insert_entry(const DataSet& set, const Entry& entry);
/// Checked and then inserted, as the journal window saves it.
ErrorCode save_entry(const DataSet& set, const Entry& entry);

/// A stored row: one debit and one credit side, either "#".
struct StoredRow {
    std::string debit, credit;
    Cents debit_amount = 0, credit_amount = 0;
    std::string vat_code;
    Cents taxable = 0, vat = 0;
    std::string party, open_item;
    std::uint32_t flags = 0;
};

/// The rows that the database stores for the entry.
std::vector<StoredRow> stored_rows(const Entry& entry);

/// The tables, keys and counters of the script's database, and the figures that the company starts with.
std::string script_schema();
/// One transaction per entry, numbered from 1: head, rows, progressives, VAT lists, open items, counters.
std::string script_entries(const DataSet& set);

/// A text journal of the same entries. A customer is an account beneath its control account.
std::string text_journal(const DataSet& set);

} // namespace ledger_data
