// Interim: the fees from journal entries until their own files replace this one.
#include "app/ledger/payees/fees_from_entry.h"

void offer_fee_records(ArchiveDesc&, bool) {}
