// General entries of debit and credit rows, built as the journal window stores them, for the tests that post them.
#pragma once

#include "database/database.h"
#include "records/ledger/dbpn.h"

#include <string_view>
#include <vector>

/// An amount with 2 decimals; "max" is the largest one.
Amount entry_amount(std::string_view text);

/// An empty amount stays zero.
struct GeneralRow {
    std::string_view debit, debit_amount, credit, credit_amount, description = {};
};

/// An entry of type general on that day, each row with those marks.
db::Request<DBPNRecord> general_entry(std::string_view causal, DayNumber date, const std::vector<GeneralRow>& rows,
                                      EntryRowFlags marks = EntryRowFlags::General);
