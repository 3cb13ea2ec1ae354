// Interim: the assets from journal entries until their own files replace this one.
#include "app/ledger/assets/assets_from_entry.h"

void prepare_assets_from_entry(ArchiveDesc&, bool) {}
