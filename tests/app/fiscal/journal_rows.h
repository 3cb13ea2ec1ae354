// Journal entries of one row each, stored as they lie in the journal and with no rule, for the tests of the prints
// that read the rows by account.
#pragma once

#include "database/database.h"
#include "records/ledger/dbpn.h"
#include "tests/database/support/test_database.h"

#include <string_view>

struct OneRowEntry {
    std::string_view debit;
    std::string_view credit;
    Amount amount;
    DayNumber date;
    EntryRowFlags flags = EntryRowFlags::None;
    std::int16_t year_mark = 0; ///< 1 for the previous fiscal year
    std::string_view causal = "GIR";
};

/// The entry's number.
inline RecordId write_one_row_entry(const OneRowEntry& typed) {
    DBPNRecord head{};
    head.type = EntryType::General;
    head.date = typed.date;
    head.causal = Text<4>(typed.causal);
    const RecordId id = must(db::append(head));
    DBRNRow row{};
    row.head.master = id;
    row.head.number = 1;
    row.date = typed.date;
    row.debit = Text<10>(typed.debit);
    row.credit = Text<10>(typed.credit);
    row.debit_amount = typed.amount;
    row.credit_amount = typed.amount;
    row.flags = typed.flags;
    row.year_mark = typed.year_mark;
    must(db::append(row));
    return id;
}
