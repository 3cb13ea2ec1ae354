// How each row of the journal window takes part in the cost centres: the state of its sides, their allocation lists,
// the mark that the row shows, the checks before the entry is stored, and the movement that the lists make.
//
// The head and row forms call these only while the company's cost-centre switch is on, at every place where a row's
// allocation has to follow what was typed; the handler calls the rest as the entry is started, loaded, stored and
// the window closed.
#pragma once

#include "app/ledger/journal/journal_state.h"

/// The company keeps cost centres.
bool cost_centres_on();

/// The registration date moved: each row side is allocated again when the date crossed the cost-centre start.
void reallocate_rows_for_date(JournalEditState& state, FormView& rows, DayNumber before, DayNumber after);
/// A row side's account, or its amount, changed: its allocation is refreshed. `side` is the debit or the credit of
/// a general row, None for the one counter-account of the other types.
ErrorCode refresh_row_allocation(JournalEditState& state, FormView& rows, int row, RowSide side);
/// A type-2 document's date moved: the allocation periods that still carry their proposed date follow it.
void move_allocation_periods(JournalEditState& state, FormView& rows, DayNumber document_date);
/// Whether the current row's side has an allocation that the distribution dialog may open.
bool current_side_allocated(const JournalEditState& state);
/// On leaving the rows: -2319 for a side whose allocation does not add up, the warning -4035 for rows never
/// distributed.
ErrorCode check_row_allocations(JournalEditState& state, FormView& head, FormView& rows);
/// After the save: the rows' allocations close up as the rows without an account do.
void close_up_row_states(JournalEditState& state, FormView& rows);

// ---- The handler's ----

/// Every row's state cleared and its lists freed, for a new entry, one loaded, or the window closing.
void free_row_allocations(JournalEditState& state);
/// The states of the rows from `from` to before `to` that the store hands out again: cleared, their lists freed.
void clear_row_allocations(JournalEditState& state, int from, int to);
/// The marks' column is hatched while the company keeps no cost centres.
void set_cost_mark_column(FormView& rows);
/// The rows of an entry just read into the window's store of rows: each taking side gets its list back from the
/// entry's stored movement, and each row its mark.
void load_row_costs(JournalEditState& state, ArchiveDesc& archive, std::int32_t entry_number);
/// By the account cards, general rows only. `all`: every side is divided again (the button "Ripartisci"); otherwise
/// only sides whose list is missing or does not add up, so that a list read back or typed stays as it is.
void distribute_rows_by_card(JournalEditState& state, FormView& rows, bool all);
/// The movement that the lists of the rows as they are sent make, added to what the request carries.
void carry_row_costs(JournalEditState& state, ArchiveDesc& archive, ByteVector& extra);
/// Opens the distribution dialog on the current row's side.
ErrorCode open_row_distribution(JournalEditState& state, ArchiveDesc& archive);
/// The dialog's list, accepted, becomes that of the side that it divided.
ErrorCode take_row_distribution(JournalEditState& state, FormView* rows);
