#include "app/fiscal/fiscal.h"

#include "app/fiscal/journal_list/journal_list.h"

void register_fiscal() {
    // The journal list also offers its print of one entry to the journal window.
    register_journal_list();
}
