// The open-item reports that print items with their movements, or suppliers by the company bank that pays them: the
// archive of open items, the account statements, the supplier lists and the schedule by company bank. What their
// routines share: the scan of one letter's items in the order of their codes.
#pragma once

#include "app/ledger/open_item_prints/open_item_prints.h"
#include "database/types.h"

#include <optional>
#include <vector>

/// Adds the archive, the statements, the supplier lists and the schedule by company bank to the window's kinds.
void register_open_item_statements();

/// The page the reports print on counts the items of the archive.
std::int32_t open_item_count();

/// What the check of the balances shows for an item: its balance in euro less what its balance in lire converts to,
/// in cents whichever currency the year is kept in. Zero when the two agree.
Amount euro_balance_difference(const CompanyRules& rules, const AmountPair& balance);

/// The rows of an item; false when they could not be read, which has been shown.
[[nodiscard]] bool read_item_rows(RecordId item, std::vector<DBRPRow>& rows);

/// A customer or supplier read once for the items of its code that come one after the other: read again only when
/// the code changes; none when it is missing.
class ItemParty {
public:
    const DBCFRecord* find(const Text<6>& code);

private:
    std::optional<Text<6>> code_;
    std::optional<DBCFRecord> party_;
};

/// One item of a scan, with its customer or supplier when that exists.
struct ScannedItem {
    const DBPARecord& item;
    RecordId id = 0;
    const DBCFRecord* party = nullptr;
};

/// Walks the items of customers ('C') or suppliers ('F') in the order of their codes, from the selection's from code
/// (or the first of the letter) to its to code, and hands on those whose document date is in the selection's range
/// and that pass its filters. `take` answers false to stop; the print's progress and cancel are polled for every
/// item. False when the user cancelled or `take` stopped; a failed read is shown and stops it too.
bool scan_party_items(ReportPrint& print, const OpenItemsSelection& selection, char letter,
                      const std::function<bool(const ScannedItem&)>& take);
