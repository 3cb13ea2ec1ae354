// The due-date list of the open-item reports and of the payment orders: the still open instalments of open items,
// each pointing back to its item through an index, sorted by due date or by company bank and read one by one.
#pragma once

#include "records/ledger/dbcf.h"
#include "records/ledger/dbpa.h"
#include "records/rules/company_rules.h"
#include "records/tables/tbpg.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

/// One still (partly) open instalment of an open item.
struct DueRecord {
    DayNumber due;
    int instalment = 0;    ///< from 1, within the item
    AmountPair amount;     ///< of the instalment
    AmountPair open;       ///< still owed on it
    std::int32_t item = 0; ///< position of the item's entry in the DueIndex
    Text<10> document_number;
    DayNumber document_date;
    Text<6> company_bank; ///< the party's `CFBZ` when the builder was given the party; blank otherwise
    Text<6> party;
};

/// How a due-date record finds its open item again.
struct DueIndexEntry {
    std::int32_t id = 0; ///< the item's record id
    Text<6> party;
    Text<4> group;        ///< the item's grouping code, `PAGR`
    Text<6> company_bank; ///< filled by the schedule by company bank only
};

/// The half of each pair that the balances are kept in: signs and comparisons of the open items look at it.
inline AccountCurrency balance_currency(const CompanyRules& rules) { return rules.current_year_currency; }
inline const Amount& balance_half(const CompanyRules& rules, const AmountPair& pair) {
    return half_of(pair, balance_currency(rules));
}

/// Document numbers as a clerk orders them: a leading number by its value (9 before 10), then the rest ignoring
/// case, and 12 before 12/A. Negative, zero or positive; at most `length` characters of each.
int compare_document_numbers(std::string_view a, std::string_view b, std::size_t length = 10);

/// By due date, then party, then document number.
int compare_due_by_date(const DueRecord& a, const DueRecord& b);
/// By company bank, then due date, then document number.
int compare_due_by_bank(const DueRecord& a, const DueRecord& b);

/// The item's preset instalments that have a due day; none when its due dates are not preset.
std::vector<InstalmentEntry> preset_instalments(const DBPARecord& item);

/// The item's open instalments, the earliest of them reduced by what was paid; none for a settled item. `term` is
/// the item's payment term, or none when it is missing: the item is then one instalment due on its document date.
/// With `party`, each record carries the party's company bank. `item` is left 0.
std::vector<DueRecord> build_open_due_records(const CompanyRules& rules, const DBPARecord& item, const TBPGRecord* term,
                                              const DBCFRecord* party = nullptr);

/// The list and its index, in memory; a report empties them before each group it prints.
class DueList {
public:
    /// Adds the item to the index and its records, pointing at it, to the list. Their number.
    std::size_t add(const DueIndexEntry& entry, std::vector<DueRecord> records);

    /// A stable sort, so that records that compare equal keep the order in which they were added.
    void sort_by_date();
    void sort_by_bank();

    /// The next record after the last sort, or none at the end.
    const DueRecord* next();

    const DueIndexEntry& entry_of(const DueRecord& record) const { return index_.at(record.item); }
    std::size_t size() const { return records_.size(); }
    std::size_t items() const { return index_.size(); }
    bool empty() const { return index_.empty(); }
    std::span<const DueRecord> records() const { return records_; }

    void clear();

private:
    std::vector<DueRecord> records_;
    std::vector<DueIndexEntry> index_;
    std::size_t cursor_ = 0;
};
