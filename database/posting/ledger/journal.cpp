/*
 * Gathers what the tests of a journal entry read and answers their shared questions on year and
 * protocol. The entry's causal and flags fill one holder, and the flags, not the date, choose the
 * fiscal year.
 */
#include "database/database.h"
#include "database/posting/ledger/accounts.h"
#include "database/posting/ledger/journal_rules.h"
#include "database/posting/ledger/journal_tables.h"
#include "framework/runtime/dates.h"
#include "records/rules/posting_dates.h"

namespace db {

// The causal goes out as a pointer into this holder, so the result must not outlive it.
EntryTables EntryTableHolder::tables() const { return {rules, causal ? &*causal : nullptr, fixed, journal_vat_code}; }

ErrorCode load_entry_tables(const Text<4>& causal, EntryFlags flags, EntryTableHolder& holder) {
    TRY(journal_company_rules(holder.rules));
    holder.rules.selected_year = year_of_entry(flags);
    TRY(journal_fixed_codes(holder.fixed));
    // An unknown causal still returns ok: the holder's causal stays empty, and the caller must
    // test it.
    holder.causal = journal_causal(causal);
    return ok;
}

FiscalYear year_of_entry(EntryFlags flags) {
    return has(flags, EntryFlags::PreviousYear) ? FiscalYear::Previous : FiscalYear::Current;
}

bool counts_in_next_year(const CompanyRules& rules, DayNumber day) {
    return get_fiscal_year_class(rules, day) == FiscalYearClass::Following;
}

bool has_protocol(EntryType type) { return type != EntryType::General; }

ErrorCode find_protocol_holder(const Text<2>& vat_register, int year, std::int32_t protocol, RecordId self,
                               bool& is_taken) {
    // Few entries share a protocol number: one for each register and year.
    is_taken = false;
    Scan<DBPNRecord> holders(JournalEntryKey::by_protocol, Stored<std::int32_t>(protocol));
    // The key finds the number alone; register and calendar year are compared here, so protocol 12
    // of 2023 leaves 12 of 2024 free.
    for (const DBPNRecord& entry : holders) {
        if (holders.id() == self || !has_protocol(entry.type) || entry.vat_register != vat_register ||
            calendar_date(entry.date).year != year)
            continue;
        is_taken = true;
        break;
    }
    // A failed scan can also leave is_taken false, so the status counts first.
    return holders.status();
}

void add_journal_rules(Rules& rules) {
    const Rules::Phase phase(rules, RulePhase::Journal);
    add_journal_shapes(rules);
    add_journal_checks(rules);
    add_document_number_checks(rules);
    add_journal_numbers(rules);
}

} // namespace db
