// A book of customers' open items for the schedule's benchmark: invoices on payment terms of one to three
// instalments, some partly collected, some paid beyond their total, and credit notes. The same set is stored into a
// program database and written as an SQL script for the sqlite3 program.
#pragma once

#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace schedule_data {

/// Amounts are in cents of euro.
using Cents = std::int64_t;

/// The preset company's terms: "RD" (one instalment), "RDVAR" (two) and "RB306090" (three).
inline constexpr const char* term_codes[] = {"RD", "RDVAR", "RB306090"};

struct Item {
    int customer;
    int document;
    DayNumber date;
    int term;    ///< of term_codes
    Cents total; ///< below zero for a credit note
    Cents paid;  ///< collected against it, as one row that decreases it; 0 for none
};

struct DataSet {
    int customers = 0;
    std::vector<Item> items;
};

/// The same for the same counts: dated over the eight months before `today`, so that instalments fall due on
/// either side of it.
DataSet generate(int items, int customers, DayNumber today);

std::string customer_code(int customer);

/// The customers and items into the current connection's company, in one transaction and with no rule: each item's
/// balance is stored as the rules would work it out.
ErrorCode store(const DataSet& set);

/// The tables `customers` and `items` of the same set, filled in one transaction.
std::string sqlite_script(const DataSet& set);

/// What the baseline reads: the open items joined with their customers, by date, customer and document.
inline constexpr const char* sorted_items_query =
    "SELECT i.number, i.party, c.name, c.town, i.year, i.document, i.date, i.term, i.total, i.balance "
    "FROM items i JOIN customers c ON c.code = i.party WHERE i.balance <> 0 ORDER BY i.date, i.party, i.document";

} // namespace schedule_data
