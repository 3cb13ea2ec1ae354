// "Elimina Partite Chiuse": the open items that are settled, or whose balance is below a threshold, removed up to a
// day for a range of customers and suppliers, each small balance written off by a journal entry when asked.
#pragma once

#include "app/ledger/journal/procedure_entries.h"
#include "database/types.h"
#include "records/ledger/dbpa.h"
#include "records/rules/company_rules.h"

#include <functional>
#include <optional>
#include <vector>

struct CompanyFixedData;

struct ClosedItemsRun {
    bool definitive = false;
    bool writes_off = false; ///< only with a definitive run
    DayNumber limit;         ///< the last document date
    Amount threshold;        ///< in the working year's currency; an item whose balance does not pass it goes
    Text<6> from;            ///< blank: from the first
    Text<6> through;         ///< blank: to the last
    DayNumber entry_day;     ///< of the write-off entries
};

struct ClosedItem {
    RecordId id = 0;
    DBPARecord item;
    Amount balance; ///< in the working year's currency, with its sign
};

/// The accounts and causals of the write-offs are in the fixed codes and exist: msg::write_off_codes_missing.
ErrorCode check_write_off_codes(const CompanyFixedData& fixed);

/// The items that go, in the order of their customers' and suppliers' codes: unlinked from the journal, by their head
/// and by every row, dated up to the limit, with a balance within the threshold. `step` hears each item read; false
/// stops with ER_PRINT_CANCELLED.
ErrorCode collect_closed_items(const CompanyRules& rules, const ClosedItemsRun& run, std::vector<ClosedItem>& items,
                               const std::function<bool()>& step = {});

/// The entry that writes off an item's balance, none for a balance of zero: a customer's debit balance (a
/// supplier's credit one) goes to the allowances given, the other to the allowances received.
struct WriteOffEntry {
    DBPNRecord head;
    DBRNRow row;
};
std::optional<WriteOffEntry> write_off_entry(const CompanyRules& rules, const CompanyFixedData& fixed,
                                             const ClosedItem& closed, DayNumber day);

/// Writes off and deletes the items through the database's rules, all in one transaction: on any failure nothing is
/// written. An item changed since it was collected stops the run with msg::closed_items_not_written; an entry
/// refused goes to `failure`.
ErrorCode remove_closed_items(const CompanyRules& rules, const CompanyFixedData& fixed, const ClosedItemsRun& run,
                              const std::vector<ClosedItem>& items, ProcedureEntryFailure& failure);

/// The run as the procedure window starts it: its checks, its print and, once the print is whole, its writes.
void delete_closed_open_items(const ClosedItemsRun& run);
