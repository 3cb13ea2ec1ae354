// Weak definitions that keep the journal window linkable on its own: the head and row procedures and the due-dates
// dialog are defined in their own files, whose strong definitions replace these. Delete this file once they are in.
#include "app/ledger/journal/journal_state.h"
#include "app/ledger/open_items/preset_due_dates.h"

[[gnu::weak]] FieldProc journal_head_proc(JournalEditState&, EntryType) { return {}; }

[[gnu::weak]] FieldProc journal_rows_proc(JournalEditState&, EntryType) { return {}; }

[[gnu::weak]] ErrorCode open_preset_due_dates(PresetDueDates&, ArchiveDesc&) { return ok; }
