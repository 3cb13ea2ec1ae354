// The print of fiscal documents on the layout of their type: the page header and footer carry the firm, the
// document, the customer, the banks, the carriers and the VAT note, and the footer of a copy's last page its VAT
// summary, totals and instalments; each printed row is one band, followed, when the company prints them so, by the
// row's lots. A document prints in the number of copies of its type, each copy on its own pages. The lots attachment
// lists the lots of every row on a sheet of its own.
//
// One job prints the documents of one type, one after the other: the definitive print of the document window opens
// it for one document, the batch prints for all those it chose.
//
//     DocumentPrintJob job(type);
//     if (!job.started())
//         return job.outcome();
//     const DocumentToPrint document{.head = head, .rows = rows, .number = number};
//     const ErrorCode printed = print_fiscal_document_copies(job, document, type.copies.get());
//     const PrintOutcome outcome = job.finish();   // only Completed lets the document be numbered
#pragma once

#include "app/print/copy_pages.h"
#include "app/print/print_front.h"
#include "app/sales/documents/document_state.h"
#include "app/warehouse/lots/lot_lists.h"
#include "framework/runtime/fields/record_descriptor.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbtd.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// The report code of the document prints: the print dialog is set up with it.
inline constexpr FourCharCode document_print_report = "STDF"_cc;
/// The layout of the lots attachment.
inline constexpr FourCharCode lots_attachment_layout = "DFLT"_cc;
/// The band of a lot in a document's layout; the attachment prints its lots with its detail band.
inline constexpr FourCharCode row_lot_band = "RLOT"_cc;
/// What the lots attachment answers for a document without rows: nothing is printed.
inline constexpr ErrorCode attachment_without_rows{-2};

/// The print dialog for one type's documents (code STDF, the type's printer), the type's layout and one job, closed
/// on every path.
class DocumentPrintJob {
public:
    struct Options {
        std::int32_t documents = 1; ///< for the progress bar: 1 for one document, the batch's count for a batch
        bool preview_only = false;  ///< straight to the preview, without the dialog
    };
    /// The layout is the type's own, or that of its kind (get_dbdf_layout_code).
    DocumentPrintJob(const TBTDRecord& type, Options options);
    explicit DocumentPrintJob(const TBTDRecord& type) : DocumentPrintJob(type, Options{}) {}

    /// False when refused, cancelled in the dialog or without its layout; outcome() says which.
    bool started() const { return print_.started(); }
    PrintOutcome outcome() const { return print_.outcome(); }
    FourCharCode layout_code() const { return layout_; }
    ReportPrint& report() { return print_; }
    PrintContext& job() { return print_.job(); }

    /// Ends the page of the document printed last, when there is one, and starts the next one's page: each copy of each
    /// document begins on a page of its own, numbered from 1. False once the user has cancelled.
    [[nodiscard]] bool start_copy();
    /// True once any band or page answered the user's cancel: the documents after it are not printed.
    bool cancelled() { return print_.cancelled(); }
    void progress(std::int32_t document) { print_.progress(document); }

    /// The end of the job and the dialog closed. PrintOutcome::Completed only when every page reached its
    /// destination: only then may the documents printed be numbered or marked.
    PrintOutcome finish();
    /// Where the job went, for the lots attachment that follows it; known once it has started.
    const PrintTarget& target() const { return print_.target(); }

private:
    FourCharCode layout_ = FourCharCode::None;
    ReportPrint print_;
    CopyPages copies_;
};

/// One fiscal document to print, with its stored rows in order.
struct DocumentToPrint {
    const DBDFRecord& head;
    std::span<const DBRIRow> rows;
    /// The rows' work entries with their lots, as the document window or a batch holds them; none: computed from the
    /// rows, with the lots of the document's stock movement.
    const DocumentRowEntries* entries = nullptr;
    /// The number to print in place of the document's own, when not 0: that of a definitive print about to be given.
    std::int32_t number = 0;
    /// The rows already hold the lots (the deferred invoices): no lot rows after them.
    bool without_lot_rows = false;
};

/// Each copy on its own pages (a count outside 1..99 prints one): the page footer closes the last page of each, with a
/// Z line over the empty rest when the program's options ask for one. 0, or ER_PRINT_CANCELLED (-9955) when any copy
/// was cancelled; another failure is the document's (a row whose amounts cannot be computed, say), told by the caller.
ErrorCode print_fiscal_document_copies(DocumentPrintJob& job, const DocumentToPrint& document, int copies);

/// One copy of the document (`copy` of `copies`), on the page the job has open: the header and footer bands filled
/// once, a band for each printed row and its lots, and the footer of the last page completed with the parcels,
/// weight, VAT summary, totals, amounts due and instalments. 0, ER_PRINT_CANCELLED, or the document's failure.
ErrorCode print_fiscal_document(DocumentPrintJob& job, const DocumentToPrint& document, int copy, int copies);

/// The company bank's fields of a page band: the account, the branch's name, address, ABI, CAB and country, the
/// check letter and the 27-character IBAN (company_bank_iban) when all its parts are there.
void fill_company_bank_fields(RecordDescriptor band, const DBBZRecord& bank, const DBBARecord& branch);

/// A band `band` for each lot of the row (the first 100 with an identifier): the lot's quantity, the article and
/// the lot's own fields, read from the lots archive when the entry names a stored lot. 0 or ER_PRINT_CANCELLED.
ErrorCode print_row_lots(ReportPrint& print, const Text<16>& article, const LotList& lots, FourCharCode band);

/// The lots attachment of a document on layout DFLT, after its print and to the same destination: a disk file takes
/// the name "_allegato" in the same folder. Each copy (a count outside 1..99 prints one) lists the lots of every row
/// whose article uses lots. 0, ER_PRINT_CANCELLED, or attachment_without_rows.
ErrorCode print_lots_attachment(const DocumentToPrint& document, const PrintTarget& to, int copies);
