// What the two batch runs of the window "Stampa documenti fiscali" share: the open bounds of its ranges, the user's
// conditions, and the numbering taken again for each document confirmed.
#pragma once

#include "app/sales/documents/numbering.h"
#include "app/sales/printing/batch_printing.h"
#include "framework/runtime/bytes.h"
#include "records/sales/dbdf.h"

#include <cstdint>

/// A to-bound left at 0 or blank takes everything after the from-bound.
std::int32_t upper_bound_of(std::int32_t bound);
std::uint32_t upper_bound_of(std::uint32_t bound);
Text<6> upper_bound_of(const Text<6>& bound);

/// The user's conditions, on the document and on its customer when it can be read; none passes every document.
bool passes_batch_conditions(ByteView conditions, const DBDFRecord& document);

/// The two runs; each tells the user what stops it.
void run_deferred_invoices(const BatchPrintOptions& options, ByteView conditions);
void run_documents_of_type(const BatchPrintOptions& options, ByteView conditions);
