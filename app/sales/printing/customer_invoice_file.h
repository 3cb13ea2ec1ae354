// The invoice file of the customer edition: Ctrl with "Stampa" in the document window writes the document shown as
// the fixed-width file of the bank's invoice-financing service, in the program's folder.
#pragma once

#include "app/shell/archive_desc.h"
#include "framework/runtime/error.h"

#include <string>

/// Installs Ctrl+"Stampa" in the document window.
void register_customer_invoice_file();

/// Writes the file of the document shown, its rows as the window holds them, and tells the user its name or what
/// stopped it. Answers the outcome, with the file's name in `name`.
ErrorCode write_customer_invoice_file(ArchiveDesc& documents, std::string& name);
