// The list of the fiscal documents: for each document chosen, its head, its rows and its foot with the VAT summary
// and the totals, or one line with the grand totals at the end. The same pass can delete the delivery notes not to
// be invoiced and the old definitive documents, and write the courier file.
#pragma once

#include "app/print/print_state.h"
#include "framework/runtime/bytes.h"
#include "framework/runtime/day_number.h"
#include "framework/runtime/flags.h"
#include "framework/runtime/text.h"

#include <cstdint>
#include <string>

enum class DocumentListType : std::uint32_t { Normal = 1, Summary = 2, TotalsOnly = 4 };
enum class NotesToList { ToInvoice = 1, NotToInvoice = 2, Both = 3 };
enum class DocumentListOrder { InternalNumber = 1, Number = 2, Date = 3, Customer = 4 };

enum class DocumentListOption : std::uint32_t {
    IncludeInvoicedNotes = 0x1,
    DeleteNotesNotToInvoice = 0x2,
    DeleteOldDocuments = 0x4,
    CourierFile = 0x8,
};
FLAG_ENUM(DocumentListOption);

/// The kind 8 lists every kind. Empty bounds do not limit.
struct DocumentListOptions {
    DocumentListType type = DocumentListType::Summary;
    int kind = 1;
    NotesToList notes = NotesToList::ToInvoice;
    DocumentListOrder order = DocumentListOrder::InternalNumber;
    DocumentListOption options{};
    Text<2> suffix;
    DayNumber from_date;
    DayNumber to_date;
    std::int32_t from_number = 0; ///< the internal number, or the document's number in the order by number
    std::int32_t to_number = 0;
    Text<6> from_customer;
    Text<6> to_customer;
};

/// What a run did besides printing, for its caller and its tests.
struct DocumentListResult {
    PrintOutcome outcome = PrintOutcome::Refused;
    int listed = 0;
    int read = 0;             ///< documents read from the archive, listed or not
    int deleted = 0;          ///< documents deleted
    std::string courier_file; ///< the name of the courier file written, empty when none was
};

/// The report of the window "Lista documenti fiscali". `tab_separated_file` sends it there, without the dialog.
DocumentListResult list_fiscal_documents(const DocumentListOptions& options, ByteView conditions,
                                         const std::string& tab_separated_file = {});
