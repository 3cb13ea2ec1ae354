/*
 * Turns an open item into records of the instalments still owed on it, then orders the records and
 * reads them out one by one. The builder takes the instalments from the item's preset ones or its
 * payment term and matches them from the last one back to the balance, so payments count against
 * the earliest. The list gives each record the position of its item's entry, and only the records
 * are ever sorted, so those positions stay good. Sort after the last add and before reading.
 */
#include "records/rules/due_list.h"

#include "framework/runtime/text_tools.h"
#include "records/rules/amounts.h"
#include "records/rules/instalments.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t digit_run(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && TXIsDigit(text[n]))
        ++n;
    return n;
}

// A text that ends early counts as zeros from there on, so a shorter text comes before any longer
// one that begins with it: 12 before 12/A.
int compare_folded(std::string_view a, std::string_view b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const int x = i < a.size() ? static_cast<unsigned char>(TXToLower(a[i])) : 0;
        const int y = i < b.size() ? static_cast<unsigned char>(TXToLower(b[i])) : 0;
        if (x != y)
            return x - y;
    }
    return 0;
}

/// The value of a run of digits, compared without overflow: a longer run without leading zeros is larger.
int compare_numbers(std::string_view a, std::string_view b) {
    // A run of zeros alone has no other digit to find; the minimum then cuts at its end, so 0 and
    // 000 both become empty and equal.
    const auto significant = [](std::string_view digits) {
        return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    };
    const std::string_view x = significant(a), y = significant(b);
    // Without leading zeros more digits mean a larger number, 10 against 9; at equal length the
    // text order is the numeric one.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// Unlike document numbers, upper and lower case differ here.
template <std::size_t N>
int compare_bytes(const Text<N>& a, const Text<N>& b) {
    return std::memcmp(a.data(), b.data(), N);
}

int compare_days(DayNumber a, DayNumber b) { return a == b ? 0 : (a < b ? -1 : 1); }

int compare_documents(const DueRecord& a, const DueRecord& b) {
    return compare_document_numbers(a.document_number.view(), b.document_number.view());
}

std::vector<InstalmentEntry> instalments_of(const CompanyRules& rules, const DBPARecord& item, const TBPGRecord* term) {
    // Preset due dates win even when a term is given.
    if (item.due_date_source.get() == DueDateSource::Preset)
        return preset_instalments(item);
    if (term == nullptr)
        return {InstalmentEntry{item.document_date, item.total}};
    return compute_instalments(rules, item.document_date, item.taxable, item.vat, *term);
}

} // namespace

std::vector<InstalmentEntry> preset_instalments(const DBPARecord& item) {
    if (item.due_date_source.get() != DueDateSource::Preset)
        return {};
    InstalmentTable table{};
    std::copy(item.instalments.begin(), item.instalments.end(), table.begin());
    return pack_instalments(table);
}

int compare_document_numbers(std::string_view a, std::string_view b, std::size_t length) {
    a = a.substr(0, std::min(a.size(), length));
    b = b.substr(0, std::min(b.size(), length));
    const std::size_t run_a = digit_run(a), run_b = digit_run(b);
    // One text without a leading number is enough to compare both as plain text, as with A7 and
    // 12.
    if (run_a == 0 || run_b == 0)
        return compare_folded(a, b, length);
    if (const int numbers = compare_numbers(a.substr(0, run_a), b.substr(0, run_b)); numbers != 0)
        return numbers;
    // Both texts are already cut to the length, so the longer run cannot exceed it and the
    // subtraction below cannot wrap.
    const std::size_t longer = std::max(run_a, run_b);
    if (const int rest = compare_folded(a.substr(run_a), b.substr(run_b), length - longer); rest != 0)
        return rest;
    // Same value and same rest: the number with fewer leading zeros comes first, 7 before 007.
    return static_cast<int>(run_a) - static_cast<int>(run_b);
}

int compare_due_by_date(const DueRecord& a, const DueRecord& b) {
    if (const int days = compare_days(a.due, b.due); days != 0)
        return days;
    if (const int party = compare_bytes(a.party, b.party); party != 0)
        return party;
    return compare_documents(a, b);
}

// The party takes no part: two parties' records with the same bank, day and number compare equal
// and keep the order in which they were added.
int compare_due_by_bank(const DueRecord& a, const DueRecord& b) {
    if (const int bank = compare_bytes(a.company_bank, b.company_bank); bank != 0)
        return bank;
    if (const int days = compare_days(a.due, b.due); days != 0)
        return days;
    return compare_documents(a, b);
}

std::vector<DueRecord> build_open_due_records(const CompanyRules& rules, const DBPARecord& item, const TBPGRecord* term,
                                              const DBCFRecord* party) {
    std::vector<DueRecord> records;
    const Amount& signed_balance = balance_half(rules, item.balance);
    // Only the half in the current year's currency decides that the item is settled.
    if (signed_balance.is_zero())
        return records;
    const std::vector<InstalmentEntry> instalments = instalments_of(rules, item, term);
    // The overpaid case below takes the last instalment, so there must be one.
    if (instalments.empty())
        return records;

    // The number is the place among all the instalments, paid ones included: when the first is
    // paid, the next record still says 2.
    const auto record_of = [&](std::size_t k, const AmountPair& open) {
        DueRecord record;
        record.due = instalments[k].due;
        record.instalment = static_cast<int>(k + 1);
        record.amount = instalments[k].amount;
        record.open = open;
        record.document_number = item.document_number;
        record.document_date = item.document_date;
        record.party = item.party;
        if (party != nullptr)
            record.company_bank = party->company_bank;
        return record;
    };

    // An item paid beyond its total owes nothing on its instalments: the whole balance, of the other sign, stands on
    // the last one.
    const Amount& total = balance_half(rules, item.total);
    if (!total.is_zero() && total.is_negative() != signed_balance.is_negative()) {
        records.push_back(record_of(instalments.size() - 1, item.balance));
        return records;
    }

    // The sign is dropped for the comparison only; the open amounts come from the item's own
    // balance, so a credit note's stay negative.
    AmountPair balance = item.balance;
    if (signed_balance.is_negative())
        negate_amount_pair(balance);
    AmountPair remaining = item.total;
    bool first = true;
    for (std::size_t k = 0; k < instalments.size(); ++k) {
        // What remains is the total of the later instalments. While it covers the balance, this
        // instalment is paid. With three of 100 and a balance of 150, the first leaves 200 and is
        // skipped, the second leaves 100 and is open.
        subtract_amount_pair(rules, instalments[k].amount, remaining);
        Amount magnitude = balance_half(rules, remaining);
        if (magnitude.is_negative())
            magnitude = -magnitude;
        if (!(magnitude < balance_half(rules, balance)))
            continue;
        AmountPair open = instalments[k].amount;
        if (first) {
            // The first open instalment owes the balance less what the later ones hold, 150 - 100
            // = 50 in that example, and the later ones are open in full. A balance above the total
            // therefore ends up here too.
            open = item.balance;
            subtract_amount_pair(rules, remaining, open);
            first = false;
        }
        records.push_back(record_of(k, open));
    }
    return records;
}

std::size_t DueList::add(const DueIndexEntry& entry, std::vector<DueRecord> records) {
    // Taken before the entry is added, this is the entry's own position. An item without records
    // enters the index all the same.
    const auto position = static_cast<std::int32_t>(index_.size());
    index_.push_back(entry);
    for (DueRecord& record : records) {
        record.item = position;
        records_.push_back(record);
    }
    return records.size();
}

void DueList::sort_by_date() {
    std::ranges::stable_sort(records_,
                             [](const DueRecord& a, const DueRecord& b) { return compare_due_by_date(a, b) < 0; });
    cursor_ = 0;
}

void DueList::sort_by_bank() {
    std::ranges::stable_sort(records_,
                             [](const DueRecord& a, const DueRecord& b) { return compare_due_by_bank(a, b) < 0; });
    cursor_ = 0;
}

// The pointer leads into the list itself: adding, sorting or clearing may leave it on another
// record or on none.
const DueRecord* DueList::next() { return cursor_ < records_.size() ? &records_[cursor_++] : nullptr; }

void DueList::clear() {
    records_.clear();
    index_.clear();
    cursor_ = 0;
}
