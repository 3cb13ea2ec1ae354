// A fiscal document on the layout of its type. The page header and footer are filled once for each copy, and the
// print manager prints them at every page break: what only the last page may show (the VAT summary, the totals, the
// instalments, the bank, the notes) goes into the footer after the last row, and the footers before it say "Segue".
// Every value reaches its band by the field's code, so that a layout of the user's places what it wants of them.
#include "app/sales/printing/document_print.h"

#include "app/fiscal/archive_lists/archive_lists.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_value.h"
#include "records/core/tbva.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/document_records.h"
#include "records/rules/percentages.h"
#include "records/tables/tbai.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbve.h"
#include "records/warehouse/dbmg.h"
#include "records/warehouse/lots.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

/// Of the workstation's options of the fiscal documents: a Z line over the empty rest of a document's last page, and
/// the rows of a deferred invoice that name their delivery note in bold.
constexpr std::int16_t obliterates_documents = 0x1;
constexpr std::int16_t bold_delivery_note_rows = 0x2;
/// The bits of a row's print mask: printed on delivery notes, and on the other kinds.
constexpr std::int32_t printed_on_delivery_notes = 0x2;
constexpr std::int32_t printed_on_invoices = 0x4;
/// The quantities by product category that the footer totals, when the company totals them.
constexpr int category_slots = 5;
constexpr std::int16_t totals_category_quantities = 0x1;
/// A row that names the delivery note it comes from begins with it.
constexpr std::string_view delivery_note_prefix = "DdT nr. ";

constexpr FourCharCode transport_band = "TRDF"_cc;

/// Sets the field of that code, when the band has one, converting the value to its type.
template <class T>
void put(RecordDescriptor band, FourCharCode code, const T& value) {
    FieldRef field;
    if (FVFieldRef(field, band, code).succeeded())
        (void)FVConvertValue(field_of(value), field);
}

void put_text(RecordDescriptor band, FourCharCode code, std::string_view text) {
    FieldRef field;
    if (FVFieldRef(field, band, code).failed())
        return;
    clear_field(field);
    (void)FVConvertValue(field_of(text), field);
}

void clear(RecordDescriptor band, FourCharCode code) {
    FieldRef field;
    if (FVFieldRef(field, band, code).succeeded())
        clear_field(field);
}

/// "VC1C", "DD01": a code of the footer's numbered fields, `n` from 1.
FourCharCode numbered(std::string_view before, int n, std::string_view after, int digits = 1) {
    std::string code(before);
    if (digits == 2)
        code += static_cast<char>('0' + n / 10);
    code += static_cast<char>('0' + n % 10);
    code += after;
    return code_from_text(code);
}

/// The records that the bands of a document take their fields from, read once for it.
struct DocumentSources {
    std::optional<TBCMRecord> causal;
    std::optional<TBVARecord> currency;
    std::optional<DBBARecord> customer_bank;
    std::optional<DBBZRecord> company_bank;
    std::optional<DBBARecord> company_branch;
    std::optional<TBVERecord> carrier;
    std::optional<TBVERecord> second_carrier;
    std::optional<TBPGRecord> term;
    std::optional<TBCCRecord> accounting_causal;
    std::optional<DBCFRecord> customer;
};

DocumentSources read_sources(const DBDFRecord& head) {
    DocumentSources sources;
    sources.causal = db::find_coded<TBCMRecord>(StockCausalKey::by_code, head.causal);
    sources.currency = db::find_coded<TBVARecord>(CurrencyKey::by_code, head.currency);
    sources.customer_bank = db::find_coded<DBBARecord>(BankKey::by_code, head.customer_bank);
    sources.company_bank = db::find_coded<DBBZRecord>(CompanyBankKey::by_code, head.company_bank);
    if (sources.company_bank)
        sources.company_branch = db::find_coded<DBBARecord>(BankKey::by_code, sources.company_bank->branch);
    sources.carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, head.carrier_1);
    sources.second_carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, head.carrier_2);
    sources.term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term);
    sources.accounting_causal = db::find_coded<TBCCRecord>(AccountingCausalKey::by_code, head.accounting_causal);
    if (!head.customer.is_blank()) {
        DBCFRecord customer{};
        const ErrorOr<RecordId> found = db::find(customer, PartyKey::by_code, head.customer);
        if (found.succeeded() && found.value() > 0) {
            // The address for mail is the main one when the customer has none of its own.
            if (customer.mail_name.is_blank()) {
                customer.mail_name = customer.name;
                customer.mail_name_2 = customer.name_2;
                customer.mail_address = customer.address;
                customer.mail_town = customer.town;
                customer.mail_postcode = customer.postcode;
                customer.mail_province = customer.province;
            }
            sources.customer = customer;
        } else {
            // The document prints without the customer's own fields.
            QRMAdd_Internal_Err("PODF"_cc, found.failed() ? found.error() : ER_NOT_FOUND, head.head.number.get());
        }
    }
    return sources;
}

/// "25121 Brescia (BS)": the postcode, the town and the province of an address on one line.
std::string town_line(std::string_view postcode, std::string_view town, std::string_view province) {
    std::string line(postcode);
    if (!town.empty())
        line += (line.empty() ? "" : " ") + std::string(town);
    if (!province.empty())
        line += (line.empty() ? "(" : " (") + std::string(province) + ")";
    return line;
}

/// The company as the server keeps it, which may be fresher than the session's copy.
TBUTRecord stored_company() {
    TBUTRecord stored{};
    if (QRMGetRecordFromRecID("TBUT"_cc, session().company_number(), writable_bytes_of(stored)).succeeded())
        return stored;
    return session().company;
}

/// The kind's title and legal note, which are the program's texts.
std::string kind_title(DocumentKind kind) {
    const int n = std::clamp(static_cast<int>(to_underlying(kind)), 1, 7);
    return program_text(code_from_text(std::string("DKT") + static_cast<char>('0' + n)));
}

std::string kind_legal_note(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::DeliveryNote: return program_text("DKL1"_cc);
        case DocumentKind::ProForma: return program_text("DKL4"_cc);
        default: return {};
    }
}

/// The note on when the VAT of the document falls due, by its accounting causal.
std::string vat_note(const std::optional<TBCCRecord>& causal) {
    switch (causal ? causal->vat_handling.get() : VatHandling::Immediate) {
        case VatHandling::Deferred: return program_text("DKID"_cc);
        case VatHandling::CashBasis: return program_text("DKIC"_cc);
        // The customer pays the VAT to the State, not to the company.
        case VatHandling::SplitPayment: return program_text("DKIS"_cc);
        default: return program_text("DKIM"_cc);
    }
}

/// Whether the document says who carries its goods: a delivery note always does. A deferred invoice does not: its
/// goods travelled with its notes, and the transport it copied from the first of them is not the invoice's.
bool names_transport(const DBDFRecord& head) {
    if (head.kind.get() == DocumentKind::Invoice && has(head.flags.get(), DocumentFlags::Deferred))
        return false;
    return head.kind.get() == DocumentKind::DeliveryNote || head.transport_by.get() != TransportBy::None ||
           !head.carrier_1.is_blank() || !head.carrier.is_blank() || !head.transport_reason.is_blank();
}

bool destination_differs(const DBDFRecord& head) {
    if (head.destination_name.is_blank() && head.destination_address.is_blank())
        return false;
    return !(head.destination_name == head.name.trimmed() && head.destination_address == head.address.trimmed() &&
             head.destination_town == head.town.trimmed());
}

/// The head as the bands copy it: the totals, the instalments and what only the last page shows are left out, so
/// that no footer before it shows them.
DBDFRecord head_for_bands(const DBDFRecord& head) {
    DBDFRecord shown = head;
    shown.taxable = shown.vat = shown.total = AmountPair{};
    shown.first_vat_taxable = shown.first_vat = AmountPair{};
    shown.instalments = {};
    return shown;
}

/// What the header and the footer of a document share: the fields of the document and of the records it names,
/// then its own values. The company's fields and its bank come last, in the header; the footer has the bank on the
/// last page only, with what is due.
void fill_page_band(RecordDescriptor band, const DocumentToPrint& document, const DocumentSources& sources, int copy,
                    int copies) {
    const DBDFRecord& head = document.head;
    FVClearRecord(band);
    FVCopyMatchingFields(head_for_bands(head), band);
    if (sources.customer)
        FVCopyMatchingFields(*sources.customer, band);
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (sources.customer_bank)
        FVCopyMatchingFields(*sources.customer_bank, band);
    if (sources.carrier)
        FVCopyMatchingFields(*sources.carrier, band);
    if (sources.term)
        FVCopyMatchingFields(*sources.term, band);

    const TBUTRecord company = stored_company();
    put_text(band, "FTWN"_cc,
             town_line(company.postcode.trimmed(), company.town.trimmed(), company.province.trimmed()));
    put_text(band, "CTWN"_cc, town_line(head.postcode.trimmed(), head.town.trimmed(), head.province.trimmed()));
    put_text(band, "TITL"_cc, kind_title(head.kind.get()));
    put_text(band, "LEGA"_cc, kind_legal_note(head.kind.get()));
    const std::int32_t number = document.number != 0 ? document.number : head.number.get();
    put_text(band, "NUMD"_cc, number != 0 ? format_doc_number(10, number, head.suffix) : std::string());
    put(band, "NCOP"_cc, static_cast<std::int16_t>(copy));
    put(band, "TCOP"_cc, static_cast<std::int16_t>(copies));
    if (!destination_differs(head)) {
        for (const FourCharCode code : {"DFDD"_cc, "DFDX"_cc, "DFDI"_cc, "DFDL"_cc, "DFCD"_cc, "DFPD"_cc, "DFKD"_cc})
            clear(band, code);
    } else {
        put_text(band, "DSTT"_cc, program_text("DKDE"_cc));
        put_text(band, "DTWN"_cc,
                 town_line(head.destination_postcode.trimmed(), head.destination_town.trimmed(),
                           head.destination_province.trimmed()));
    }
    // A carrier that is not in the table of carriers is the one typed in the document.
    if (!sources.carrier)
        put(band, "VEDE"_cc, head.carrier);
    if (sources.second_carrier) {
        put(band, "VDE2"_cc, sources.second_carrier->description);
        put(band, "VEI2"_cc, sources.second_carrier->address);
    } else {
        put(band, "VDE2"_cc, head.second_carrier);
    }
    const TransportBy by = head.transport_by.get();
    put_text(band, "TRMI"_cc, by == TransportBy::Sender ? "X" : "");
    put_text(band, "TRDE"_cc, by == TransportBy::Recipient ? "X" : "");
    put_text(band, "TRVE"_cc, by == TransportBy::Carrier ? "X" : "");
}

/// The figures of the document: of its rows, its VAT summary and its totals.
struct PrintedFigures {
    DocumentFigures figures;
    InstalmentTable instalments{};
};

ErrorOr<PrintedFigures> document_figures(const DocumentToPrint& document, const DocumentRowEntries& entries,
                                         const DocumentSources& sources, const CompanyRules& rules,
                                         AccountCurrency shown) {
    const DBDFRecord& head = document.head;
    std::vector<ArticleUnits> units;
    for (const DocumentRowEntry& entry : entries.entries)
        units.push_back({.fiscal = entry.article_unit, .second = entry.second_unit, .factor = entry.conversion_factor});
    const TBPGRecord* term = sources.term ? &*sources.term : nullptr;
    const bool only_vat = sources.causal && charges_vat_alone(*sources.causal);
    PrintedFigures printed;
    printed.figures = TRY_VALUE(compute_stored_document_figures(rules, document_summary_settings(), head, document.rows,
                                                                term, only_vat, shown, units));
    // The instalments as stored, with the due dates set by hand, unless the amounts they were made for changed.
    DueDateCache due_dates = stored_due_dates(rules, head);
    const DocumentTotals& totals = printed.figures.totals;
    (void)refresh_due_dates(rules, due_dates, head.date, term, totals.instalment_taxable(rules), totals.vat);
    printed.instalments = due_dates.table;
    return printed;
}

/// The currency of the amounts: a document in a foreign currency holds its values in that currency.
std::string currency_name(const DBDFRecord& head, const DocumentSources& sources) {
    // Otherwise the pairs print the half of the currency that the print was set up in.
    if (head.currency.is_blank())
        return FVGetIndexVariable(IndexVariable::E) == 2 ? "EUR" : "ITL";
    if (sources.currency && !sources.currency->abbreviation.is_blank())
        return std::string(sources.currency->abbreviation.trimmed());
    return std::string(head.currency.trimmed());
}

/// The footer of a copy's last page: the parcels, the weight, the notes, the VAT note and the bank; then, in
/// complete_footer_figures, the summary by VAT code with the legal ground of each zero rate, the discount, the stamp
/// duty, the advances deducted, the totals, what is due and the instalments.
void complete_footer(RecordDescriptor footer, const DocumentToPrint& document, const DocumentSources& sources,
                     const CompanyRules& rules, std::span<const std::pair<Text<6>, Quantity>> categories) {
    const DBDFRecord& head = document.head;
    clear(footer, "SEGU"_cc);
    put(footer, "DFNO"_cc, head.notes);
    put(footer, "DFNC"_cc, head.packages);
    put(footer, "DFPS"_cc, head.weight);
    put(footer, "DFVO"_cc, head.volume);
    for (int n = 0; n < static_cast<int>(categories.size()); ++n) {
        put(footer, numbered("QC", n + 1, ""), categories[n].first);
        put(footer, numbered("QQ", n + 1, ""), categories[n].second);
    }
    put_text(footer, "NIVA"_cc, vat_note(sources.accounting_causal));
    put(footer, "SCGL"_cc, head.global_discount);
    put(footer, "TSPE"_cc, vat_summary_head(rules, head, false).charges);
    if (sources.company_bank && sources.company_branch)
        fill_company_bank_fields(footer, *sources.company_bank, *sources.company_branch);
}

void complete_footer_figures(RecordDescriptor footer, const DocumentToPrint& document, const DocumentSources& sources,
                             const PrintedFigures& printed, const CompanyRules& rules) {
    const DBDFRecord& head = document.head;
    const DocumentFigures& figures = printed.figures;
    const DocumentTotals& totals = figures.totals;

    AmountPair discount;
    for (int n = 0; n < vat_summary_line_count; ++n) {
        const VatSummaryLine& line = figures.summary.lines[n];
        if (line.code.is_blank())
            break;
        add_amount_pair(rules, line.discount, discount);
        put(footer, numbered("VC", n + 1, "C"), line.code);
        put(footer, numbered("VC", n + 1, "R"), line.rate);
        put(footer, numbered("TX", n + 1, ""), line.taxable);
        put(footer, numbered("IV", n + 1, ""), line.vat);
        // A rate of zero prints the code's description: the law the operation falls under.
        if (line.rate.is_zero())
            if (const std::optional<TBAIRecord> vat = db::find_coded<TBAIRecord>(VatCodeKey::by_code, line.code))
                put(footer, numbered("VC", n + 1, "D"), vat->description);
    }
    put(footer, "SCIM"_cc, discount);
    put(footer, "TBOL"_cc, totals.stamp.amount);
    put(footer, "TACC"_cc, totals.advances);
    put(footer, "TIMP"_cc, totals.taxable);
    put(footer, "TIVA"_cc, totals.vat);
    put(footer, "TTOT"_cc, totals.total);
    put(footer, "TDUE"_cc, totals.due);
    put(footer, "TPAG"_cc, totals.to_pay);
    put(footer, "TCOS"_cc, totals.cost);
    put(footer, "TMAR"_cc, totals.margin);
    put_text(footer, "VALU"_cc, currency_name(head, sources));
    for (int n = 0; n < static_cast<int>(printed.instalments.size()); ++n) {
        const InstalmentEntry& instalment = printed.instalments[n];
        if (!instalment.due.is_set() && instalment.amount == AmountPair{})
            continue;
        put(footer, numbered("DD", n + 1, "", 2), instalment.due);
        put(footer, numbered("R", n + 1, "A", 2), instalment.amount);
    }
}

/// The row band: the row's fields, the article's and the currency's, and the row's amounts.
void fill_row_band(RecordDescriptor band, const DBRIRow& row, const DocumentRowEntry& entry,
                   const std::optional<DBMGRecord>& article, const DocumentSources& sources) {
    FVClearRecord(band);
    FVCopyMatchingFields(row, band);
    if (is_description_row(row.article)) {
        clear(band, "RICA"_cc);
        return;
    }
    if (article)
        FVCopyMatchingFields(*article, band);
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    put(band, "IMLO"_cc, entry.gross);
    put(band, "IMSC"_cc, entry.discount);
    put(band, "IMPN"_cc, entry.net);
}

/// What a layout of the user's may show of a row beside its amount: the unit price less the net unit value, the
/// fixed and the variable commission on the net amount, the cost of the quantity and the margin on it.
void put_row_earnings(RecordDescriptor band, const DBRIRow& row, const DocumentRowEntry& entry,
                      const DocumentRowFigures* figures, const CompanyRules& rules, AccountCurrency shown) {
    AmountPair difference = row.unit_price;
    subtract_amount_pair(rules, row.net_unit_value, difference);
    put(band, "IMDU"_cc, difference);
    for (const auto& [code, rate] : {std::pair<FourCharCode, const Percent*>{"IMPF"_cc, &row.fixed_commission},
                                     std::pair<FourCharCode, const Percent*>{"IMPV"_cc, &row.variable_commission}}) {
        const Amount percentage = *rate;
        put(band, code, in_both_currencies([&](AccountCurrency currency) {
                return calc_percent_of_amount(rules, percentage, half_of(entry.net, currency), ExtraRounding::No,
                                              currency, Precision::Amounts);
            }));
    }
    if (figures == nullptr)
        return;
    put(band, "IMCO"_cc, figures->cost);
    put(band, "IMMA"_cc, calc_margin_percent(half_of(figures->cost, shown), half_of(entry.net, shown)));
}

/// The lots of one article row waiting to be printed, after the text rows that follow it.
struct PendingLots {
    const LotList* lots = nullptr;
    Text<16> article;
};

ErrorCode print_pending(ReportPrint& print, PendingLots& pending) {
    if (pending.lots == nullptr)
        return ok;
    const ErrorCode printed = print_row_lots(print, pending.article, *pending.lots, row_lot_band);
    pending = {};
    return printed;
}

bool layout_has_band(ReportPrint& print, FourCharCode band) { return !print.record(band).fields.empty(); }

ReportRequest document_request(const TBTDRecord& type, const DocumentPrintJob::Options& options) {
    return {.report = document_print_report,
            .layout = get_dbdf_layout_code(type),
            .total = std::max(options.documents, 1),
            .printer_class = std::clamp(static_cast<int>(type.printer.get()), 1, 4),
            .preview_only = options.preview_only};
}

} // namespace

DocumentPrintJob::DocumentPrintJob(const TBTDRecord& type, Options options)
    : layout_(get_dbdf_layout_code(type)), print_(document_request(type, options)) {}

bool DocumentPrintJob::start_copy() { return copies_.start_copy(print_); }

PrintOutcome DocumentPrintJob::finish() { return print_.finish_without_footer(); }

ErrorCode print_fiscal_document_copies(DocumentPrintJob& job, const DocumentToPrint& document, int copies) {
    prn_clamp_copies(copies);
    const bool z_line = (program_prefs().sales_document_options.get() & obliterates_documents) != 0;
    for (int copy = 1; copy <= copies; ++copy) {
        if (!job.start_copy())
            return ER_PRINT_CANCELLED;
        const ErrorCode printed = print_fiscal_document(job, document, copy, copies);
        if (printed.failed())
            return printed;
        (void)PMPrintPageFooter(job.job(), z_line ? FooterFlag::ZLine : FooterFlag::None);
        if (job.cancelled())
            return ER_PRINT_CANCELLED;
    }
    return ok;
}

ErrorCode print_fiscal_document(DocumentPrintJob& job, const DocumentToPrint& document, int copy, int copies) {
    ReportPrint& print = job.report();
    const DBDFRecord& head = document.head;
    const CompanyRules rules = company_rules();
    const SystemStatus& status = session().status;
    const AccountCurrency shown =
        status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire : AccountCurrency::Euro;

    DocumentRowEntries computed;
    if (document.entries == nullptr)
        computed = TRY_VALUE(compute_doc_row_entries(head, document.rows));
    const DocumentRowEntries& entries = document.entries != nullptr ? *document.entries : computed;
    const DocumentSources sources = read_sources(head);
    // A delivery note shows no amounts: figures that cannot be made do not keep it from printing.
    std::optional<PrintedFigures> printed;
    if (ErrorOr<PrintedFigures> made = document_figures(document, entries, sources, rules, shown); made.succeeded())
        printed = std::move(made.value());
    else if (head.kind.get() != DocumentKind::DeliveryNote)
        return made.error();

    const RecordDescriptor header = print.record(page_header_band);
    fill_page_band(header, document, sources, copy, copies);
    if (sources.company_bank && sources.company_branch)
        fill_company_bank_fields(header, *sources.company_bank, *sources.company_branch);
    prn_fill_firm_fields(header);
    const RecordDescriptor footer = print.record(page_footer_band);
    fill_page_band(footer, document, sources, copy, copies);
    // Pages before the last show no parcels, weight or volume, and no notes.
    for (const FourCharCode code : {"DFNC"_cc, "DFPS"_cc, "DFVO"_cc, "DFNO"_cc})
        clear(footer, code);
    put_text(footer, "SEGU"_cc, program_text("DKSE"_cc));

    const bool delivery_note = head.kind.get() == DocumentKind::DeliveryNote;
    const std::int32_t mask = delivery_note ? printed_on_delivery_notes : printed_on_invoices;
    const bool lot_rows = !document.without_lot_rows && status.lot_printing.get() == LotPrinting::ExtraRows;
    const bool bold_notes = (program_prefs().sales_document_options.get() & bold_delivery_note_rows) != 0;
    const bool counts_categories = (status.subtotals_quantities.get() & totals_category_quantities) != 0;
    const Warehouse warehouse = warehouse_of_code(head.exit_warehouse);
    std::vector<std::pair<Text<6>, Quantity>> categories;
    PendingLots pending;

    const std::size_t count = std::min(document.rows.size(), entries.entries.size());
    for (std::size_t n = 0; n < count; ++n) {
        const DBRIRow& row = document.rows[n];
        const DocumentRowEntry& entry = entries.entries[n];
        if ((row.print_mask.get() & mask) == 0 && row.quantity.is_zero())
            continue;
        const bool article_row = !row.article.is_blank() && !is_description_row(row.article);
        std::optional<DBMGRecord> article;
        if (article_row) {
            TRY(print_pending(print, pending));
            DBMGRecord read{};
            const ErrorOr<RecordId> found = db::find(read, warehouse, ArticleKey::by_code, row.article);
            if (found.succeeded() && found.value() > 0)
                article = read;
        }
        const RecordDescriptor band = print.record(detail_band);
        fill_row_band(band, row, entry, article, sources);
        if (article_row)
            put_row_earnings(band, row, entry,
                             printed && n < printed->figures.rows.size() ? &printed->figures.rows[n] : nullptr, rules,
                             shown);

        if (counts_categories && !row.fiscal_quantity.is_zero()) {
            const auto slot = std::ranges::find(categories, row.category, &std::pair<Text<6>, Quantity>::first);
            if (slot != categories.end())
                (void)DNAdd(ScaleRule::Larger, Rounding::Cut, row.fiscal_quantity, slot->second);
            else if (static_cast<int>(categories.size()) < category_slots)
                categories.emplace_back(row.category, row.fiscal_quantity);
        }

        const bool bold = bold_notes && row.description.view().starts_with(delivery_note_prefix);
        if (bold)
            (void)PMSetBandBold(print.job(), detail_band, true);
        const bool printed_row = print.print(detail_band);
        if (bold)
            (void)PMSetBandBold(print.job(), detail_band, false);
        if (!printed_row)
            return ER_PRINT_CANCELLED;

        if (article_row && lot_rows && entry.lot_flag.get() == document_article_uses_lots && n < entries.lots.size() &&
            !entries.lots[n].empty())
            pending = {.lots = &entries.lots[n], .article = row.article};
    }
    TRY(print_pending(print, pending));

    if (names_transport(head) && layout_has_band(print, transport_band)) {
        const RecordDescriptor band = print.record(transport_band);
        fill_page_band(band, document, sources, copy, copies);
        if (!print.print(transport_band))
            return ER_PRINT_CANCELLED;
    }

    complete_footer(footer, document, sources, rules, categories);
    if (printed)
        complete_footer_figures(footer, document, sources, *printed, rules);
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

void fill_company_bank_fields(RecordDescriptor band, const DBBZRecord& bank, const DBBARecord& branch) {
    put(band, "BZDE"_cc, bank.description);
    put(band, "BZCC"_cc, bank.account_number);
    put(band, "BZCI"_cc, bank.check_letter);
    put(band, "BZCH"_cc, bank.iban_check_digits);
    put(band, "BZAB"_cc, branch.abi);
    put(band, "BZCA"_cc, branch.cab);
    put(band, "BZNA"_cc, branch.iban_country);
    put(band, "BZBL"_cc, branch.town);
    put(band, "BZBN"_cc, branch.description);
    put(band, "BZBI"_cc, branch.address);
    // Without one of its parts the IBAN would be a wrong one.
    const bool complete = !branch.iban_country.is_blank() && bank.iban_check_digits.trimmed().size() == 2 &&
                          !bank.check_letter.is_blank() && branch.abi.trimmed().size() >= 5 &&
                          branch.cab.trimmed().size() >= 5 && !bank.account_number.is_blank();
    if (complete)
        put(band, "IBAN"_cc, company_bank_iban(bank, branch));
}

ErrorCode print_row_lots(ReportPrint& print, const Text<16>& article, const LotList& lots, FourCharCode band_code) {
    if (!layout_has_band(print, band_code))
        return ok;
    std::optional<DBMGRecord> article_record;
    {
        DBMGRecord read{};
        const ErrorOr<RecordId> found = db::find(read, ArticleKey::by_code, article);
        if (found.succeeded() && found.value() > 0)
            article_record = read;
    }
    const std::size_t count = std::min<std::size_t>(lots.size(), lot_dialog_lines);
    for (std::size_t n = 0; n < count; ++n) {
        const LotListEntry& lot = lots[n];
        if (lot.identifier.is_blank())
            continue;
        const RecordDescriptor band = print.record(band_code);
        FVClearRecord(band);
        bool read = false;
        if (lot.number != 0) {
            DBLORecord stored{};
            const ErrorOr<RecordId> found =
                db::find(stored, LotKey::by_number, Int32(static_cast<std::int32_t>(lot.number)));
            if (found.succeeded() && found.value() > 0) {
                FVCopyMatchingFields(stored, band);
                read = true;
            }
        }
        if (!read) {
            put(band, "LOCD"_cc, article);
            put(band, "LODE"_cc, lot.identifier);
            put(band, "LODP"_cc, lot.production);
            put(band, "LODS"_cc, lot.expiry);
        }
        if (article_record)
            FVCopyMatchingFields(*article_record, band);
        put(band, "LOCD"_cc, article);
        put(band, "LOQT"_cc, lot.quantity);
        if (!print.print(band_code))
            return ER_PRINT_CANCELLED;
    }
    return ok;
}

ErrorCode print_lots_attachment(const DocumentToPrint& document, const PrintTarget& to, int copies) {
    DocumentRowEntries computed;
    const DocumentRowEntries* entries = document.entries;
    if (entries == nullptr) {
        const ErrorOr<DocumentRowEntries> read = compute_doc_row_entries(document.head, document.rows);
        if (read.failed())
            return read.error();
        computed = read.value();
        entries = &computed;
    }
    if (entries->entries.empty())
        return attachment_without_rows;
    PrintTarget target = to;
    if (has(target.destination, PrintDestination::Disk) && !target.disk_file.empty()) {
        const std::filesystem::path path(target.disk_file);
        target.disk_file = (path.parent_path() / ("_allegato" + path.extension().string())).string();
    }
    ReportPrint print({.report = document_print_report, .layout = lots_attachment_layout, .target = target});
    if (!print.started())
        return print.outcome() == PrintOutcome::Cancelled ? ER_PRINT_CANCELLED : ok;
    prn_clamp_copies(copies);
    const DocumentSources sources = read_sources(document.head);
    for (int copy = 1; copy <= copies; ++copy) {
        if (copy > 1 && !print.new_page())
            break;
        (void)PMSetPageNumber(print.job(), 1);
        const RecordDescriptor header = print.record(page_header_band);
        fill_page_band(header, document, sources, copy, copies);
        prn_fill_firm_fields(header);
        bool cancelled = false;
        for (std::size_t n = 0; n < entries->entries.size() && n < entries->lots.size(); ++n) {
            const DocumentRowEntry& entry = entries->entries[n];
            if (!entry.is_article() || entry.lot_flag.get() != document_article_uses_lots)
                continue;
            if (print_row_lots(print, entry.shown.rica, entries->lots[n], detail_band).failed()) {
                cancelled = true;
                break;
            }
        }
        if (cancelled)
            break;
        (void)PMPrintPageFooter(print.job(), FooterFlag::BelowLastBand);
    }
    const PrintOutcome outcome = print.finish_without_footer();
    return outcome == PrintOutcome::Cancelled ? ER_PRINT_CANCELLED : ok;
}
