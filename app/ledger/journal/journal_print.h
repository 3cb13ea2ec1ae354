// The print of the entry that the journal window shows. It belongs to the accounting prints, which install it; until
// they do, the window's button "Stampa" stays hidden.
#pragma once

#include "database/types.h"

#include <functional>

using JournalEntryPrint = std::function<void(RecordId entry)>;

/// An empty function takes it away again.
void set_journal_entry_print(JournalEntryPrint print);
const JournalEntryPrint& journal_entry_print();
