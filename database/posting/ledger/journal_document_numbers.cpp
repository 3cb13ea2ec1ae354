// Sales invoices are numbered in one sequence for each VAT register and year: a number that another customer's
// invoice holds is most likely a typing slip, and the checks warn of it before it is stored.
#include "database/database.h"
#include "database/posting/ledger/journal_posting.h"
#include "database/posting/ledger/journal_rules.h"
#include "database/scan.h"
#include "framework/runtime/dates.h"
#include "records/rules/causals.h"
#include "records/rules/entry_causals.h"
#include "records/tables/tbcc.h"
#include "resources/ledger/journal.h"

namespace db {

namespace {

/// Invoices and credit notes, of Italy or of the Union; the day's takings are no document of a customer.
bool is_vat_document(EntryType type) { return type == EntryType::VatDocument || type == EntryType::EuDocument; }

} // namespace

ErrorCode find_sales_number_holder(const SalesNumber& wanted, std::optional<DBPNRecord>& holder) {
    holder.reset();
    if (wanted.vat_register.is_blank() || wanted.document_number.is_blank() || !wanted.document_day.is_set())
        return ok;
    const int year = calendar_date(wanted.document_day).year;
    // Few entries of a register share a document number: one for each year, kind and customer.
    Scan<DBPNRecord> entries(JournalEntryKey::by_document, wanted.vat_register, wanted.document_number);
    for (const DBPNRecord& entry : entries) {
        if (entries.id() == wanted.self || !is_vat_document(entry.type) || entry.vat_register != wanted.vat_register ||
            entry.document_number != wanted.document_number || calendar_date(document_day(entry)).year != year)
            continue;
        // Credit notes may be numbered apart from the invoices: each is compared with its own kind.
        TBCCRecord causal;
        if (find(causal, AccountingCausalKey::by_code, entry.causal).succeeded() &&
            is_credit_causal_type(causal.type) != wanted.is_credit_note)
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
    if (!is_vat_document(head.type))
        return ok;
    const std::optional<TBCCRecord> causal = journal_causal(head.causal);
    if (!causal || !is_sales_causal(*causal))
        return ok;
    std::optional<DBPNRecord> holder;
    TRY(find_sales_number_holder({.vat_register = causal->vat_register,
                                  .document_day = document_day(head),
                                  .document_number = head.document_number,
                                  .party = entry_party(entry),
                                  .self = old ? old->record.head.number.get() : 0,
                                  .is_credit_note = is_credit_causal_type(causal->type)},
                                 holder));
    return holder ? msg::document_number_in_use : ok;
}

} // namespace

void add_document_number_checks(Rules& rules) { rules.check(check_sales_number); }

} // namespace db
