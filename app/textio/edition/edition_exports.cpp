#include "app/textio/edition/edition_exports.h"

// The formats of these files come with the editions that use them; until then there is nothing to write.

void export_retailer_articles(ArchiveDesc&) {}

void export_logistics_catalogue(ArchiveDesc&) {}

void export_customers_idoc(ArchiveDesc&) {}
