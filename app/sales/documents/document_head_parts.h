// What the head's field procedure, the type's preview and the orders brought in share.
#pragma once

#include "app/sales/documents/document_state.h"

/// A document of that kind may take these causals: a warehouse causal that suits the kind, an accounting causal of a
/// customer's invoice or credit note. Blank or missing causals are no objection.
ErrorCode check_document_causals(DocumentKind kind, const Text<4>& stock, const Text<4>& accounting);
/// DFCA: the warehouse causal, which must suit the document's kind; its reason, deposit titles and default for "to be
/// invoiced" into the head, its class into the state. A blank or missing causal fills nothing.
ErrorCode take_stock_causal(DocumentWindowState& state, const Text<4>& causal);
/// DFCN: the accounting causal, of a customer's invoice or credit note; DFAD is open where it handles open items.
ErrorCode take_accounting_causal(DocumentWindowState& state, const Text<4>& causal);
/// The marks and fields that only a delivery note has, shown for that kind; the others' marks for the others.
void show_kind_fields(DocumentWindowState& state, DocumentKind kind);
/// The customer's figures with the document's total into DFSF.
void show_deduction_totals(DocumentWindowState& state);
