/*
 * Prints an order's copies through one job and fills the bands of its pages and rows. The codes in
 * the order's head are first turned into records, and the copy functions then move their fields
 * into the bands, passing over a record that was not found. A cancellation travels as
 * ER_PRINT_CANCELLED, apart from other failures, so that closing the job reports just the latter.
 * Captions are decided from values already in the band, so they come after the fields.
 */
#include "app/orders/order_print.h"

#include "app/print/print_state.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_value.h"
#include "records/rules/account_codes.h"
#include "records/rules/document_totals.h"

bool OrderPrintJob::start_copy() { return copies_.start_copy(print_); }

// print_order_copies has already printed the footer of each copy's last page, so the job closes
// without adding one.
PrintOutcome OrderPrintJob::finish() { return print_.finish_without_footer(); }

ReportRequest order_print_request(FourCharCode report, FourCharCode layout, const TBTDRecord& type,
                                  const OrderPrintJob::Options& options) {
    // Out-of-range values are pulled to the nearest limit: a type with printer 0 prints on class
    // 1, one with 7 on class 4, and 0 orders count as 1 for the progress.
    return {.report = report,
            .layout = layout,
            .total = std::max(options.orders, 1),
            .printer_class = std::clamp(static_cast<int>(type.printer.get()), 1, 4),
            .preview_only = options.preview_only};
}

ErrorCode print_order_copies(OrderPrintJob& job, int copies, const std::function<ErrorCode(int copy)>& print_copy) {
    // The count is corrected in place, before the loop reads it.
    prn_clamp_copies(copies);
    bool cancelled = false;
    for (int copy = 1; copy <= copies; ++copy) {
        // A copy cancelled in the engine does not keep the others from printing.
        if (!job.start_copy())
            return ER_PRINT_CANCELLED;
        const ErrorCode printed = print_copy(copy);
        // A cancelled copy is remembered while the loop goes on, so with copy 1 cancelled and copy
        // 2 printed the answer is still ER_PRINT_CANCELLED. Any other failure leaves at once,
        // before that copy's footer.
        if (printed == ER_PRINT_CANCELLED)
            cancelled = true;
        else if (printed.failed())
            return printed;
        (void)PMPrintPageFooter(job.report().job(), FooterFlag::None);
    }
    return cancelled || job.report().cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool finish_order_print(OrderPrintJob& job, ErrorCode printed, FourCharCode report) {
    // A cancellation may show in the copies' result or just in the report, so both are asked.
    const bool cancelled = printed == ER_PRINT_CANCELLED || job.report().cancelled();
    // The job is closed whatever the result, and before an error is shown to the user.
    const PrintOutcome outcome = job.finish();
    if (printed.failed() && !cancelled)
        report_error(document_figures_message(printed), report);
    return !cancelled && printed.succeeded() && outcome == PrintOutcome::Completed;
}

OrderPrintSources read_order_print_sources(const OrderPrintCodes& codes) {
    OrderPrintSources sources;
    sources.currency = db::find_coded<TBVARecord>(CurrencyKey::by_code, codes.currency);
    sources.party_bank = db::find_coded<DBBARecord>(BankKey::by_code, codes.party_bank);
    sources.company_bank = db::find_coded<DBBZRecord>(CompanyBankKey::by_code, codes.company_bank);
    // The branch is reached through the company bank's own record, so without that bank it stays
    // empty.
    if (sources.company_bank)
        sources.company_branch = db::find_coded<DBBARecord>(BankKey::by_code, sources.company_bank->branch);
    sources.term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, codes.payment_term);
    DBCFRecord party{};
    const ErrorOr<RecordId> found = db::find(party, PartyKey::by_code, codes.party);
    // A search can succeed and still find nothing, answering 0; that case is recorded as
    // ER_NOT_FOUND, a failed one with its own error.
    if (found.succeeded() && found.value() > 0)
        sources.party = party;
    else
        QRMAdd_Internal_Err(codes.party_missing, found.failed() ? found.error() : ER_NOT_FOUND, codes.number);
    return sources;
}

void copy_order_party_fields(RecordDescriptor band, const OrderPrintSources& sources) {
    if (sources.party)
        FVCopyMatchingFields(*sources.party, band);
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (sources.party_bank)
        FVCopyMatchingFields(*sources.party_bank, band);
    if (sources.term)
        FVCopyMatchingFields(*sources.term, band);
}

void copy_order_firm_fields(RecordDescriptor band, const OrderPrintSources& sources) {
    // The bank's fields need both records: a company bank whose branch is not found prints none of
    // them.
    if (sources.company_bank && sources.company_branch)
        fill_company_bank_fields(band, *sources.company_bank, *sources.company_branch);
    prn_fill_firm_fields(band);
    const TBUTRecord& company = session().company;
    put_band_text(band, "FTWN"_cc,
                  order_town_line(company.postcode.trimmed(), company.town.trimmed(), company.province.trimmed()));
}

void put_band_text(RecordDescriptor band, FourCharCode code, std::string_view text) {
    FieldRef field;
    if (FVFieldRef(field, band, code).failed())
        return;
    clear_field(field);
    (void)FVConvertValue(field_of(text), field);
}

// One of the two filled in is enough.
bool names_address(const Text<40>& name, const Text<40>& address) { return !name.is_blank() || !address.is_blank(); }

void put_value_captions(RecordDescriptor band, std::span<const OrderValueCaption> captions) {
    for (const OrderValueCaption& each : captions) {
        // The value is looked up in the band itself, so the band's fields must be filled before
        // this is called.
        const bool has_value = !value_by_code<Text<60>>(band, each.value).is_blank();
        // For a blank value an empty text is written, which also removes a caption left in the
        // band.
        put_band_text(band, each.caption, has_value ? program_text(each.text) : std::string());
    }
}

std::string order_currency_name(const Text<2>& code, const std::optional<TBVARecord>& currency) {
    // A blank code means the company's own currency, EUR or ITL by the index variable. Otherwise
    // the abbreviation in the table is preferred, and the bare code serves when there is none.
    if (code.is_blank())
        return FVGetIndexVariable(IndexVariable::E) == 2 ? "EUR" : "ITL";
    if (currency && !currency->abbreviation.is_blank())
        return std::string(currency->abbreviation.trimmed());
    return std::string(code.trimmed());
}

bool fill_order_row_fields(RecordDescriptor band, ConstRecordDescriptor row, FourCharCode article_field,
                           const std::optional<DBMGRecord>& article, const OrderPrintSources& sources) {
    // Emptied first, so that a row without an article cannot show what an earlier row left in the
    // band.
    FVClearRecord(band);
    FVCopyMatchingFields(row, band);
    if (article) {
        FVCopyMatchingFields(*article, band);
        set_value_by_code(band, "CAFO"_cc, active_supplier_article_code(*article));
    }
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    // The code is tested in the row, after the copying: a text row keeps its other fields in the
    // band and loses just its code.
    if (is_description_row(value_by_code<Text<16>>(row, article_field))) {
        put_band_text(band, article_field, "");
        return false;
    }
    return true;
}

void put_order_row_amounts(RecordDescriptor band, const AmountPair& gross, const AmountPair& discount,
                           const AmountPair& net, const AmountPair& unit_price, const AmountPair& net_unit_price) {
    set_value_by_code(band, "IMLO"_cc, gross);
    set_value_by_code(band, "IMSC"_cc, discount);
    set_value_by_code(band, "IMPN"_cc, net);
    // Starts from the full unit price and takes the net one away: 100 with a net of 90 leaves a
    // unit discount of 10.
    AmountPair unit_discount = unit_price;
    subtract_price_pair(company_rules(), net_unit_price, unit_discount);
    set_value_by_code(band, "IMDU"_cc, unit_discount);
}

std::optional<DBMGRecord> printed_row_article(Warehouse warehouse, const Text<16>& code) {
    if (code.is_blank() || is_description_row(code))
        return std::nullopt;
    DBMGRecord article{};
    const ErrorOr<RecordId> found = db::find(article, warehouse, ArticleKey::by_code, code);
    // A failed search gives no article, like a code not found, and the row can still print from
    // its own fields.
    if (found.succeeded() && found.value() > 0)
        return article;
    return std::nullopt;
}

std::string order_town_line(std::string_view postcode, std::string_view town, std::string_view province) {
    std::string line(postcode);
    // The separators depend on what is already on the line: without a postcode it reads "Brescia
    // (BS)", and with the province alone "(BS)", with no leading space.
    if (!town.empty())
        line += (line.empty() ? "" : " ") + std::string(town);
    if (!province.empty())
        line += (line.empty() ? "(" : " (") + std::string(province) + ")";
    return line;
}

// The active supplier counts from 1, so 2 picks suppliers[1], while 0 or 4 falls back to
// suppliers[0]. The result refers into `article`, which must outlive it.
const Text<16>& active_supplier_article_code(const DBMGRecord& article) {
    const int active = article.active_supplier.get();
    return article.suppliers[active >= 1 && active <= 3 ? active - 1 : 0].article_code;
}
