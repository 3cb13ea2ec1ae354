// Sales invoices are numbered in one sequence for each VAT register and year: a number that another customer's
// invoice holds is most likely a typing slip, and the checks warn of it before it is stored.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_rules.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/rules/entry_causals.h"
#include "resources/ledger/journal.h"

namespace db {

ErrorCode find_sales_number_holder(const SalesNumber& wanted, std::optional<DBPNRecord>& holder) {
    holder.reset();
    if (wanted.vat_register.is_blank() || wanted.document_number.is_blank() || !wanted.document_day.is_set())
        return ok;
    const int year = calendar_date(wanted.document_day).year;
    // A document is registered on or after its date, and an invoice of December may be registered in January.
    const DayNumber first = day_from_calendar({year, 1, 1}).value_or(DayNumber());
    const DayNumber last = day_from_calendar({year + 1, 12, 31}).value_or(wanted.document_day);
    Scan<DBPNRecord> entries(JournalEntryKey::by_register,
                             KeyRange{JournalEntryKey::by_register(wanted.vat_register, first),
                                      JournalEntryKey::by_register(wanted.vat_register, last)});
    for (const DBPNRecord& entry : entries) {
        if (entries.id() == wanted.self || !has_protocol(entry.type) || entry.vat_register != wanted.vat_register ||
            entry.document_number != wanted.document_number || calendar_date(document_day(entry)).year != year)
            continue;
        WholeEntry whole{entry, {}};
        TRY(read_rows(whole.rows, entries.id()));
        if (entry_party(whole) == wanted.party)
            continue;
        holder = entry;
        break;
    }
    return entries.status();
}

namespace {

/// The warning msg::document_number_in_use for a sales document whose number another customer's document holds.
ErrorCode check_sales_number(const RuleContext&, const WholeEntry* old, const WholeEntry& entry) {
    const DBPNRecord& head = entry.record;
    if (!has_protocol(head.type) || head.type == EntryType::DailyTakings)
        return ok;
    const std::optional<TBCCRecord> causal = journal_causal(head.causal);
    if (!causal || !is_sales_causal(*causal))
        return ok;
    std::optional<DBPNRecord> holder;
    TRY(find_sales_number_holder({.vat_register = causal->vat_register,
                                  .document_day = document_day(head),
                                  .document_number = head.document_number,
                                  .party = entry_party(entry),
                                  .self = old ? old->record.head.number.get() : 0},
                                 holder));
    return holder ? msg::document_number_in_use : ok;
}

} // namespace

void add_document_number_checks(Rules& rules) { rules.check(check_sales_number); }

} // namespace db
