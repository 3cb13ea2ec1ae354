// What the journal's own rules share: the tables an entry is read with, and the parts that add themselves.
#pragma once

#include "database/posting/ledger/journal_tables.h"
#include "database/posting/rules.h"
#include "database/types.h"
#include "records/core/syst.h"
#include "records/rules/journal_rows.h"
#include "resources/ledger/journal.h"

namespace db {

using WholeEntry = WithRows<DBPNRecord>;

/// The causal, fixed codes and company rules of one entry, for the year that its flags name.
struct EntryTableHolder {
    CompanyRules rules;
    std::optional<TBCCRecord> causal;
    CompanyFixedData fixed;

    EntryTables tables() const;
};
ErrorCode load_entry_tables(const Text<4>& causal, EntryFlags flags, EntryTableHolder& holder);

/// The year that an entry with these flags is posted to.
FiscalYear year_of_entry(EntryFlags flags);
/// The year of registration of types 2 to 5 and whether it is counted in the `_next` fields of its register.
bool counts_in_next_year(const CompanyRules& rules, DayNumber day);

/// Of an entry of types 2 to 5.
bool has_protocol(EntryType type);

/// An entry of the same register and calendar year, other than `self`, that has this protocol.
ErrorCode find_protocol_holder(const Text<2>& vat_register, int year, std::int32_t protocol, RecordId self,
                               bool& is_taken);

/// What the books complete in an entry before it is stored: its flags, `MOGI` and register from the causal, its
/// year, unused sides as "#", and the date and repeated flags of its rows.
ErrorCode complete_entry_fields(WholeEntry& entry);

void add_journal_shapes(Rules& rules);
void add_journal_checks(Rules& rules);
void add_document_number_checks(Rules& rules);
void add_journal_numbers(Rules& rules);

} // namespace db
