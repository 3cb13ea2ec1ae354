// Where the journal's head and row forms hand a row's account, amount and date to the cost-centre allocation.
//
// The allocation of journal rows to cost centres comes with its own package. The forms call these hooks only while
// the company's cost-centre switch is on, at every place where a row's allocation has to follow what was typed; until
// that package fills them in, they leave every row unallocated, as the switch off does.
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
