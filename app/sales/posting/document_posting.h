// The posting of a definitive fiscal document: its VAT entry in the journal, the entry that collects its total or
// moves it to the bills portfolio, and the bills of its instalments.
//
// Both run inside the transaction that stores the numbered document, opened by the caller: they ask nothing and show
// nothing. What stopped them stays in a DocumentPostingFailure, which the caller tells once the transaction has ended.
#pragma once

#include "app/ledger/journal/procedure_entries.h"
#include "records/sales/dbdf.h"

#include <cstdint>
#include <span>
#include <string>

/// Why a document was not posted or its bills not written.
struct DocumentPostingFailure {
    /// A journal entry that the books refused (`entry.refused`) or could not store.
    ProcedureEntryFailure entry;
    /// A refusal of the posting itself, by its message (msg::...); ok when the journal's `entry` says it.
    ErrorCode message = ok;
    /// What the message names, such as the VAT code whose amounts do not add up; empty when nothing.
    std::string detail;
    /// A bill that could not be stored (its write's failure); ok when none.
    ErrorCode bill = ok;

    bool failed() const { return entry.code.failed() || message.failed() || bill.failed(); }
};

/// The kinds that reach the journal are those of is_posted_kind (app/sales/documents/document_state.h). The kinds whose
/// instalments become bills: invoices, debit notes and invoice-receipts, never a credit note.
bool makes_bills(DocumentKind kind);

/// Posts the stored, numbered document with its rows (those in use): one VAT entry (an EU one for an intra-EU
/// document) with a row for each VAT code and revenue account, and, when the company's options and the payment term
/// ask for it, a general entry that moves what the customer owes (but nothing) to the cash, the company bank's account
/// or a transfer account of the bills portfolio. Nothing is posted, and ok is answered, for a kind that is not posted
/// or a company that keeps no books here.
///
/// A failure is answered and described in `failure`; the caller then rolls its transaction back, so that neither the
/// document's number nor any entry stays. It fails with more_than_eight_vat_codes (-985, its message
/// msg::too_many_vat_codes in `failure`) when the rows hold more than eight VAT codes, with
/// msg::posting_vat_code_differs (the code in `failure.detail`) when the entry's amounts of a code cannot be made to
/// equal the document's, and with msg::posting_export_unavailable while the company posts by the text export, which
/// this program does not write yet.
ErrorCode post_fiscal_document(const DBDFRecord& document, std::span<const DBRIRow> rows,
                               DocumentPostingFailure& failure);

/// Writes the bills of the stored, posted document: one for each instalment, but one of nothing, of a term collected
/// by bank receipt,
/// bill of exchange, promissory note or direct debit. When the company consolidates bills, an instalment that falls on
/// the day of an open bill of the same customer, banks and kind joins that bill, unless the bill is locked by another
/// workstation or already lists thirty documents: then it has a bill of its own. Any bill that fails fails the
/// document (in `failure.bill`). ok, and no bill, for other terms and kinds.
ErrorCode create_bills_from_document(const DBDFRecord& document, DocumentPostingFailure& failure);

/// Asked before a credit note draws its number: a credit note that names no open item of its customer (its "An-Doc"
/// blank), whose causal makes or moves open items, and whose number would be that of an invoice of the same customer
/// and year with its item, would meet that item; it is refused with msg::credit_note_meets_invoice_item, so that no
/// number is spent on it. `number` is the one it would get. ok for every other document.
ErrorCode check_credit_note_open_item(const DBDFRecord& document, std::int32_t number);

/// Tells the user what stopped the document, naming it; nothing when nothing did. Never inside a transaction.
void tell_document_posting_failure(const DBDFRecord& document, const DocumentPostingFailure& failure);
