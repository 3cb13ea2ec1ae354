// The report of the window "Stampa documenti fiscali", and its run over the documents of one type: printed with the
// numbers they will get, or reprinted as they are, and once the print is confirmed each made definitive in one
// transaction with its entries and bills.
#include "app/sales/printing/batch_printing.h"

#include "app/print/print_state.h"
#include "app/sales/documents/definitive.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/sales/printing/batch_run.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/rights.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/record_lock.h"
#include "records/ledger/dbcf.h"
#include "records/record_filter.h"
#include "resources/sales/batch_printing.h"
#include "resources/sales/document_head.h"

#include <string>
#include <vector>

// An open bound becomes the highest value of its type, so a range test needs only one plain
// comparison: 0 turns into 2147483647, while 250 stays 250.
std::int32_t upper_bound_of(std::int32_t bound) { return bound == 0 ? 0x7fffffff : bound; }
std::uint32_t upper_bound_of(std::uint32_t bound) { return bound == 0 ? 0xffffffffu : bound; }
Text<6> upper_bound_of(const Text<6>& bound) { return bound.is_blank() ? Text<6>(std::string(6, '\xff')) : bound; }

// The same packed conditions are tried on the document and then on its customer, and both must
// match.
bool passes_batch_conditions(ByteView conditions, const DBDFRecord& document) {
    if (conditions.empty())
        return true;
    if (!match_record_filter(DBDFRecord::archive_code, bytes_of(document), conditions))
        return false;
    DBCFRecord customer{};
    // A customer that is not found or cannot be read does not hold the document back: it passes on
    // its own match alone.
    if (db::value_or_reported(db::find(customer, PartyKey::by_code, document.customer)) == 0)
        return true;
    return match_record_filter(DBCFRecord::archive_code, bytes_of(customer), conditions);
}

// Works in two passes: the scan prints the chosen documents with provisional numbers and remembers
// them in printed; then, after the user's confirmation, each is reloaded and stored in the same
// order.
void run_documents_of_type(const BatchPrintOptions& options, ByteView conditions) {
    TBTDRecord type{};
    if (options.document_type.is_blank() ||
        db::value_or_reported(db::find(type, DocumentTypeKey::by_code, options.document_type)) == 0) {
        (void)show_message_by_code(msg::batch_type_missing);
        return;
    }
    NumberingLock numbering;
    // A reprint hands out no numbers and takes no lock. Otherwise the lock comes before the first
    // page, because the numbers printed count on from it; a result of 0 or less is a refusal just
    // like a failure.
    if (!options.reprint)
        if (const ErrorCode locked = lock_document_numbering(type, numbering); locked.failed() || locked.value() <= 0) {
            tell_numbering_refusal(locked);
            return;
        }
    const FiscalYear year = session().fiscal_year;
    const bool blocks_over_credit = has(session().status.sales_checks.get(), SalesCheckFlags::CreditLimit);

    // What the second pass needs to find a printed document again and to tell whether it was
    // changed meanwhile.
    struct Printed {
        RecordId id;
        std::int32_t number;
        DayNumber changed_on;
        std::uint32_t changed_at;
    };
    std::vector<Printed> printed;
    ErrorCode failure = ok;
    bool cancelled = false;
    {
        // The job ends with this block, before the user is asked to confirm. Its document count is
        // that of the whole archive, as the number that will match is not known yet, and progress
        // counts scanned documents to agree with it.
        DocumentPrintJob job(type, {.documents = std::max(1, get_catalog_record_count(DBDFRecord::archive_code))});
        if (!job.started()) {
            unlock_tbtd_numbering(numbering, 0);
            return;
        }
        std::int32_t next = options.reprint ? 0 : numbering.next_number();
        db::Scan<DBDFRecord> documents(FiscalDocumentKey::by_number);
        documents.from(FiscalDocumentKey::by_number(Int32(static_cast<std::int32_t>(options.from_internal))));
        int seen = 0;
        for (const DBDFRecord& document : documents) {
            job.progress(++seen);
            const bool definitive = has(document.flags.get(), DocumentFlags::Definitive);
            if (definitive != options.reprint || document.type != type.code)
                continue;
            const auto internal = static_cast<std::uint32_t>(document.head.number.get());
            // The scan runs by internal number, so the first document of this type past the bound
            // ends it. The other ranges do not follow that order and can only skip.
            if (internal > upper_bound_of(options.to_internal))
                break;
            if (document.number.get() < options.from_number ||
                document.number.get() > upper_bound_of(options.to_number) ||
                document.customer < options.from_customer || document.customer > upper_bound_of(options.to_customer))
                continue;
            if (!options.reprint && blocks_over_credit && document.credit_state.get() == OrderCreditState::OverCredit)
                continue;
            if (!passes_batch_conditions(conditions, document))
                continue;
            if (!options.reprint) {
                // A date that fails the check ends the scan instead of skipping the document.
                if (check_document_date(numbering.type(), document.date, year).failed()) {
                    failure = msg::date_before_last_number;
                    break;
                }
            }
            db::Request<DBDFRecord> whole;
            if (const ErrorCode loaded = whole.load(documents.id()); loaded.failed()) {
                failure = loaded;
                break;
            }
            // A credit note that would meet an invoice on its open item stops the run before it takes a number.
            if (!options.reprint)
                if (const ErrorCode meets = check_credit_note_open_item(definitive_head(whole.record, next), next);
                    meets.failed()) {
                    failure = meets;
                    break;
                }
            const DocumentToPrint shown{.head = whole.record, .rows = whole.rows, .number = next};
            if (print_fiscal_document_copies(job, shown, type.copies.get()) == ER_PRINT_CANCELLED || job.cancelled()) {
                cancelled = true;
                break;
            }
            // Only a printed document uses up a number: starting from 41, with the second of three
            // documents filtered out, the others get 41 and 42. In a reprint next stays 0.
            printed.push_back({documents.id(), next, document.head.changed_on, document.head.changed_at.get()});
            if (!options.reprint)
                ++next;
        }
        // The loop also ends when the scan itself fails, which only its status tells.
        if (const ErrorCode scanned = documents.status(); scanned.failed())
            failure = scanned;
        if (job.finish() != PrintOutcome::Completed)
            cancelled = true;
    }
    if (failure.failed())
        (void)show_message_by_code(failure);
    // A reprint has nothing to confirm and holds no numbering to give back.
    if (options.reprint)
        return;
    std::int32_t last = 0;
    // The type's last date is that of the documents numbered, not of those printed and left without a number.
    DayNumber latest;
    const FourCharCode right = type.kind.get() == DocumentKind::DeliveryNote ? "CODD"_cc : "COFA"_cc;
    // What stopped the scan is told first; the documents printed before it may still be confirmed.
    if (!cancelled && !printed.empty() && require_command_right(right, Right::Run) != 0) {
        const std::string question =
            program_text("BPCF"_cc) + " " + document_type_label(to_underlying(type.kind.get()), false);
        if (show_message_box(question, 0, ButtonSet::NoYes) == 0)
            for (const Printed& each : printed) {
                // The lock is held from the reload until the document is stored, so the stamps
                // compared below are still true when it is written. It is released at the end of
                // each turn of the loop.
                db::RecordLock lock(DBDFRecord::archive_code, each.id);
                db::Request<DBDFRecord> document;
                if (lock.status().failed() || document.load(each.id).failed() ||
                    document.record.head.changed_on != each.changed_on ||
                    document.record.head.changed_at.get() != each.changed_at) {
                    (void)show_message_by_code(msg::document_changed_after_print);
                    // The run stops here instead of going on to the next document, because the
                    // later printed numbers follow from this one: with 42 left out, 43 could not
                    // be stored without a gap or a number other than the one on paper.
                    break;
                }
                DefinitiveDocument definitive{.id = each.id, .head = document.record, .rows = document.rows};
                if (ask_definitive_warnings(definitive, each.number).failed())
                    break;
                const DefinitiveOutcome outcome = store_definitive_document(definitive, numbering);
                tell_definitive_outcome(definitive, outcome);
                if (!outcome.committed)
                    break;
                last = outcome.number;
                // Documents come in the order of their internal numbers, not of their dates, so
                // the highest date is kept: the 12th followed by the 10th leaves the 12th.
                latest = std::max(latest, definitive.head.date);
            }
    }
    unlock_tbtd_numbering(numbering, last, last != 0 ? latest : DayNumber{});
}

void print_fiscal_documents_batch(const BatchPrintOptions& options, ByteView conditions) {
    QRMDeclareClientState("STDF"_cc);
    if (options.procedure == BatchProcedure::DeferredInvoices)
        run_deferred_invoices(options, conditions);
    else
        run_documents_of_type(options, conditions);
    QRMDeclareClientState(FourCharCode::None);
}
