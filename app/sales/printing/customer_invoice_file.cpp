/*
 * Turns the document shown in the document window into fixed-width records and writes them to one
 * file in the program's folder. A hook installed at registration checks the edition and calls the
 * writer. The writer takes the head from the window's state and the rows from its store, has the
 * records built in memory, then writes them out in one call. A failure on the way is told to the
 * user and handed back as the result.
 */
#include "app/sales/printing/customer_invoice_file.h"

#include "app/exchange/flat_files.h"
#include "app/exchange/partner_records.h"
#include "app/sales/documents/document_hooks.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "framework/ui/shell/event_loop.h"
#include "resources/exchange/partner_files.h"

#include <vector>

namespace {

/// The rows in use of the window's store, as the file reads them.
std::vector<InvoiceFileRow> shown_rows(ArchiveDesc& documents) {
    std::vector<InvoiceFileRow> rows;
    for (int i = 0; i < document_row_count(documents); ++i) {
        const DocumentRowEntry& entry = document_row(documents, i);
        // The store can hold slots that are not in use; they are left out and the others keep
        // their order.
        if (!entry.in_use())
            continue;
        rows.push_back({.article = entry.shown.rica,
                        .description = entry.shown.ride,
                        .reference = entry.reference,
                        .quantity = entry.shown.riqt,
                        .net_unit_value = entry.net_unit_value.second});
    }
    return rows;
}

} // namespace

ErrorCode write_customer_invoice_file(ArchiveDesc& documents, std::string& name) {
    DocumentWindowState& state = document_state(documents);
    const DBDFRecord head = shown_head(state);
    // The total, like each row's net unit value, is the second amount of its pair, so it goes with
    // the `second.amounts` rules passed below.
    const InvoiceFileHead file_head{.credit_note = state.kind() == DocumentKind::CreditNote,
                                    .date = head.date,
                                    .number = head.number.get(),
                                    .suffix = head.suffix,
                                    .total = state.totals.total.second};
    // Set before the records are built, so the caller has the name even when building or writing
    // them fails.
    name = customer_invoice_file_name(file_head.number);
    std::vector<std::string> records;
    ErrorCode done =
        customer_invoice_records(file_head, shown_rows(documents), company_rules().second.amounts, records);
    if (done.failed()) {
        (void)show_message_box(TXFormat(program_text("PFIN"_cc), message_text(done)), 1, ButtonSet::Error);
        return done;
    }
    done = write_crlf_records(program_folder().with_name(name), records);
    if (done.failed()) {
        report_error(done, "PFIL"_cc, name);
        return done;
    }
    (void)show_message_box(TXFormat(program_text("PFOK"_cc), name), 0, ButtonSet::Information);
    return ok;
}

void register_customer_invoice_file() {
    set_document_customer_files([](ArchiveDesc& documents) {
        // In the other editions Ctrl gives the invoice export or the EDI file, which are not part of this one.
        if (!is_customer_edition()) {
            SHBeep();
            return;
        }
        std::string name;
        (void)write_customer_invoice_file(documents, name);
    });
}
