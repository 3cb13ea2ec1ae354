#include "app/ledger/journal/journal_print.h"

#include <utility>

namespace {

JournalEntryPrint& installed() {
    static JournalEntryPrint print;
    return print;
}

} // namespace

void set_journal_entry_print(JournalEntryPrint print) { installed() = std::move(print); }

const JournalEntryPrint& journal_entry_print() { return installed(); }
