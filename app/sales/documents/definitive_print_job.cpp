/*
 * Answers whether a type can be printed and runs the print that precedes the definitive question,
 * with the caller going on only when the answer is true. One job carries the dialog and the
 * copies, and the lots sheet follows to the target that job was given.
 */
#include "app/sales/documents/definitive_print_job.h"

#include "app/print/job_setup.h"
#include "app/print/print_layout.h"
#include "app/print/print_state.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/dictionary.h"
#include "framework/runtime/error_report.h"
#include "records/rules/account_codes.h"

bool has_document_layout(const TBTDRecord& type) {
    const FourCharCode code = get_dbdf_layout_code(type);
    if (PMLoadLayout(data_dictionary().file, code))
        return true;
    if (prn_load_user_modules().failed())
        return false;
    // The layout is only tested against null, because the modules it was loaded from are released
    // before the answer is returned.
    const bool found = PMLoadLayout(user_modules().file, code) != nullptr;
    prn_release_user_modules();
    return found;
}

bool print_document_for_numbering(const TBTDRecord& type, const DBDFRecord& head, std::span<const DBRIRow> rows,
                                  std::int32_t number, bool lots_attachment) {
    DocumentPrintJob job(type);
    if (!job.started())
        return false;
    const DocumentToPrint document{.head = head, .rows = rows, .number = number};
    const int copies = type.copies.get();
    const ErrorCode printed = print_fiscal_document_copies(job, document, copies);
    const bool cancelled = printed == ER_PRINT_CANCELLED || job.cancelled();
    // The job is finished after a cancel or a failure too, so its outcome is judged together with
    // the print's result.
    const PrintOutcome outcome = job.finish();
    if (printed.failed() && !cancelled)
        report_error(printed, "STDF"_cc);
    if (cancelled || printed.failed() || outcome != PrintOutcome::Completed)
        return false;
    if (lots_attachment) {
        const ErrorCode attached = print_lots_attachment(document, job.target(), copies);
        if (attached == ER_PRINT_CANCELLED)
            return false;
    }
    return true;
}
