// What the books complete in a stored entry: its flags and repeated fields, its protocol, and the counters of the
// company and of the VAT register that follow it.
#include "database/database.h"
#include "database/posting/ledger/journal_rules.h"
#include "framework/runtime/dates.h"
#include "records/tables/tbrv.h"

namespace db {
namespace {

/// The head's bits that every row repeats.
constexpr EntryRowFlags repeated_row_flags = EntryRowFlags::PreviousYear | EntryRowFlags::General |
                                             EntryRowFlags::VatDocument | EntryRowFlags::Takings |
                                             EntryRowFlags::SalesSide | EntryRowFlags::EuDocument;

ErrorCode complete_entry(const RuleContext&, const WholeEntry*, WholeEntry& entry) {
    return complete_entry_fields(entry);
}

} // namespace

// Every field set here is worked out from the causal and the rows, with totals that start from
// zero, so completing an entry twice gives the same result. The integration relies on this when it
// completes its own copy of a purchase. An entry whose causal is not in the table is refused
// before anything changes.
ErrorCode complete_entry_fields(WholeEntry& entry) {
    DBPNRecord& head = entry.record;
    const std::optional<TBCCRecord> causal = journal_causal(head.causal);
    if (!causal)
        return msg::causal_does_not_fit_form;
    // The bits that the books own are cleared first, so none is left over from an earlier causal.
    head.flags = (head.flags.get() & ~entry_flags_set_by_books) | entry_type_flags(head.type, *causal);
    head.vat_handling = causal->vat_handling;
    if (has_protocol(head.type))
        head.vat_register = causal->vat_register;
    const bool is_previous = has(head.flags.get(), EntryFlags::PreviousYear);
    head.year = is_previous ? EntryYear::Previous : EntryYear::Current;

    // The mask works on the raw numbers, so both enums must give the repeated bits the same
    // values.
    const auto repeated =
        static_cast<EntryRowFlags>(to_underlying(head.flags.get()) & to_underlying(repeated_row_flags));
    Amount taxable, vat;
    for (DBRNRow& row : entry.rows) {
        row.date = head.date;
        // The row's own bits, such as VatRow tested below, are outside the mask and stay.
        row.flags = (row.flags.get() & ~repeated_row_flags) | repeated;
        row.year_mark = is_previous ? previous_year_mark : current_year_mark;
        for (Text<10>* side : {&row.debit, &row.credit})
            if (side->is_blank())
                *side = unused_side;
        if (has(row.flags.get(), EntryRowFlags::VatRow)) {
            TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.taxable, taxable).failed() ? msg::amount_overflow : ok);
            TRY(DNAdd(ScaleRule::Larger, Rounding::Cut, row.vat, vat).failed() ? msg::amount_overflow : ok);
        }
    }
    // Other types keep the VAT already in their head: for a general entry, settled_vat takes it
    // off the deferred VAT record.
    if (has_protocol(head.type)) {
        head.taxable = taxable;
        head.vat = vat;
    }
    return ok;
}

namespace {

// One register record holds the counters of two years. The accessors return references, so
// assigning through them changes the record, and is_next_year must be set before they are called.
struct RegisterCounter {
    RecordId id = 0;
    TBRVRecord record;
    bool is_next_year = false;

    Stored<std::int32_t>& last() { return is_next_year ? record.last_protocol_next : record.last_protocol; }
    DayNumber& last_date() { return is_next_year ? record.last_protocol_date_next : record.last_protocol_date; }
};

ErrorCode read_counter(const DBPNRecord& entry, RegisterCounter& counter) {
    CompanyRules rules;
    TRY(journal_company_rules(rules));
    counter.is_next_year = counts_in_next_year(rules, entry.date);
    // give_back_protocol recognises a missing register by this message, so the two must change
    // together.
    const ErrorCode found = required(find(counter.record, VatRegisterKey::by_code, entry.vat_register));
    TRY(found == ER_NO_KEY ? msg::fixed_account_missing : found);
    counter.id = found.value();
    return ok;
}

/// A typed number that is free stays. Zero, or on insert a number that another entry took meanwhile, becomes the first
/// free one above the register's counter.
ErrorCode give_protocol(const RuleContext&, const WholeEntry* old, WholeEntry& entry) {
    DBPNRecord& head = entry.record;
    if (!has_protocol(head.type))
        return ok;
    const int year = calendar_date(head.date).year;
    // An entry being updated is left out of the search, or it would find its own number taken.
    const RecordId self = old ? old->record.head.number.get() : 0;
    if (head.protocol > 0) {
        bool is_taken = false;
        TRY(find_protocol_holder(head.vat_register, year, head.protocol, self, is_taken));
        if (!is_taken)
            return ok;
        // A stored entry is refused rather than renumbered; only a new one goes on to the search.
        if (old)
            return msg::protocol_in_use;
    }
    RegisterCounter counter;
    TRY(read_counter(head, counter));
    // With a counter of 41 and 42 already taken, the entry gets 43. The counter itself moves only
    // later, in raise_counters.
    for (std::int32_t protocol = counter.last() + 1;; ++protocol) {
        if (protocol <= 0)
            return msg::amount_overflow;
        bool is_taken = false;
        TRY(find_protocol_holder(head.vat_register, year, protocol, self, is_taken));
        if (!is_taken) {
            head.protocol = protocol;
            return ok;
        }
    }
}

ErrorCode raise_counters(const DBPNRecord& entry) {
    SystemStatus status;
    TRY(read(status, current_company()));
    DayNumber& last_date = has(entry.flags.get(), EntryFlags::PreviousYear) ? status.last_entry_date_previous_year
                                                                            : status.last_entry_date;
    if (entry.date > last_date) {
        last_date = entry.date;
        TRY(put(status, current_company()));
    }
    if (!has_protocol(entry.type))
        return ok;
    RegisterCounter counter;
    TRY(read_counter(entry, counter));
    bool is_changed = false;
    // The counter only rises here. A typed 50 over a last protocol of 41 makes it 50, so the next
    // search starts at 51 and passes over 42 to 49.
    if (entry.protocol > counter.last()) {
        counter.last() = entry.protocol;
        is_changed = true;
    }
    if (entry.date > counter.last_date()) {
        counter.last_date() = entry.date;
        is_changed = true;
    }
    return is_changed ? put(counter.record, counter.id) : ok;
}

/// Deleting the entry that holds a register's last protocol gives that number back.
ErrorCode give_back_protocol(const DBPNRecord& entry) {
    if (!has_protocol(entry.type) || entry.protocol <= 0)
        return ok;
    RegisterCounter counter;
    const ErrorCode found = read_counter(entry, counter);
    // A register that is no longer in its table does not stop the deletion.
    if (found == msg::fixed_account_missing)
        return ok;
    TRY(found);
    // If the last protocol is 43, deleting 43 brings it to 42, while deleting 42 changes nothing
    // and leaves a gap. The last date is not moved back.
    if (counter.last() != entry.protocol)
        return ok;
    counter.last() = entry.protocol - 1;
    return put(counter.record, counter.id);
}

// Without a new entry this is a deletion, so the old one must be there. An update raises the
// counters for the new state and gives back no earlier number.
ErrorCode follow_counters(const RuleContext&, const WholeEntry* old, const WholeEntry* now) {
    return now ? raise_counters(now->record) : give_back_protocol(old->record);
}

} // namespace

// The fields are completed before the protocol is given, because the search needs the register
// copied from the causal. The counters follow the number finally chosen.
void add_journal_numbers(Rules& rules) {
    rules.prepare(complete_entry);
    rules.prepare(give_protocol);
    rules.post(follow_counters);
}

} // namespace db
