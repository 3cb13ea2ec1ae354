// What the journal's head and row forms offer beside their field procedures (journal_state.h): the steps that the
// window's handler and the two forms both take.
#pragma once

#include "app/ledger/journal/journal_state.h"

/// MODD of the head comes back to the registration date when it is later.
void clamp_document_date(FormView& head, DayNumber registration, DayNumber document);
/// The cost-centre distribution button: open only while the switch is on, the entry is being edited on or after the
/// cost-centre start and the current row's side is allocated.
void update_allocation_button(JournalEditState& state, EntryType type);
/// The daily takings' head: the company's causal, its description and register, and in mode 0 (an entry shown) the
/// protocol that follows the register's last one. Mode -1 is the head being left.
void propose_daily_takings_head(JournalEditState& state, FormView& head, int mode);
/// On entering a row field: the current row and column, the accounts' summaries when the row or the account changes,
/// and the row number that the head shows.
void track_journal_row(JournalEditState& state, EntryType type, int field_number, FormView& rows, FourCharCode field);
