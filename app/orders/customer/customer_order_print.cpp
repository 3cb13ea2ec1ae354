// A customer's order on the layout of its type, or on ORX1 with its VAT summary. The page header and footer are
// filled once for each copy and the print manager prints them at every page break: the totals go into the footer
// after the last row, and the footers before it say "Segue". Every value reaches its band by the field's code, so that
// a user's layout places what it wants of them.
#include "app/orders/customer/customer_order_print.h"

#include "app/archives/business_tables.h"
#include "app/orders/customer/customer_order_hooks.h"
#include "app/orders/customer/customer_order_print_job.h"
#include "app/orders/order_vat_summary.h"
#include "app/sales/printing/document_print.h"
#include "app/shell/dictionary.h"
#include "app/shell/program_prefs.h"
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
#include "records/rules/percentages.h"
#include "records/sales/dbag.h"
#include "records/tables/tbai.h"
#include "records/tables/tbpg.h"
#include "records/warehouse/dbac.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

/// The internal error recorded when the order prints without its customer's fields.
constexpr FourCharCode print_without_customer = "POOR"_cc;

/// "VC1C": a code of the footer's numbered VAT fields, `n` from 1.
FourCharCode numbered(std::string_view before, int n, std::string_view after) {
    std::string code(before);
    code += static_cast<char>('0' + n);
    code += after;
    return code_from_text(code);
}

/// The records that the page bands take their fields from, read once for each copy.
struct OrderSources : OrderPrintSources {
    std::optional<DBAGRecord> agent;
};

OrderSources read_sources(const DBORRecord& head) {
    OrderSources sources{read_order_print_sources({.party = head.customer,
                                                   .currency = head.currency,
                                                   .party_bank = head.customer_bank,
                                                   .company_bank = head.company_bank,
                                                   .payment_term = head.payment_term,
                                                   .party_missing = print_without_customer,
                                                   .number = head.head.number.get()})};
    sources.agent = db::find_coded<DBAGRecord>(AgentKey::by_code, head.agent);
    return sources;
}

/// The captions of the page that stand beside a value (the VAT numbers, the terms, the banks, the carrier): a value
/// left blank prints without its caption.
constexpr OrderValueCaption value_captions[] = {
    {"LBCL"_cc, "ORLB"_cc, "BADE"_cc}, {"LABI"_cc, "ORLA"_cc, "BAAB"_cc}, {"LCAB"_cc, "ORLC"_cc, "BACA"_cc},
    {"LBAZ"_cc, "ORLN"_cc, "BZDE"_cc}, {"LIBA"_cc, "ORLI"_cc, "IBAN"_cc}, {"LVET"_cc, "ORLV"_cc, "ORVT"_cc},
    {"LFPI"_cc, "ORLF"_cc, "UTPI"_cc}, {"LSPI"_cc, "ORLF"_cc, "ORPI"_cc}, {"LPAG"_cc, "ORLP"_cc, "CPDE"_cc},
    {"LPOR"_cc, "ORLK"_cc, "ORPT"_cc}, {"LCON"_cc, "ORLE"_cc, "ORDC"_cc}, {"LREF"_cc, "ORLR"_cc, "ORRO"_cc},
    {"LAGE"_cc, "ORLG"_cc, "AGDE"_cc}, {"LVAL"_cc, "ORLU"_cc, "VADE"_cc}};

/// What the header and the footer share: the fields of the order and of the records it names, then its own values.
void fill_page_band(RecordDescriptor band, const CustomerOrderToPrint& order, const OrderSources& sources,
                    const CustomerOrderTotals& totals, int copy, int copies) {
    const DBORRecord& head = order.head;
    const CompanyRules rules = company_rules();
    FVClearRecord(band);
    FVCopyMatchingFields(head, band);
    copy_order_party_fields(band, sources);
    if (sources.agent)
        FVCopyMatchingFields(*sources.agent, band);
    copy_order_firm_fields(band, sources);
    put_band_text(band, "CTWN"_cc,
                  order_town_line(head.postcode.trimmed(), head.town.trimmed(), head.province.trimmed()));
    put_band_text(band, "TITL"_cc, program_text("ORTL"_cc));
    if (names_address(head.destination_name, head.destination_address)) {
        put_band_text(band, "DSTT"_cc, program_text("ORDM"_cc));
        put_band_text(band, "DTWN"_cc,
                      order_town_line(head.destination_postcode.trimmed(), head.destination_town.trimmed(),
                                      head.destination_province.trimmed()));
    }
    const std::int32_t number = order.number != 0 ? order.number : head.progressive.get();
    put_band_text(band, "NUMD"_cc, number != 0 ? format_doc_number(12, number, head.suffix) : std::string());
    const TransportBy by = head.transport_by.get();
    put_band_text(band, "TRMI"_cc, by == TransportBy::Sender ? "X " : "");
    put_band_text(band, "TRDE"_cc, by == TransportBy::Recipient ? "X " : "");
    set_value_by_code(band, "TSPE"_cc, order_charges(rules, head));
    set_value_by_code(band, "NCOP"_cc, static_cast<std::int16_t>(copy));
    set_value_by_code(band, "TCOP"_cc, static_cast<std::int16_t>(copies));
    set_value_by_code(band, "TCOS"_cc, totals.cost);
    set_value_by_code(band, "TMAR"_cc, totals.margin);
    put_value_captions(band, value_captions);
}

/// The currency in which the company reads its margins.
AccountCurrency margin_currency() {
    return session().status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire
                                                                              : AccountCurrency::Euro;
}

/// The name of the customer whose framework agreement the row names, blank when there is none to read.
std::string agreement_customer(const DBRORow& row) {
    const std::optional<DBACRecord> agreement = db::find_coded<DBACRecord>(AgreementKey::by_code, row.agreement);
    if (!agreement)
        return {};
    const std::optional<DBCFRecord> customer = db::find_coded<DBCFRecord>(PartyKey::by_code, agreement->customer);
    return customer ? std::string(customer->name.view().substr(0, 20)) : std::string();
}

void fill_row_band(RecordDescriptor band, const DBRORow& row, const CustomerOrderRowAmounts& amounts,
                   const std::optional<DBMGRecord>& article, const OrderSources& sources, bool grouped) {
    if (!fill_order_row_fields(band, row, "ROCA"_cc, article, sources))
        return;
    if (is_customer_edition() && !grouped && !row.agreement.is_blank())
        put_band_text(band, "ACCL"_cc, agreement_customer(row));
    put_order_row_amounts(band, amounts.gross, amounts.discount, amounts.net, row.unit_price, row.net_unit_price);
    set_value_by_code(band, "IMCO"_cc, amounts.cost);
    const AccountCurrency shown = margin_currency();
    set_value_by_code(band, "IMMA"_cc, calc_margin_percent(half_of(amounts.cost, shown), half_of(amounts.net, shown)));
}

/// The footer of the last page: the notes, the VAT summary and the totals, less the advances and the deposit.
void complete_footer(RecordDescriptor footer, const DBORRecord& head, const CustomerOrderTotals& totals,
                     const OrderSources& sources) {
    const CompanyRules rules = company_rules();
    const OrderFigures& figures = totals.figures;
    put_band_text(footer, "SEGU"_cc, "");
    set_value_by_code(footer, "ORNO"_cc, head.notes);
    for (int n = 0; n < vat_summary_line_count; ++n) {
        const VatSummaryLine& line = figures.summary.lines[static_cast<std::size_t>(n)];
        if (line.code.is_blank())
            break;
        set_value_by_code(footer, numbered("VC", n + 1, "C"), line.code);
        set_value_by_code(footer, numbered("VC", n + 1, "R"), line.rate);
        set_value_by_code(footer, numbered("TX", n + 1, ""), line.taxable);
        set_value_by_code(footer, numbered("IV", n + 1, ""), line.vat);
        if (const std::optional<TBAIRecord> vat = db::find_coded<TBAIRecord>(VatCodeKey::by_code, line.code))
            set_value_by_code(footer, numbered("VC", n + 1, "D"), vat->description);
    }
    // The totals and their labels only on the last page.
    put_band_text(footer, "TLIM"_cc, program_text("ORTI"_cc));
    put_band_text(footer, "TLIV"_cc, program_text("ORTV"_cc));
    put_band_text(footer, "TLTO"_cc, program_text("ORTT"_cc));
    set_value_by_code(footer, "TIMP"_cc, figures.taxable);
    set_value_by_code(footer, "TIVA"_cc, figures.vat);
    set_value_by_code(footer, "TTOT"_cc, figures.total);
    put_band_text(footer, "VALU"_cc, order_currency_name(head.currency, sources.currency));
    // The advance invoices already issued, and the deposit, are not to pay again.
    AmountPair advances = head.first_advance_taxable;
    for (const AmountPair* part : {&head.first_advance_vat, &head.second_advance_taxable, &head.second_advance_vat})
        add_amount_pair(rules, *part, advances);
    AmountPair to_pay = figures.total;
    subtract_amount_pair(rules, advances, to_pay);
    subtract_amount_pair(rules, head.deposit, to_pay);
    if (advances != AmountPair{}) {
        put_band_text(footer, "TLAC"_cc, program_text("ORTA"_cc));
        set_value_by_code(footer, "TACC"_cc, advances);
    }
    if (head.deposit != AmountPair{}) {
        put_band_text(footer, "TLCA"_cc, program_text("ORCZ"_cc));
        set_value_by_code(footer, "TCAP"_cc, head.deposit);
    }
    if (advances != AmountPair{} || head.deposit != AmountPair{}) {
        put_band_text(footer, "TLPA"_cc, program_text("ORTP"_cc));
        set_value_by_code(footer, "TPAG"_cc, to_pay);
    }
}

/// The company's choice to print equal rows of an order as one.
constexpr std::int16_t joins_equal_rows = 0x1;

bool groups_rows() { return (session().status.merges_customer_order_rows.get() & joins_equal_rows) != 0; }

constexpr Quantity DBRORow::*joined_quantities[] = {&DBRORow::quantity,          &DBRORow::fiscal_quantity,
                                                    &DBRORow::document_quantity, &DBRORow::delivered,
                                                    &DBRORow::not_deliverable,   &DBRORow::delivered_elsewhere};
constexpr AmountPair CustomerOrderRowAmounts::*joined_amounts[] = {
    &CustomerOrderRowAmounts::gross, &CustomerOrderRowAmounts::discount, &CustomerOrderRowAmounts::net,
    &CustomerOrderRowAmounts::cost};

DocumentRowInput row_input(const DBRORow& row) {
    return {.article = row.article,
            .unit = row.unit,
            .quantity = row.quantity,
            .price = row.unit_price,
            .discount = row.discount,
            .markup = row.increase,
            .vat_code = row.vat_code,
            .vat_rate = row.vat_rate,
            .unit_cost = row.reference_cost};
}

} // namespace

FourCharCode customer_order_layout(const TBTDRecord& type) {
    if ((program_prefs().feature_flags.get() & prints_order_vat_lines) != 0)
        return customer_order_vat_layout;
    return get_dbdf_layout_code(type);
}

CustomerOrderPrintJob::CustomerOrderPrintJob(const TBTDRecord& type, Options options)
    : OrderPrintJob(order_print_request(customer_order_print_report, customer_order_layout(type), type, options)) {}

ErrorOr<CustomerOrderTotals> customer_order_totals(const DBORRecord& head, std::span<const DBRORow> rows) {
    const CompanyRules rules = company_rules();
    CustomerOrderTotals totals;
    std::vector<OrderTotalsRow> figures_rows;
    for (const DBRORow& row : rows) {
        CustomerOrderRowAmounts amounts;
        OrderTotalsRow totals_row;
        // Every row of goods prints its amounts; a text row has none, and one without a VAT code stays outside the
        // order's figures as a text row does.
        if (!is_description_row(row.article)) {
            const DocumentRowFigures figures =
                TRY_VALUE(compute_document_row(rules, row_input(row), head.global_discount.view()));
            amounts = {.gross = figures.totals.gross,
                       .discount = figures.totals.discount,
                       .net = figures.totals.net,
                       .cost = figures.cost};
            if (!row.vat_code.is_blank()) {
                totals_row = {.code = row.vat_code,
                              .rate = row.vat_rate,
                              .gross = figures.totals.gross,
                              .net = figures.totals.net,
                              .net_unit_price = figures.totals.unit,
                              .ordered = row.quantity,
                              .delivered = row.delivered,
                              .not_deliverable = row.not_deliverable,
                              .unit_cost = row.reference_cost};
                add_amount_pair(rules, figures.cost, totals.cost);
            }
        }
        totals.rows.push_back(amounts);
        figures_rows.push_back(totals_row);
    }
    totals.figures = TRY_VALUE(compute_order_vat_summary(rules, order_vat_summary_settings(), figures_rows,
                                                         head.global_discount, order_charges(rules, head)));
    const AccountCurrency shown = margin_currency();
    totals.margin = calc_margin_percent(half_of(totals.cost, shown), half_of(totals.figures.taxable, shown));
    return totals;
}

std::vector<GroupedCustomerOrderRow> group_customer_order_rows(std::span<const DBRORow> rows,
                                                               std::span<const CustomerOrderRowAmounts> amounts) {
    return group_order_rows<DBRORow, CustomerOrderRowAmounts>(company_rules(), rows, amounts, joined_quantities,
                                                              joined_amounts);
}

ErrorCode print_customer_order(CustomerOrderPrintJob& print, const CustomerOrderToPrint& order, int copies) {
    return print_order_copies(print, copies,
                              [&](int copy) { return print_customer_order_copy(print, order, copy, copies); });
}

ErrorCode print_customer_order_copy(CustomerOrderPrintJob& job, const CustomerOrderToPrint& order, int copy,
                                    int copies) {
    ReportPrint& print = job.report();
    const DBORRecord& head = order.head;
    const CustomerOrderTotals totals = TRY_VALUE(customer_order_totals(head, order.rows));
    const OrderSources sources = read_sources(head);

    fill_page_band(print.record(page_header_band), order, sources, totals, copy, copies);
    const RecordDescriptor footer = print.record(page_footer_band);
    fill_page_band(footer, order, sources, totals, copy, copies);
    // Pages before the last show no notes and no totals.
    put_band_text(footer, "ORNO"_cc, "");
    put_band_text(footer, "SEGU"_cc, program_text("ORSG"_cc));

    const bool grouped = groups_rows();
    const std::vector<GroupedCustomerOrderRow> printed =
        grouped ? group_customer_order_rows(order.rows, totals.rows)
                : ungrouped_order_rows<DBRORow, CustomerOrderRowAmounts>(order.rows, totals.rows);
    // The articles are read as the warehouse the goods leave from holds them.
    const Warehouse warehouse =
        head.exit_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.exit_warehouse.view());
    for (const GroupedCustomerOrderRow& each : printed) {
        fill_row_band(print.record(detail_band), each.row, each.amounts,
                      printed_row_article(warehouse, each.row.article), sources, grouped);
        if (!print.print(detail_band))
            return ER_PRINT_CANCELLED;
    }
    complete_footer(footer, head, totals, sources);
    return print.cancelled() ? ER_PRINT_CANCELLED : ok;
}

bool print_customer_order_for_numbering(const TBTDRecord& type, const DBORRecord& head, std::span<const DBRORow> rows,
                                        std::int32_t number) {
    CustomerOrderPrintJob job(type);
    if (!job.started())
        return false;
    const ErrorCode printed =
        print_customer_order(job, {.head = head, .rows = rows, .number = number}, type.copies.get());
    return finish_order_print(job, printed, customer_order_print_report);
}

void register_customer_order_print() { customer_order_parts_to_fill().print = print_customer_order_for_numbering; }
