// What the fiscal document window asks of packages that come later: the definitive print, the electronic invoice,
// the parcel labels, the handheld terminal and the files for the customer. Until a package installs its part, its
// button stays dimmed.
#pragma once

#include "app/shell/archive_desc.h"

#include <functional>

/// Prints the document shown definitively: numbers, prints, posts and marks it.
using DocumentPrint = std::function<void(ArchiveDesc& documents)>;
/// Any other action on the document shown, by its window's descriptor.
using DocumentAction = std::function<void(ArchiveDesc& documents)>;

struct DocumentHooks {
    DocumentPrint print;                  ///< "Stampa"
    DocumentAction electronic_invoice;    ///< "XML Fattura PA"
    DocumentAction customer_files;        ///< Ctrl+"Stampa": the customer's invoice text, the export or the EDI file
    DocumentAction parcel_labels;         ///< "Colli"
    DocumentAction send_to_terminal;      ///< "Invia al terminale"
    DocumentAction receive_from_terminal; ///< "Ricevi dal terminale"
};

/// Each installs its hook, at the registration of the package that provides it; an empty function takes it away.
void set_document_print(DocumentPrint print);
void set_document_electronic_invoice(DocumentAction action);
void set_document_customer_files(DocumentAction action);
void set_document_parcel_labels(DocumentAction action);
void set_document_terminal(DocumentAction send, DocumentAction receive);

/// What is installed now; the window asks before it lights a button, and again when it is pressed.
const DocumentHooks& document_hooks();
