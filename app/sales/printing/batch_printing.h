// The prints of many fiscal documents at once, from the window "Stampa documenti fiscali": the month's delivery notes
// invoiced by deferred invoices, and the documents of one type printed definitively in a row. Both print first; only
// once the user confirms the print does a document get its number, its entries and its bills. Each invoice is
// stored with the marks of its notes in one transaction, so a failure or a killed workstation leaves every note
// either in one whole invoice or free for the next run.
#pragma once

#include "app/shell/archive_desc.h"
#include "database/with_rows.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/error.h"
#include "framework/runtime/text.h"
#include "records/rules/deferred_invoices.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <span>
#include <vector>

class DocumentPrintJob;

/// The two procedures of the window.
enum class BatchProcedure : std::uint8_t { DeferredInvoices = 1, DocumentsOfType = 2 };

/// What the window hands to the run: its choices, and its form with the type positions turned into codes. A to-bound
/// of 0 or blanks is open.
struct BatchPrintOptions {
    BatchProcedure procedure = BatchProcedure::DeferredInvoices;
    bool only_grouped = false; ///< "Solo DdT da Raggruppare"
    bool reprint = false;      ///< "Ristampa Documenti Confermati"
    Text<2> note_type;         ///< blank: delivery notes of any type
    Text<2> document_type;     ///< of the documents printed by type
    std::int32_t from_number = 0, to_number = 0;
    std::uint32_t from_internal = 0, to_internal = 0;
    Text<6> from_customer, to_customer;
    std::int32_t from_order = 0, to_order = 0;
    Text<4> agent; ///< blank: any
    Text<2> invoice_type;
    DayNumber invoice_date;
};

/// The report of the window: runs the procedure chosen and shows its failures. `conditions` are the user's packed
/// selection conditions, empty when there are none.
void print_fiscal_documents_batch(const BatchPrintOptions& options, ByteView conditions);

/// The invoices of the entries, from `first_number` on, dated `date`. With `print_only` they are built and printed on
/// `job` and nothing is stored; otherwise each is stored, numbered, posted and billed with its notes' marks in one
/// transaction. The last number used, 0 when none, or ER_PRINT_CANCELLED (-9955) when the print was cancelled. A
/// failure stops the run after the invoices already made, whose last number is then the answer; it is shown.
std::int32_t generate_deferred_invoices(std::span<DeferredInvoiceEntry> entries, std::int32_t first_number,
                                        DayNumber date, bool print_only, const TBTDRecord& type, DocumentPrintJob* job);

/// Of a note and its rows as read: a note whose digest differs from that of its preview was changed since it was
/// printed, and is not invoiced unseen.
std::uint64_t delivery_note_digest(const db::WithRows<DBDFRecord>& note);

/// 0 when a row of the document carries a customer order number within the range, else -1.
ErrorCode rows_have_order_in_range(std::uint32_t document, std::int32_t from_order, std::int32_t to_order);

/// Appends to the invoice's rows the note's reference row and its rows, each article row followed by the serial
/// rows of its lots when the company prints them so.
ErrorCode append_ddt_rows_to_invoice(DeferredInvoice& invoice, const db::WithRows<DBDFRecord>& note);

/// Appends the row at `free_slot` of the rows and answers the next free slot.
int append_row_to_document(std::vector<DBRIRow>& rows, const DBRIRow& row, int free_slot);

/// Appends a serial row for each lot of the list, under `template_row`'s article, and answers how many.
int append_lot_rows(std::vector<DBRIRow>& rows, int free_slot, std::span<const Text<30>> lots,
                    const DBRIRow& template_row);

/// The window "Stampa documenti fiscali", its check of the posting set-up and its report.
void register_batch_printing();
