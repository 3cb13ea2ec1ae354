/*
 * Turns journal rows into the totals kept on cards: debit, credit and balance for each fiscal
 * year, and the VAT lists of customers and suppliers. Amounts are rounded at each addition to the
 * decimals of the currency concerned, and the balance is worked out again after each change.
 * JournalFacts supplies the entry heads, causals and VAT codes that the rows refer to and keeps
 * every answer, including a failed search. A caller first asks counts_in_vat_list whether a row
 * belongs in a list, and then adds it with add_row_to_vat_lists.
 */
#include "app/ledger/procedures/balance_rows.h"

#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/causals.h"
#include "records/rules/rounding.h"

// The two years may be kept in different currencies, so the decimals follow the year mark and not
// the current currency.
int decimals_of_mark(const CompanyRules& rules, int year_mark) {
    return rules.decimals(rules.currency_of(fiscal_year_of_mark(year_mark)));
}

void balance_slot(ProgressiveTotals& slot, int decimals) {
    slot.balance = rounded_difference(decimals, slot.debit, slot.credit);
}

void add_row_to_slot(const CompanyRules& rules, const DBRNRow& row, FilingSide side, ProgressiveTotals& slot,
                     SlotAccumulator* accumulator, int year_mark) {
    const int decimals = decimals_of_mark(rules, year_mark);
    const bool debit = side == FilingSide::Debit;
    const Amount& amount = debit ? row.debit_amount : row.credit_amount;
    Amount& total = debit ? slot.debit : slot.credit;
    // Rounded at every row, not once at the end: the two ways can differ in the last decimal.
    total = rounded_sum(decimals, total, amount);
    // The day is only ever raised, so the rows may come in any order of date.
    if (row.date > slot.date)
        slot.date = row.date;
    balance_slot(slot, decimals);
    // Without an accumulator the row concerns this slot alone. An accumulator has no balance of
    // its own; that is worked out when it is added to a slot.
    if (accumulator == nullptr)
        return;
    Amount& sum = debit ? accumulator->debit : accumulator->credit;
    sum = rounded_sum(decimals, sum, amount);
    if (row.date > accumulator->date)
        accumulator->date = row.date;
}

void add_accumulator_to_slot(const SlotAccumulator& sum, ProgressiveTotals& slot, int decimals) {
    slot.debit = rounded_sum(decimals, slot.debit, sum.debit);
    slot.credit = rounded_sum(decimals, slot.credit, sum.credit);
    if (sum.date > slot.date)
        slot.date = sum.date;
    balance_slot(slot, decimals);
}

// Works on a copy, so the stored slot and its day are kept. The balance is taken from the rounded
// sides: with two decimals 10.006 and 5.004 become 10.01 and 5.00, balance 5.01, whereas rounding
// the raw balance of 5.002 would give 5.00.
ProgressiveTotals rounded_slot(const CompanyRules& rules, const ProgressiveTotals& slot, int year_mark) {
    const int decimals = decimals_of_mark(rules, year_mark);
    ProgressiveTotals result = slot;
    result.debit = rounded(decimals, slot.debit);
    result.credit = rounded(decimals, slot.credit);
    balance_slot(result, decimals);
    return result;
}

namespace {

EntryFacts facts_of(const DBPNRecord& head) {
    return {.date = head.date, .document_date = head.document_date, .causal = head.causal, .flags = head.flags};
}

} // namespace

ErrorCode JournalFacts::read_all_entries() {
    db::Scan<DBPNRecord> heads(JournalEntryKey::by_number);
    for (const DBPNRecord& head : heads)
        entries_.try_emplace(head.head.number.get(), facts_of(head));
    TRY(heads.status());
    // Set only after a complete pass; if the reading fails, entry goes on searching for the
    // numbers it does not have.
    knows_all_entries_ = true;
    return ok;
}

// A number asked for the first time gets an empty place, which stays empty if no head is found, so
// the search is not repeated. The pointer remains valid while other entries are added, as an
// unordered_map does not move its elements.
const EntryFacts* JournalFacts::entry(std::int32_t number) {
    auto [place, added] = entries_.try_emplace(number);
    if (added && !knows_all_entries_) {
        DBPNRecord head;
        if (db::value_or_reported(db::find(head, JournalEntryKey::by_number, number)) != 0)
            place->second = facts_of(head);
    }
    return place->second ? &*place->second : nullptr;
}

namespace {

/// The table's record of the code, read once and then kept, found or not; none for a blank code.
template <class Record>
const Record* kept_record(std::map<std::string, std::optional<Record>>& kept, const Text<4>& code) {
    // The place is made before the search, so a code that is blank or not found is remembered as
    // well.
    auto [place, added] = kept.try_emplace(std::string(code.view()));
    if (added && !code.trimmed().empty()) {
        Record record;
        if (db::value_or_reported(db::find(record, Record::Key::by_code, code)) != 0)
            place->second = record;
    }
    return place->second ? &*place->second : nullptr;
}

} // namespace

const TBCCRecord* JournalFacts::causal(const Text<4>& code) { return kept_record(causals_, code); }

const TBAIRecord* JournalFacts::vat_code(const Text<4>& code) { return kept_record(vat_codes_, code); }

bool counts_in_vat_list(const DBRNRow& row, const EntryFacts* entry, bool filed_under_party) {
    const EntryRowFlags flags = row.flags;
    if (!has(flags, EntryRowFlags::VatRow) || has(flags, EntryRowFlags::SkipsVatTotals) ||
        row.party.trimmed().empty() || entry == nullptr)
        return false;
    // Under an ordinary account, the kind of entry no longer matters: the row counts.
    if (!filed_under_party)
        return true;
    const EntryFlags head = entry->flags;
    // An EU sale still counts under the customer; an EU document without the sales side is what is
    // held back here.
    const bool eu_purchase = has(head, EntryFlags::EuDocument) && !has(head, EntryFlags::SalesSide);
    return !has(head, EntryFlags::SplitPayment) && !eu_purchase;
}

void add_row_to_vat_lists(const CompanyRules& rules, int vat_year, const DBRNRow& row, const EntryFacts& entry,
                          JournalFacts& facts, std::array<VatListTotals, 2>& lists) {
    const int year = calendar_date(entry.date).year;
    // With a VAT year of 2023, an entry registered in 2023 goes to block 0 and one of 2024 to
    // block 1; one of 2022 gives -1 and is left out.
    const int block = year == vat_year ? 0 : year == vat_year + 1 ? 1 : -1;
    if (block < 0)
        return;
    const TBCCRecord* causal = facts.causal(entry.causal);
    const TBAIRecord* vat_code = facts.vat_code(row.vat_code);
    // A causal or VAT code that cannot be found gives a default type or kind, and the row is still
    // accumulated.
    const CausalType type = causal ? causal->type.get() : CausalType{};
    const VatListKind kind = vat_code ? vat_code->list_kind.get() : VatListKind{};
    // Row flags and causal flags are different types; the cast relies on these three having the
    // same bits in both. The mask keeps every other row flag out.
    const auto flags = static_cast<VatListCausalFlags>(static_cast<std::uint32_t>(row.flags.get()) &
                                                       static_cast<std::uint32_t>(VatListCausalFlags::AddsToVatLists |
                                                                                  VatListCausalFlags::OutsideVatLists |
                                                                                  VatListCausalFlags::CountsDocuments));
    // The document's day is preferred where there is one, although the block follows the
    // registration: a document of 30 December 2023 registered in January 2024 goes to the block of
    // 2024 with its December day.
    const DayNumber day = entry.document_date != DayNumber{} ? entry.document_date : entry.date;
    accumulate_period_balances(rules, row.taxable, row.vat, day, type, flags, kind, lists[block], 1, year);
}

void add_vat_list_totals(const CompanyRules& rules, const VatListTotals& operand, VatListTotals& target) {
    // One number of decimals, that of the current currency, serves all the amounts; the document
    // counts are plain numbers and are added unrounded.
    const int decimals = rules.current_amount_decimals();
    for (std::size_t column = 0; column < 2; ++column) {
        target.taxable[column] = rounded_sum(decimals, target.taxable[column], operand.taxable[column]);
        target.exempt[column] = rounded_sum(decimals, target.exempt[column], operand.exempt[column]);
        target.non_taxable[column] = rounded_sum(decimals, target.non_taxable[column], operand.non_taxable[column]);
        target.vat[column] = rounded_sum(decimals, target.vat[column], operand.vat[column]);
        target.documents[column] += operand.documents[column].get();
    }
}

// Exact comparison of both columns. The document counts take part, so lists with equal amounts but
// a different number of documents are not equal.
bool operator==(const VatListTotals& a, const VatListTotals& b) {
    for (std::size_t column = 0; column < 2; ++column)
        if (a.taxable[column] != b.taxable[column] || a.exempt[column] != b.exempt[column] ||
            a.non_taxable[column] != b.non_taxable[column] || a.vat[column] != b.vat[column] ||
            a.documents[column].get() != b.documents[column].get())
            return false;
    return true;
}
