// An order to a supplier on the layout of its type. The page header and footer are filled once for each copy and the
// print manager prints them at every page break: the totals go into the footer after the last row, and the footers
// before it say "Segue". Every value reaches its band by the field's code, so that a user's layout places what it
// wants of them.
#include "app/orders/supplier/supplier_order_print.h"

#include "app/archives/business_tables.h"
#include "app/orders/order_vat_summary.h"
#include "app/orders/supplier/supplier_order_print_job.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/dictionary.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/error_report.h"
#include "framework/runtime/fields/field_path.h"
#include "framework/runtime/fields/field_value.h"
#include "records/core/tbva.h"
#include "records/ledger/dbba.h"
#include "records/ledger/dbbz.h"
#include "records/ledger/dbcf.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtc.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

/// The internal error recorded when the order prints without its supplier's fields.
constexpr FourCharCode print_without_supplier = "POAQ"_cc;

void put_text(RecordDescriptor band, FourCharCode code, std::string_view text) {
    FieldRef field;
    if (FVFieldRef(field, band, code).failed())
        return;
    clear_field(field);
    (void)FVConvertValue(field_of(text), field);
}

/// The records that the page bands take their fields from, read once for each copy.
struct OrderSources {
    std::optional<DBCFRecord> supplier;
    std::optional<TBVARecord> currency;
    std::optional<DBBARecord> supplier_bank;
    std::optional<DBBZRecord> company_bank;
    std::optional<DBBARecord> company_branch;
    std::optional<TBPGRecord> term;
    std::optional<TBTCRecord> delivery_term;
};

OrderSources read_sources(const DBAQRecord& head) {
    OrderSources sources;
    sources.currency = db::find_coded<TBVARecord>(CurrencyKey::by_code, head.currency);
    sources.supplier_bank = db::find_coded<DBBARecord>(BankKey::by_code, head.supplier_bank);
    sources.company_bank = db::find_coded<DBBZRecord>(CompanyBankKey::by_code, head.company_bank);
    if (sources.company_bank)
        sources.company_branch = db::find_coded<DBBARecord>(BankKey::by_code, sources.company_bank->branch);
    sources.term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term);
    sources.delivery_term = db::find_coded<TBTCRecord>(DeliveryTermKey::by_code, head.delivery_term);
    DBCFRecord supplier{};
    const ErrorOr<RecordId> found = db::find(supplier, PartyKey::by_code, head.supplier);
    if (found.succeeded() && found.value() > 0)
        sources.supplier = supplier;
    else
        // The order prints with what its head holds of the supplier.
        QRMAdd_Internal_Err(print_without_supplier, found.failed() ? found.error() : ER_NOT_FOUND,
                            head.head.number.get());
    return sources;
}

/// An address that the order names apart from the supplier's: printed under its title, or not at all.
bool names_address(const Text<40>& name, const Text<40>& address) { return !name.is_blank() || !address.is_blank(); }

/// The captions of the page that stand beside a value (the VAT numbers, the terms, the banks, the carrier): a value
/// left blank prints without its caption.
struct ValueCaption {
    FourCharCode caption;
    FourCharCode text;
    FourCharCode value;
};
constexpr ValueCaption value_captions[] = {
    {"LBFO"_cc, "AQLB"_cc, "BADE"_cc}, {"LABI"_cc, "AQLA"_cc, "BAAB"_cc}, {"LCAB"_cc, "AQLC"_cc, "BACA"_cc},
    {"LBAZ"_cc, "AQLN"_cc, "BZDE"_cc}, {"LIBA"_cc, "AQLI"_cc, "IBAN"_cc}, {"LVET"_cc, "AQLV"_cc, "AQVT"_cc},
    {"LFPI"_cc, "AQLF"_cc, "UTPI"_cc}, {"LSPI"_cc, "AQLF"_cc, "AQPI"_cc}, {"LPAG"_cc, "AQLP"_cc, "CPDE"_cc},
    {"LPOR"_cc, "AQLK"_cc, "AQPT"_cc}, {"LCON"_cc, "AQLE"_cc, "AQDC"_cc}, {"LRES"_cc, "AQLR"_cc, "TCDE"_cc},
    {"LVAL"_cc, "AQLU"_cc, "VADE"_cc}};

void put_value_captions(RecordDescriptor band) {
    for (const ValueCaption& each : value_captions) {
        const bool has_value = !value_by_code<Text<60>>(band, each.value).is_blank();
        put_text(band, each.caption, has_value ? program_text(each.text) : std::string());
    }
}

/// What the header and the footer share: the fields of the order and of the records it names, then its own values.
void fill_page_band(RecordDescriptor band, const SupplierOrderToPrint& order, const OrderSources& sources, int copy,
                    int copies) {
    const DBAQRecord& head = order.head;
    FVClearRecord(band);
    FVCopyMatchingFields(head, band);
    if (sources.supplier)
        FVCopyMatchingFields(*sources.supplier, band);
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (sources.supplier_bank)
        FVCopyMatchingFields(*sources.supplier_bank, band);
    if (sources.term)
        FVCopyMatchingFields(*sources.term, band);
    // The delivery term by its description; a code that its table lacks prints as it stands.
    if (sources.delivery_term)
        FVCopyMatchingFields(*sources.delivery_term, band);
    else
        put_text(band, "TCDE"_cc, head.delivery_term.trimmed());
    if (sources.company_bank && sources.company_branch)
        fill_company_bank_fields(band, *sources.company_bank, *sources.company_branch);
    prn_fill_firm_fields(band);

    const TBUTRecord& company = session().company;
    put_text(band, "FTWN"_cc,
             order_town_line(company.postcode.trimmed(), company.town.trimmed(), company.province.trimmed()));
    put_text(band, "CTWN"_cc, order_town_line(head.postcode.trimmed(), head.town.trimmed(), head.province.trimmed()));
    put_text(band, "TITL"_cc, program_text("AQTL"_cc));
    if (names_address(head.invoicing_name, head.invoicing_address)) {
        put_text(band, "IFTT"_cc, program_text("AQIF"_cc));
        put_text(band, "ITWN"_cc,
                 order_town_line(head.invoicing_postcode.trimmed(), head.invoicing_town.trimmed(),
                                 head.invoicing_province.trimmed()));
    }
    if (names_address(head.destination_name, head.destination_address)) {
        put_text(band, "DSTT"_cc, program_text("AQDF"_cc));
        put_text(band, "DTWN"_cc,
                 order_town_line(head.destination_postcode.trimmed(), head.destination_town.trimmed(),
                                 head.destination_province.trimmed()));
    }
    const std::int32_t number = order.number != 0 ? order.number : head.progressive.get();
    put_text(band, "NUMD"_cc, number != 0 ? format_doc_number(12, number, head.suffix) : std::string());
    const TransportBy by = head.transport_by.get();
    put_text(band, "TRMI"_cc, by == TransportBy::Sender ? "X " : "");
    put_text(band, "TRDE"_cc, by == TransportBy::Recipient ? "X " : "");
    set_value_by_code(band, "NCOP"_cc, static_cast<std::int16_t>(copy));
    set_value_by_code(band, "TCOP"_cc, static_cast<std::int16_t>(copies));
    put_value_captions(band);
}

/// The currency of the amounts: an order in a foreign currency holds its values in that currency.
std::string currency_name(const DBAQRecord& head, const OrderSources& sources) {
    if (head.currency.is_blank())
        return FVGetIndexVariable(IndexVariable::E) == 2 ? "EUR" : "ITL";
    if (sources.currency && !sources.currency->abbreviation.is_blank())
        return std::string(sources.currency->abbreviation.trimmed());
    return std::string(head.currency.trimmed());
}

void fill_row_band(RecordDescriptor band, const DBRARow& row, const SupplierOrderRowAmounts& amounts,
                   const std::optional<DBMGRecord>& article, const OrderSources& sources) {
    FVClearRecord(band);
    FVCopyMatchingFields(row, band);
    if (article) {
        FVCopyMatchingFields(*article, band);
        set_value_by_code(band, "CAFO"_cc, active_supplier_article_code(*article));
    }
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (is_description_row(row.article)) {
        put_text(band, "RACA"_cc, "");
        return;
    }
    set_value_by_code(band, "IMLO"_cc, amounts.gross);
    set_value_by_code(band, "IMSC"_cc, amounts.discount);
    set_value_by_code(band, "IMPN"_cc, amounts.net);
    AmountPair unit_discount = row.unit_price;
    subtract_price_pair(company_rules(), row.net_unit_price, unit_discount);
    set_value_by_code(band, "IMDU"_cc, unit_discount);
}

/// The company's choice to print equal rows of an order as one.
constexpr std::int16_t joins_equal_rows = 0x1;

bool groups_rows() { return (session().status.merges_supplier_order_rows.get() & joins_equal_rows) != 0; }

void add_quantities(const CompanyRules& rules, const DBRARow& from, DBRARow& to) {
    for (const auto quantity :
         {&DBRARow::quantity, &DBRARow::fiscal_quantity, &DBRARow::delivered, &DBRARow::not_deliverable,
          &DBRARow::grouped_quantity, &DBRARow::grouped_quantity_2, &DBRARow::delivered_elsewhere})
        add_quantity(rules, from.*quantity, to.*quantity);
}

ReportRequest order_request(const TBTDRecord& type, const SupplierOrderPrintJob::Options& options) {
    return {.report = supplier_order_print_report,
            .layout = get_dbdf_layout_code(type),
            .total = std::max(options.orders, 1),
            .printer_class = std::clamp(static_cast<int>(type.printer.get()), 1, 4),
            .preview_only = options.preview_only};
}

} // namespace

SupplierOrderPrintJob::SupplierOrderPrintJob(const TBTDRecord& type, Options options)
    : OrderPrintJob(order_request(type, options)) {}

bool prints_order_row(const DBRARow& row) {
    return has(row.flags.get(), OrderRowFlags::Printed) || !row.quantity.is_zero();
}

ErrorOr<SupplierOrderTotals> supplier_order_totals(const DBAQRecord& head, std::span<const DBRARow> rows) {
    const CompanyRules rules = company_rules();
    SupplierOrderTotals totals;
    std::vector<OrderTotalsRow> figures_rows;
    for (const DBRARow& row : rows) {
        const SupplierOrderRowEntry entry = entry_of_stored_row(rules, row, head.global_discount);
        totals.rows.push_back({.gross = entry.gross, .discount = entry.discount, .net = entry.net});
        figures_rows.push_back(totals_row(entry));
    }
    AmountPair charges = head.packing_charges;
    for (const AmountPair* charge : {&head.transport_charges, &head.collection_charges, &head.sundry_charges})
        add_amount_pair(rules, *charge, charges);
    totals.figures = TRY_VALUE(
        compute_order_vat_summary(rules, order_vat_summary_settings(), figures_rows, head.global_discount, charges));
    return totals;
}

std::vector<GroupedOrderRow> group_supplier_order_rows(std::span<const DBRARow> rows,
                                                       std::span<const SupplierOrderRowAmounts> amounts) {
    const CompanyRules rules = company_rules();
    const auto same = [](const DBRARow& a, const DBRARow& b) {
        return a.article == b.article && a.description == b.description && a.unit == b.unit &&
               a.unit_price == b.unit_price && a.discount == b.discount;
    };
    std::vector<GroupedOrderRow> groups;
    for (std::size_t n = 0; n < rows.size() && n < amounts.size(); ++n) {
        const DBRARow& row = rows[n];
        if (!prints_order_row(row))
            continue;
        const auto group =
            std::ranges::find_if(groups, [&](const GroupedOrderRow& each) { return same(each.row, row); });
        if (group == groups.end()) {
            groups.push_back({.row = row, .amounts = amounts[n]});
            continue;
        }
        add_quantities(rules, row, group->row);
        add_amount_pair(rules, amounts[n].gross, group->amounts.gross);
        add_amount_pair(rules, amounts[n].discount, group->amounts.discount);
        add_amount_pair(rules, amounts[n].net, group->amounts.net);
    }
    return groups;
}

ErrorCode print_supplier_order(SupplierOrderPrintJob& print, const SupplierOrderToPrint& order, int copies) {
    prn_clamp_copies(copies);
    bool cancelled = false;
    for (int copy = 1; copy <= copies; ++copy) {
        // A copy cancelled in the engine does not keep the others from printing.
        if (!print.start_copy())
            return ER_PRINT_CANCELLED;
        const ErrorCode printed = print_supplier_order_copy(print, order, copy, copies);
        if (printed == ER_PRINT_CANCELLED)
            cancelled = true;
        else if (printed.failed())
            return printed;
        (void)PMPrintPageFooter(print.report().job(), FooterFlag::None);
    }
    return cancelled || print.report().cancelled() ? ER_PRINT_CANCELLED : ok;
}

ErrorCode print_supplier_order_copy(SupplierOrderPrintJob& job, const SupplierOrderToPrint& order, int copy,
                                    int copies) {
    ReportPrint& print = job.report();
    const DBAQRecord& head = order.head;
    const SupplierOrderTotals totals = TRY_VALUE(supplier_order_totals(head, order.rows));
    const OrderSources sources = read_sources(head);

    fill_page_band(print.record(page_header_band), order, sources, copy, copies);
    const RecordDescriptor footer = print.record(page_footer_band);
    fill_page_band(footer, order, sources, copy, copies);
    // Pages before the last show no notes and no totals.
    put_text(footer, "AQNO"_cc, "");
    put_text(footer, "SEGU"_cc, program_text("AQSG"_cc));

    std::vector<GroupedOrderRow> printed;
    if (groups_rows()) {
        printed = group_supplier_order_rows(order.rows, totals.rows);
    } else {
        for (std::size_t n = 0; n < order.rows.size(); ++n)
            if (prints_order_row(order.rows[n]))
                printed.push_back({.row = order.rows[n], .amounts = totals.rows[n]});
    }
    // The articles are read as the receiving warehouse holds them.
    const Warehouse warehouse =
        head.entry_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.entry_warehouse.view());
    for (const GroupedOrderRow& each : printed) {
        std::optional<DBMGRecord> article;
        if (!each.row.article.is_blank() && !is_description_row(each.row.article)) {
            DBMGRecord read{};
            const ErrorOr<RecordId> found = db::find(read, warehouse, ArticleKey::by_code, each.row.article);
            if (found.succeeded() && found.value() > 0)
                article = read;
        }
        fill_row_band(print.record(detail_band), each.row, each.amounts, article, sources);
        if (!print.print(detail_band))
            return ER_PRINT_CANCELLED;
    }

    put_text(footer, "SEGU"_cc, "");
    set_value_by_code(footer, "AQNO"_cc, head.notes);
    // The totals and their labels only on the last page.
    put_text(footer, "TLIM"_cc, program_text("AQTI"_cc));
    put_text(footer, "TLIV"_cc, program_text("AQTV"_cc));
    put_text(footer, "TLTO"_cc, program_text("AQTT"_cc));
    set_value_by_code(footer, "TIMP"_cc, totals.figures.taxable);
    set_value_by_code(footer, "TIVA"_cc, totals.figures.vat);
    set_value_by_code(footer, "TTOT"_cc, totals.figures.total);
    put_text(footer, "VALU"_cc, currency_name(head, sources));
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool print_supplier_order_for_numbering(const TBTDRecord& type, const DBAQRecord& head, std::span<const DBRARow> rows,
                                        std::int32_t number) {
    SupplierOrderPrintJob job(type);
    if (!job.started())
        return false;
    const ErrorCode printed =
        print_supplier_order(job, {.head = head, .rows = rows, .number = number}, type.copies.get());
    const bool cancelled = printed == ER_PRINT_CANCELLED || job.report().cancelled();
    const PrintOutcome outcome = job.finish();
    if (printed.failed() && !cancelled)
        report_error(document_figures_message(printed), supplier_order_print_report);
    return !cancelled && printed.succeeded() && outcome == PrintOutcome::Completed;
}
