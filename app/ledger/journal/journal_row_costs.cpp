#include "app/ledger/journal/journal_row_costs.h"

#include "app/shell/session_area.h"

bool cost_centres_on() { return (session().status.uses_cost_centres.get() & 1) != 0; }

// No row takes part in an allocation yet: there is nothing to follow, check or close up.

void reallocate_rows_for_date(JournalEditState&, FormView&, DayNumber, DayNumber) {}

ErrorCode refresh_row_allocation(JournalEditState&, FormView&, int, RowSide) { return ok; }

void move_allocation_periods(JournalEditState&, FormView&, DayNumber) {}

bool current_side_allocated(const JournalEditState&) { return false; }

ErrorCode check_row_allocations(JournalEditState&, FormView&, FormView&) { return ok; }

void close_up_row_states(JournalEditState&, FormView&) {}
