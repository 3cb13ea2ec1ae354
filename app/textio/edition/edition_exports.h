// The files that editions of the program write beside a text export: the retailer's article file, the logistics
// provider's catalogue and the customers' master file for a partner's system.
#pragma once

#include "app/shell/archive_desc.h"

/// After an export of the articles, where the retailer's file is wanted.
void export_retailer_articles(ArchiveDesc& articles);
/// After an export of the articles, where the logistics provider's catalogue is wanted.
void export_logistics_catalogue(ArchiveDesc& articles);
/// After an export of the customers and suppliers, in the edition that sends them to a partner's system.
void export_customers_idoc(ArchiveDesc& customers);
