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

/// The records that the page bands take their fields from, read once for each copy.
struct OrderSources : OrderPrintSources {
    std::optional<TBTCRecord> delivery_term;
};

OrderSources read_sources(const DBAQRecord& head) {
    OrderSources sources{read_order_print_sources({.party = head.supplier,
                                                   .currency = head.currency,
                                                   .party_bank = head.supplier_bank,
                                                   .company_bank = head.company_bank,
                                                   .payment_term = head.payment_term,
                                                   .party_missing = print_without_supplier,
                                                   .number = head.head.number.get()})};
    sources.delivery_term = db::find_coded<TBTCRecord>(DeliveryTermKey::by_code, head.delivery_term);
    return sources;
}

/// The captions of the page that stand beside a value (the VAT numbers, the terms, the banks, the carrier): a value
/// left blank prints without its caption.
constexpr OrderValueCaption value_captions[] = {
    {"LBFO"_cc, "AQLB"_cc, "BADE"_cc}, {"LABI"_cc, "AQLA"_cc, "BAAB"_cc}, {"LCAB"_cc, "AQLC"_cc, "BACA"_cc},
    {"LBAZ"_cc, "AQLN"_cc, "BZDE"_cc}, {"LIBA"_cc, "AQLI"_cc, "IBAN"_cc}, {"LVET"_cc, "AQLV"_cc, "AQVT"_cc},
    {"LFPI"_cc, "AQLF"_cc, "UTPI"_cc}, {"LSPI"_cc, "AQLF"_cc, "AQPI"_cc}, {"LPAG"_cc, "AQLP"_cc, "CPDE"_cc},
    {"LPOR"_cc, "AQLK"_cc, "AQPT"_cc}, {"LCON"_cc, "AQLE"_cc, "AQDC"_cc}, {"LRES"_cc, "AQLR"_cc, "TCDE"_cc},
    {"LVAL"_cc, "AQLU"_cc, "VADE"_cc}};

/// What the header and the footer share: the fields of the order and of the records it names, then its own values.
void fill_page_band(RecordDescriptor band, const SupplierOrderToPrint& order, const OrderSources& sources, int copy,
                    int copies) {
    const DBAQRecord& head = order.head;
    FVClearRecord(band);
    FVCopyMatchingFields(head, band);
    copy_order_party_fields(band, sources);
    // The delivery term by its description; a code that its table lacks prints as it stands.
    if (sources.delivery_term)
        FVCopyMatchingFields(*sources.delivery_term, band);
    else
        put_band_text(band, "TCDE"_cc, head.delivery_term.trimmed());
    copy_order_firm_fields(band, sources);
    put_band_text(band, "CTWN"_cc,
                  order_town_line(head.postcode.trimmed(), head.town.trimmed(), head.province.trimmed()));
    put_band_text(band, "TITL"_cc, program_text("AQTL"_cc));
    if (names_address(head.invoicing_name, head.invoicing_address)) {
        put_band_text(band, "IFTT"_cc, program_text("AQIF"_cc));
        put_band_text(band, "ITWN"_cc,
                      order_town_line(head.invoicing_postcode.trimmed(), head.invoicing_town.trimmed(),
                                      head.invoicing_province.trimmed()));
    }
    if (names_address(head.destination_name, head.destination_address)) {
        put_band_text(band, "DSTT"_cc, program_text("AQDF"_cc));
        put_band_text(band, "DTWN"_cc,
                      order_town_line(head.destination_postcode.trimmed(), head.destination_town.trimmed(),
                                      head.destination_province.trimmed()));
    }
    const std::int32_t number = order.number != 0 ? order.number : head.progressive.get();
    put_band_text(band, "NUMD"_cc, number != 0 ? format_doc_number(12, number, head.suffix) : std::string());
    const TransportBy by = head.transport_by.get();
    put_band_text(band, "TRMI"_cc, by == TransportBy::Sender ? "X " : "");
    put_band_text(band, "TRDE"_cc, by == TransportBy::Recipient ? "X " : "");
    set_value_by_code(band, "NCOP"_cc, static_cast<std::int16_t>(copy));
    set_value_by_code(band, "TCOP"_cc, static_cast<std::int16_t>(copies));
    put_value_captions(band, value_captions);
}

void fill_row_band(RecordDescriptor band, const DBRARow& row, const SupplierOrderRowAmounts& amounts,
                   const std::optional<DBMGRecord>& article, const OrderSources& sources) {
    if (fill_order_row_fields(band, row, "RACA"_cc, article, sources))
        put_order_row_amounts(band, amounts.gross, amounts.discount, amounts.net, row.unit_price, row.net_unit_price);
}

/// The company's choice to print equal rows of an order as one.
constexpr std::int16_t joins_equal_rows = 0x1;

bool groups_rows() { return (session().status.merges_supplier_order_rows.get() & joins_equal_rows) != 0; }

constexpr Quantity DBRARow::*joined_quantities[] = {
    &DBRARow::quantity,         &DBRARow::fiscal_quantity,    &DBRARow::delivered,          &DBRARow::not_deliverable,
    &DBRARow::grouped_quantity, &DBRARow::grouped_quantity_2, &DBRARow::delivered_elsewhere};
constexpr AmountPair SupplierOrderRowAmounts::*joined_amounts[] = {
    &SupplierOrderRowAmounts::gross, &SupplierOrderRowAmounts::discount, &SupplierOrderRowAmounts::net};

} // namespace

SupplierOrderPrintJob::SupplierOrderPrintJob(const TBTDRecord& type, Options options)
    : OrderPrintJob(order_print_request(supplier_order_print_report, get_dbdf_layout_code(type), type, options)) {}

ErrorOr<SupplierOrderTotals> supplier_order_totals(const DBAQRecord& head, std::span<const DBRARow> rows) {
    const CompanyRules rules = company_rules();
    SupplierOrderTotals totals;
    std::vector<OrderTotalsRow> figures_rows;
    for (const DBRARow& row : rows) {
        const SupplierOrderRowEntry entry = entry_of_stored_row(rules, row, head.global_discount);
        totals.rows.push_back({.gross = entry.gross, .discount = entry.discount, .net = entry.net});
        figures_rows.push_back(order_totals_row(entry));
    }
    totals.figures = TRY_VALUE(compute_order_vat_summary(rules, order_vat_summary_settings(), figures_rows,
                                                         head.global_discount, order_charges(rules, head)));
    return totals;
}

std::vector<GroupedOrderRow> group_supplier_order_rows(std::span<const DBRARow> rows,
                                                       std::span<const SupplierOrderRowAmounts> amounts) {
    return group_order_rows<DBRARow, SupplierOrderRowAmounts>(company_rules(), rows, amounts, joined_quantities,
                                                              joined_amounts);
}

ErrorCode print_supplier_order(SupplierOrderPrintJob& print, const SupplierOrderToPrint& order, int copies) {
    return print_order_copies(print, copies,
                              [&](int copy) { return print_supplier_order_copy(print, order, copy, copies); });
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
    put_band_text(footer, "AQNO"_cc, "");
    put_band_text(footer, "SEGU"_cc, program_text("AQSG"_cc));

    const std::vector<GroupedOrderRow> printed =
        groups_rows() ? group_supplier_order_rows(order.rows, totals.rows)
                      : ungrouped_order_rows<DBRARow, SupplierOrderRowAmounts>(order.rows, totals.rows);
    // The articles are read as the receiving warehouse holds them.
    const Warehouse warehouse =
        head.entry_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.entry_warehouse.view());
    for (const GroupedOrderRow& each : printed) {
        fill_row_band(print.record(detail_band), each.row, each.amounts,
                      printed_row_article(warehouse, each.row.article), sources);
        if (!print.print(detail_band))
            return ER_PRINT_CANCELLED;
    }

    put_band_text(footer, "SEGU"_cc, "");
    set_value_by_code(footer, "AQNO"_cc, head.notes);
    // The totals and their labels only on the last page.
    put_band_text(footer, "TLIM"_cc, program_text("AQTI"_cc));
    put_band_text(footer, "TLIV"_cc, program_text("AQTV"_cc));
    put_band_text(footer, "TLTO"_cc, program_text("AQTT"_cc));
    set_value_by_code(footer, "TIMP"_cc, totals.figures.taxable);
    set_value_by_code(footer, "TIVA"_cc, totals.figures.vat);
    set_value_by_code(footer, "TTOT"_cc, totals.figures.total);
    put_band_text(footer, "VALU"_cc, order_currency_name(head.currency, sources.currency));
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool print_supplier_order_for_numbering(const TBTDRecord& type, const DBAQRecord& head, std::span<const DBRARow> rows,
                                        std::int32_t number) {
    SupplierOrderPrintJob job(type);
    if (!job.started())
        return false;
    const ErrorCode printed =
        print_supplier_order(job, {.head = head, .rows = rows, .number = number}, type.copies.get());
    return finish_order_print(job, printed, supplier_order_print_report);
}
