/*
 * Holds a single print function in the program registry: a later set replaces the earlier one, and
 * callers get a reference to the held function itself.
 */
#include "app/ledger/journal/journal_print.h"

#include "framework/runtime/program_registry.h"

#include <utility>

namespace {

struct InstalledPrint {
    JournalEntryPrint print;
};

JournalEntryPrint& installed() { return program_registry().part<InstalledPrint>().print; }

} // namespace

void set_journal_entry_print(JournalEntryPrint print) {
    program_registry().to_fill<InstalledPrint>("the journal entry's print").print = std::move(print);
}

const JournalEntryPrint& journal_entry_print() { return installed(); }
