// The cost-centre movement of a journal entry that a procedure, a document or an import stored without the journal
// window: each side of a cost or revenue account divided by its rule, or by the row's own allocation.
#pragma once

#include "app/ledger/cost_centres/allocation.h"
#include "app/shell/archive_desc.h"

#include <optional>
#include <vector>

/// One side of a journal row: its account, the amount that its cost centres share, and which side it is.
struct EntrySide {
    Text<10> account;
    Amount amount;
    int side = 1; ///< 1 debit, 2 credit; 1 for the one side of a VAT or takings row
};

/// What one side of a journal row divides among its cost centres, `row` in the layout of the entry's type and `side`
/// 1 debit or 2 credit: a general row's amount on that side; a document's taxable amount, with the VAT that a
/// purchase cannot deduct; takings without the VAT they include. The journal window marks its rows against it and the
/// movements of stored entries are built from it, so that both agree.
Amount entry_side_amount(EntryType type, ConstRecordDescriptor row, int side, CausalType causal);

/// The sides of the entry's rows in order, each with its amount as entry_side_amount gives it.
std::vector<EntrySide> entry_cost_sides(const ArchiveDesc& journal);

/// The movement of the entry that `journal` holds in the layout of its type, as just stored (its number in the
/// descriptor's head): none when the company keeps no cost centres, the entry is dated before they began, or no side
/// is of a cost or revenue account. With `use_row_settings` each row's own rule and stored allocation come first. A
/// read that failed is returned, and no movement is made.
ErrorCode cost_movement_of_entry(const ArchiveDesc& journal, bool use_row_settings,
                                 std::optional<CostMovementDraft>& movement);

/// Writes the movement of the entry that `journal` has just stored; a refusal or a failure has been shown, and the
/// entry stays.
void generate_cost_movement_from_entry(const ArchiveDesc& journal, bool use_row_settings);
/// The same, for the text import and the depreciation run.
void generate_cost_movement_from_entry_plain(const ArchiveDesc& journal, bool use_row_settings);

/// Stores the movement without showing anything, in the transaction that is open: for entries written inside one.
/// `refused`, when given, says whether the checking request refused it, rather than a read or the write failing.
ErrorCode store_cost_movement_of_entry(const ArchiveDesc& journal, bool use_row_settings, bool* refused = nullptr);

/// Deletes the movement made from that journal entry, its rows with it; ok when it has none.
ErrorCode delete_cost_movement_of_entry(std::int32_t entry);

/// For the postings of documents, right after they insert an entry: its movement, by the rules of its accounts
/// (`use_row_settings` false) or by its rows' own.
void create_cost_centre_movements(const ArchiveDesc& journal, bool use_row_settings);
