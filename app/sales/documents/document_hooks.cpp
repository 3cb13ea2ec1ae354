/*
 * Stores the callables that other packages supply for the document window's buttons in one
 * DocumentHooks part of the program registry: the setters fill it through hooks_to_fill, and the
 * window reads the same part back through document_hooks.
 */
#include "app/sales/documents/document_hooks.h"

#include "framework/runtime/program_registry.h"

namespace {

/// The hooks belong to the program's registry, filled before anyone logs in.
DocumentHooks& hooks_to_fill() { return program_registry().to_fill<DocumentHooks>("a fiscal document window's hook"); }

} // namespace

void set_document_print(DocumentPrint print) { hooks_to_fill().print = std::move(print); }
void set_document_electronic_invoice(DocumentAction action) { hooks_to_fill().electronic_invoice = std::move(action); }
void set_document_customer_files(DocumentAction action) { hooks_to_fill().customer_files = std::move(action); }
void set_document_parcel_labels(DocumentAction action) { hooks_to_fill().parcel_labels = std::move(action); }
// Both directions are replaced together, so an empty function for one takes that one away.
void set_document_terminal(DocumentAction send, DocumentAction receive) {
    DocumentHooks& hooks = hooks_to_fill();
    hooks.send_to_terminal = std::move(send);
    hooks.receive_from_terminal = std::move(receive);
}

const DocumentHooks& document_hooks() { return program_registry().part<DocumentHooks>(); }
