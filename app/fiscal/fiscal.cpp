#include "app/fiscal/fiscal.h"

#include "app/fiscal/journal_list/journal_list.h"

void register_fiscal() { register_journal_list(); }
