/*
 * Walks the fiscal documents in the order the user chose and prints each one that passes the
 * options and the conditions. One object lives for one run and carries the record caches, the
 * grand total, the optional courier file and the result. For each document it prints the head,
 * gathers the courier line, reads the rows, prints them and then the foot; a document listed in
 * full may then be deleted. The courier file is written after the walk, and the print is finished
 * last.
 */
#include "app/sales/printing/document_list.h"

#include "app/archives/business_tables.h"
#include "app/fiscal/date_range.h"
#include "app/print/print_front.h"
#include "app/print/selection_conditions.h"
#include "app/sales/documents/document_state.h"
#include "app/sales/printing/courier_file.h"
#include "app/sales/printing/document_texts.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/progress_total.h"
#include "database/qrm.h"
#include "database/record_lock.h"
#include "database/scan.h"
#include "database/transaction.h"
#include "framework/runtime/dates.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/files/folders.h"
#include "framework/runtime/text_format.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/document_records.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbpg.h"
#include "records/warehouse/dbmg.h"
#include "resources/sales/document_list.h"
#include "resources/sales/sales_print_forms.h"

#include <map>
#include <optional>

namespace {

constexpr FourCharCode report_code = "LIDF"_cc;
/// The number with which a failure to unlink a deleted document's movement is reported.
constexpr ErrorCode unlink_after_deletion = ErrorCode(-20024);

/// Records read by their code once a run: a code that is not found is remembered as missing too.
template <class Record, class Key>
class CodeCache {
public:
    explicit CodeCache(Key key) : key_(key) {}

    // A blank code is not searched. A read that fails is treated like a code not found and is not
    // reported. The pointer leads into a map node, so it stays good while other codes are added:
    // `list_document` holds the customer while it looks up the destination.
    template <std::size_t N>
    const Record* operator()(const Text<N>& code) {
        if (code.is_blank())
            return nullptr;
        const auto [place, added] = known_.try_emplace(std::string(code.view()));
        if (added) {
            Record record{};
            const ErrorOr<RecordId> found = db::find(record, key_, code);
            if (found.succeeded() && found.value() != 0)
                place->second = record;
        }
        return place->second ? &*place->second : nullptr;
    }

private:
    Key key_;
    std::map<std::string, std::optional<Record>> known_;
};

bool is_delivery_note(const DBDFRecord& document) { return document.kind.get() == DocumentKind::DeliveryNote; }

bool is_definitive(const DBDFRecord& document) { return has(document.flags.get(), DocumentFlags::Definitive); }

// Compares the first six characters, the width of the bounds; a blank bound is open. From "000100"
// with a blank upper bound, "000150" passes and "000099" does not.
template <std::size_t N>
bool code_within(const Text<N>& code, const Text<6>& from, const Text<6>& to) {
    const std::string_view value = code.view().substr(0, 6);
    return (from.is_blank() || value >= from.view()) && (to.is_blank() || value <= to.view());
}

// Starts from a copy of the packing charges and adds the other three into it, so the document is
// left as it was.
AmountPair total_charges(const CompanyRules& rules, const DBDFRecord& document) {
    AmountPair charges = document.packing_charges;
    add_amount_pair(rules, document.transport_charges, charges);
    add_amount_pair(rules, document.collection_charges, charges);
    add_amount_pair(rules, document.sundry_charges, charges);
    return charges;
}

/// The number with its suffix, as a message names the document.
std::string document_reference(const DBDFRecord& document) {
    // Number 125 with suffix "A" gives "125/A", and without a suffix "125".
    const std::string number = std::to_string(document.number.get());
    return document.suffix.is_blank() ? number : number + "/" + std::string(document.suffix.trimmed());
}

Text<30> transport_text(const DBDFRecord& document) {
    Text<50> text;
    transport_by_text(document, text);
    // The text is made at its full 50 characters and cut to the 30 that the band holds.
    return Text<30>(text.view().substr(0, 30));
}

class DocumentList {
public:
    DocumentList(const DocumentListOptions& options, ByteView conditions)
        : options_(options), conditions_(conditions), rules_(company_rules()),
          previous_year_(session().fiscal_year == FiscalYear::Previous), customers_(PartyKey::by_code),
          articles_(ArticleKey::by_code), causals_(StockCausalKey::by_code), terms_(PaymentTermKey::by_code) {}

    DocumentListResult run(const std::string& tab_separated_file);

private:
    void open_scan(std::optional<db::Scan<DBDFRecord>>& scan) const;
    /// Whether the walk in this order has passed its last document.
    bool past_the_end(const DBDFRecord& document) const;
    bool selected(const DBDFRecord& document) const;
    /// A customer that cannot be read does not keep its document out; one that fails the conditions does.
    bool customer_selected(const DBDFRecord& document);
    bool marked_for_deletion(const DBDFRecord& document) const;
    /// ER_PRINT_CANCELLED once the user has cancelled, or the failure of reading the rows.
    ErrorCode list_document(ReportPrint& print, const DBDFRecord& document, RecordId id);
    ErrorCode print_rows(ReportPrint& print, const DBDFRecord& document, std::span<const DBRIRow> rows);
    ErrorCode print_foot(ReportPrint& print, const DBDFRecord& document, std::span<const DBRIRow> rows,
                         const DBCFRecord* customer);
    void delete_document(const DBDFRecord& document, RecordId id);
    bool totals_only() const { return options_.type == DocumentListType::TotalsOnly; }

    // Kept by reference, like the view of the conditions below, so the caller's objects must
    // outlive the run.
    const DocumentListOptions& options_;
    ByteView conditions_;
    CompanyRules rules_;
    bool previous_year_;
    CodeCache<DBCFRecord, decltype(PartyKey::by_code)> customers_;
    CodeCache<DBMGRecord, decltype(ArticleKey::by_code)> articles_;
    CodeCache<TBCMRecord, decltype(StockCausalKey::by_code)> causals_;
    CodeCache<TBPGRecord, decltype(PaymentTermKey::by_code)> terms_;
    // Empty unless the options ask for the file. `run` creates it, `list_document` adds to it and
    // `run` finishes it.
    std::optional<CourierFile> courier_;
    // Filled by `print_foot` in the totals-only list alone, and printed by `run` after the last
    // document.
    bands::lidf::Fld3 grand_total_{};
    DocumentListResult result_;
};

DocumentListResult DocumentList::run(const std::string& tab_separated_file) {
    if (has(options_.options, DocumentListOption::CourierFile)) {
        const CourierFormat format = courier_format();
        const CourierSettings settings = courier_settings();
        // Checked before the print is opened, so that missing settings stop the run before
        // anything is printed.
        if (const ErrorCode refused = check_courier_settings(format, settings); refused.failed()) {
            (void)show_message_by_code(refused);
            return result_;
        }
        const ClockFields now = [] {
            (void)DTNow();
            return clock_fields();
        }();
        courier_.emplace(
            format, settings,
            program_folder().with_name(courier_file_name(format, DTToday(), now.hour, now.minute, now.second)));
    }
    ReportPrint print({.report = report_code,
                       .total = db::progress_total(DBDFRecord::archive_code),
                       .tab_separated_file = tab_separated_file});
    if (!print.started()) {
        result_.outcome = print.outcome();
        return result_;
    }
    if (totals_only()) {
        PMSetLayoutBands(print.layout(), "HDV3"_cc, keep_band, "FLD2"_cc, -1);
        print.header("HDV3"_cc, {});
    } else {
        print.header();
    }
    std::optional<db::Scan<DBDFRecord>> scan;
    open_scan(scan);
    ErrorCode failure = ok;
    while (const DBDFRecord* found = scan->next()) {
        // Counts every document the walk reads, also those left out, since the progress total is
        // that of the whole archive.
        print.progress(++result_.read);
        if (print.cancelled())
            break;
        // A copy, so that printing and deleting the document do not depend on the scan's own
        // record.
        const DBDFRecord document = *found;
        // Comes before the selection: the walk is in key order, so the first document past the end
        // means that all the following ones are past it too.
        if (past_the_end(document))
            break;
        if (!selected(document) || !customer_selected(document))
            continue;
        const RecordId id = scan->id();
        failure = list_document(print, document, id);
        // Leaves before the counting and the deletion below, so a document that was not listed to
        // its foot is neither counted nor deleted.
        if (failure.failed())
            break;
        ++result_.listed;
        if (marked_for_deletion(document))
            delete_document(document, id);
    }
    // A failed scan ends the loop just as the end of the archive does, so its status is asked
    // here. An earlier failure is kept, as it came first.
    if (const ErrorCode read = scan->status(); read.failed() && failure.succeeded())
        failure = read;
    if (failure.succeeded() && totals_only() && !print.band("FLD3"_cc, grand_total_))
        failure = ER_PRINT_CANCELLED;
    // A courier file that could not be written is told to the user but does not make the list
    // fail. Its name enters the result just when it was written.
    if (courier_) {
        if (courier_->finish().failed())
            (void)show_message_by_code(msg::courier_file_not_written);
        else
            result_.courier_file = std::string(courier_->spec().name());
    }
    // Cancelling is not an error to report, so it goes on to `finish` like a completed list.
    if (failure.failed() && failure != ER_PRINT_CANCELLED) {
        report_error(failure, report_code);
        result_.outcome = PrintOutcome::Failed;
        return result_;
    }
    result_.outcome = print.finish();
    return result_;
}

// Starts the walk at the lower bound of the key it follows; with no bound it starts at the first
// document. The order must be read in the same way as in `past_the_end`, which closes the walk on
// the same key, and an unknown order means the internal number in both.
void DocumentList::open_scan(std::optional<db::Scan<DBDFRecord>>& scan) const {
    switch (options_.order) {
        case DocumentListOrder::Number:
            scan.emplace(FiscalDocumentKey::by_document_number);
            if (options_.from_number > 0)
                scan->from(FiscalDocumentKey::by_document_number(Int32(options_.from_number)));
            break;
        case DocumentListOrder::Date:
            scan.emplace(FiscalDocumentKey::by_date);
            if (options_.from_date.is_set())
                scan->from(FiscalDocumentKey::by_date(options_.from_date));
            break;
        case DocumentListOrder::Customer:
            scan.emplace(FiscalDocumentKey::by_customer);
            if (!options_.from_customer.is_blank())
                scan->from(FiscalDocumentKey::by_customer(options_.from_customer));
            break;
        case DocumentListOrder::InternalNumber:
        default:
            scan.emplace(FiscalDocumentKey::by_number);
            if (options_.from_number > 0)
                scan->from(FiscalDocumentKey::by_number(Int32(options_.from_number)));
            break;
    }
}

// The upper bound is itself included: with a last number of 200, document 200 is listed and 201
// ends the walk. An unset bound lets the walk run to the end of the archive.
bool DocumentList::past_the_end(const DBDFRecord& document) const {
    switch (options_.order) {
        case DocumentListOrder::Number: return options_.to_number != 0 && document.number.get() > options_.to_number;
        case DocumentListOrder::Date: return options_.to_date.is_set() && document.date > options_.to_date;
        case DocumentListOrder::Customer:
            return !options_.to_customer.is_blank() && document.customer.view() > options_.to_customer.view();
        case DocumentListOrder::InternalNumber:
        default: return options_.to_number != 0 && document.head.number.get() > options_.to_number;
    }
}

bool DocumentList::selected(const DBDFRecord& document) const {
    if (has(document.flags.get(), DocumentFlags::PreviousYear) != previous_year_)
        return false;
    // Kind 8 lets every kind through.
    if (options_.kind != 8 && static_cast<int>(document.kind.get()) != options_.kind)
        return false;
    // The walk's own key is bounded by the start and the end; the other bounds are checked here.
    const bool by_number = options_.order == DocumentListOrder::Number;
    // The two number bounds mean the document's number when the list goes by number, and the
    // internal number in the other orders.
    const std::int32_t number = by_number ? document.number.get() : document.head.number.get();
    if (options_.order != DocumentListOrder::Date && !within(document.date, options_.from_date, options_.to_date))
        return false;
    if (!within(number, options_.from_number, options_.to_number))
        return false;
    if (!code_within(document.customer, options_.from_customer, options_.to_customer))
        return false;
    if (!options_.suffix.is_blank() && document.suffix != options_.suffix)
        return false;
    // These tests concern delivery notes alone; other kinds go straight to the conditions.
    if (is_delivery_note(document)) {
        const YesNo to_invoice = document.to_invoice.get();
        if (to_invoice == YesNo::Yes && options_.notes == NotesToList::NotToInvoice)
            return false;
        if (to_invoice == YesNo::No && options_.notes == NotesToList::ToInvoice)
            return false;
        // A note that already has an invoice is left out unless the options ask for such notes.
        if (document.invoice_number.get() != 0 && !has(options_.options, DocumentListOption::IncludeInvoicedNotes))
            return false;
    }
    // The user's conditions come last, after the plain comparisons have removed what they can.
    return match_record_filter(DBDFRecord::archive_code, bytes_of(document), conditions_);
}

bool DocumentList::customer_selected(const DBDFRecord& document) {
    // Without conditions there is nothing to test, so the customer is not read for it.
    if (conditions_.empty())
        return true;
    const DBCFRecord* customer = customers_(document.customer);
    return customer == nullptr || match_record_filter(DBCFRecord::archive_code, bytes_of(*customer), conditions_);
}

// Only a definitive document can be deleted, by one of two options. The first takes delivery notes
// marked as not to invoice. The second works when all kinds are listed and takes the other
// documents and the notes already invoiced. A note still waiting for its invoice fits neither: it
// is marked to invoice and its invoice number is 0.
bool DocumentList::marked_for_deletion(const DBDFRecord& document) const {
    if (!is_definitive(document))
        return false;
    if (has(options_.options, DocumentListOption::DeleteNotesNotToInvoice) && is_delivery_note(document) &&
        document.to_invoice.get() == YesNo::No)
        return true;
    return options_.kind == 8 && has(options_.options, DocumentListOption::DeleteOldDocuments) &&
           (!is_delivery_note(document) || document.invoice_number.get() != 0);
}

// Each step leaves at once when the one before it was cancelled or failed. The totals-only list
// prints no head, but its documents still go into the courier file.
ErrorCode DocumentList::list_document(ReportPrint& print, const DBDFRecord& document, RecordId id) {
    const DBCFRecord* customer = customers_(document.customer);
    if (options_.type == DocumentListType::Summary) {
        bands::lidf::Hld2 head{};
        FVCopyMatchingFields(ConstRecordDescriptor(document), RecordDescriptor(head));
        // The internal number sits in the document's nested head under another name, so it is
        // assigned on its own after the copy of matching fields.
        head.internal_number = document.head.number;
        if (!print.band("HLD2"_cc, head))
            return ER_PRINT_CANCELLED;
    } else if (options_.type == DocumentListType::Normal) {
        bands::lidf::Hldf head{};
        FVCopyMatchingFields(ConstRecordDescriptor(document), RecordDescriptor(head));
        head.internal_number = document.head.number;
        head.kind_name = Text<42>(
            document_type_label(static_cast<int>(document.kind.get()), document.to_invoice.get() == YesNo::Yes));
        head.transport = transport_text(document);
        head.charges = total_charges(rules_, document);
        if (!print.band("HLDF"_cc, head))
            return ER_PRINT_CANCELLED;
    }
    if (courier_) {
        // Null when the code is blank or no customer has it, which the courier line accepts. It
        // shares the customers' cache, so a destination equal to the customer costs no second
        // read.
        const DBCFRecord* destination = customers_(document.destination);
        courier_->write_document(document, destination);
    }
    std::vector<DBRIRow> rows;
    // Rows that cannot be read end the whole list, and `run` reports the failure.
    TRY(db::read_rows(rows, id));
    TRY(print_rows(print, document, rows));
    return print_foot(print, document, rows, customer);
}

ErrorCode DocumentList::print_rows(ReportPrint& print, const DBDFRecord& document, std::span<const DBRIRow> rows) {
    if (totals_only())
        return ok;
    for (const DBRIRow& row : rows) {
        bands::lidf::Rldf line{};
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
        if (const DBMGRecord* article = articles_(row.article))
            FVCopyMatchingFields(ConstRecordDescriptor(*article), RecordDescriptor(line));
        // Copied again after the article: where both have a field of the same name, the value in
        // the document's row must win over the one in the archive.
        FVCopyMatchingFields(ConstRecordDescriptor(row), RecordDescriptor(line));
        // Description rows have no price to work on, so their amounts are not computed.
        if (!is_description_row(row.article)) {
            // The order matters, as each amount builds on the one before. With quantity 10, price
            // 5.00 and a 10% discount, the gross is 50.00, the net 45.00 and the discount 50.00 -
            // 45.00 = 5.00. With a net unit value of 4.50, the unit difference is 5.00 - 4.50 =
            // 0.50.
            line.gross_amount = calc_pair_times_quantity(rules_, row.quantity, row.unit_price);
            line.net_amount = price_less_discount(rules_, line.gross_amount, row.discount.view());
            line.discount_amount = line.gross_amount;
            subtract_amount_pair(rules_, line.net_amount, line.discount_amount);
            line.unit_difference = row.unit_price;
            subtract_amount_pair(rules_, row.net_unit_value, line.unit_difference);
        }
        (void)document;
        if (!print.band("RLDF"_cc, line))
            return ER_PRINT_CANCELLED;
    }
    return ok;
}

// The totals-only list prints one line from the stored totals and adds them to the grand total.
// The other lists print the VAT lines and then the foot.
ErrorCode DocumentList::print_foot(ReportPrint& print, const DBDFRecord& document, std::span<const DBRIRow> rows,
                                   const DBCFRecord* customer) {
    (void)customer;
    if (totals_only()) {
        bands::lidf::Fld2 line{};
        FVCopyMatchingFields(ConstRecordDescriptor(document), RecordDescriptor(line));
        line.taxable = document.taxable;
        line.vat = document.vat;
        line.total = document.total;
        // The last argument is the one added to, so the document's own amounts stay unchanged.
        add_amount_pair(rules_, document.taxable, grand_total_.taxable);
        add_amount_pair(rules_, document.vat, grand_total_.vat);
        add_amount_pair(rules_, document.total, grand_total_.total);
        return print.band("FLD2"_cc, line) ? ok : ER_PRINT_CANCELLED;
    }
    // The VAT summary as the document window computes it from the stored rows.
    const TBCMRecord* causal = causals_(document.causal);
    const TBPGRecord* term = terms_(document.payment_term);
    // A causal that is not found counts as one that does not charge VAT alone, and a missing
    // payment term is passed on as null.
    const ErrorOr<DocumentFigures> figures = compute_stored_document_figures(
        rules_, document_summary_settings(), document, rows, term, causal != nullptr && charges_vat_alone(*causal),
        rules_.currency_of(session().fiscal_year));
    // When the figures cannot be computed the VAT lines are left out; the foot still prints, since
    // it uses the totals stored in the document.
    if (figures.succeeded()) {
        for (const VatSummaryLine& vat_line : figures.value().summary.lines) {
            // The lines in use come first, so the first blank code ends the summary.
            if (vat_line.code.is_blank())
                break;
            const bands::lidf::Rliv line{
                .vat_code = vat_line.code, .vat_rate = vat_line.rate, .taxable = vat_line.taxable, .vat = vat_line.vat};
            if (!print.band("RLIV"_cc, line))
                return ER_PRINT_CANCELLED;
        }
    }
    bands::lidf::Fldf foot{};
    FVCopyMatchingFields(ConstRecordDescriptor(document), RecordDescriptor(foot));
    const TransportBy by = document.transport_by.get();
    // One value fills three boxes, so at most one gets an "X": for a carrier, the third is marked
    // and the other two are blank.
    foot.by_sender = Text<2>(by == TransportBy::Sender ? "X" : "");
    foot.by_recipient = Text<2>(by == TransportBy::Recipient ? "X" : "");
    foot.by_carrier = Text<2>(by == TransportBy::Carrier ? "X" : "");
    foot.taxable = document.taxable;
    foot.vat = document.vat;
    foot.total = document.total;
    return print.band("FLDF"_cc, foot) ? ok : ER_PRINT_CANCELLED;
}

/// A document that another workstation holds stays; so does one whose deletion fails, with its failure told. The
/// movement of a deleted document stays, as a movement of its own.
void DocumentList::delete_document(const DBDFRecord& document, RecordId id) {
    // Held until the method returns, so the document stays locked through the whole transaction.
    const db::RecordLock lock(DBDFRecord::archive_code, id);
    if (lock.status().failed()) {
        (void)show_message_box(
            TXFormat(message_text(msg::document_not_deleted_locked), document_reference(document).c_str()), 1,
            ButtonSet::Continue);
        return;
    }
    // The document goes together with its movement's link to it, or neither does: a movement left marked as made by
    // a document that is gone could no longer be changed by anyone.
    const ErrorCode deleted = [&]() -> ErrorCode {
        // The commit is reached only when both steps have succeeded; a failure in either leaves
        // the block before it.
        db::Transaction transaction;
        TRY(QRMKillArchFromRecID(DBDFRecord::archive_code, id));
        TRY(unlink_document_movement(document.head.number.get(), unlink_after_deletion));
        return transaction.commit();
    }();
    if (deleted.failed()) {
        // The failure is reported and the list goes on with the next document, which is why
        // nothing is returned to the caller.
        report_error(deleted, report_code);
        return;
    }
    // Counted after the commit, so the result gives the documents that are really gone.
    ++result_.deleted;
}

} // namespace

DocumentListResult list_fiscal_documents(const DocumentListOptions& options, ByteView conditions,
                                         const std::string& tab_separated_file) {
    // The object is a temporary that lasts for this one call, so caches and totals do not pass
    // from one list to the next.
    return DocumentList(options, conditions).run(tab_separated_file);
}
