/*
 * Turns short texts into a general journal entry held in memory, which the caller then stores.
 * Each given row yields one entry row, with its amounts parsed from text.
 */
#include "tests/database/support/general_entries.h"

#include "tests/database/support/test_database.h"

Amount entry_amount(std::string_view text) {
    Amount value;
    // Tested before parsing, since the word is not a number.
    if (text == "max")
        return DNSetMaximum(value), value;
    must(DNFromText(2, Rounding::Cut, text, value));
    return value;
}

db::Request<DBPNRecord> general_entry(std::string_view causal, DayNumber date, const std::vector<GeneralRow>& rows,
                                      EntryRowFlags marks) {
    db::Request<DBPNRecord> entry;
    entry.record.type = EntryType::General;
    entry.record.date = date;
    entry.record.causal = Text<4>(causal);
    entry.record.flags = EntryFlags::General;
    for (const GeneralRow& given : rows) {
        DBRNRow& row = entry.rows.emplace_back();
        row.date = date;
        row.debit = Text<10>(given.debit);
        row.credit = Text<10>(given.credit);
        // An empty text is never parsed, so a row may carry a debit amount, a credit amount or
        // both.
        if (!given.debit_amount.empty())
            row.debit_amount = entry_amount(given.debit_amount);
        if (!given.credit_amount.empty())
            row.credit_amount = entry_amount(given.credit_amount);
        row.description = Text<24>(given.description);
        row.flags = marks;
    }
    return entry;
}
