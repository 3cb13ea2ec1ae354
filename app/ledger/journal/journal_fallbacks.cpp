// A weak definition that keeps the journal window linkable until the due-dates dialog is in.
#include "app/ledger/open_items/preset_due_dates.h"

[[gnu::weak]] ErrorCode open_preset_due_dates(PresetDueDates&, ArchiveDesc&) { return ok; }
