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

void put_text(RecordDescriptor band, FourCharCode code, std::string_view text) {
    FieldRef field;
    if (FVFieldRef(field, band, code).failed())
        return;
    clear_field(field);
    (void)FVConvertValue(field_of(text), field);
}

/// "VC1C": a code of the footer's numbered VAT fields, `n` from 1.
FourCharCode numbered(std::string_view before, int n, std::string_view after) {
    std::string code(before);
    code += static_cast<char>('0' + n);
    code += after;
    return code_from_text(code);
}

/// The records that the page bands take their fields from, read once for each copy.
struct OrderSources {
    std::optional<DBCFRecord> customer;
    std::optional<TBVARecord> currency;
    std::optional<DBBARecord> customer_bank;
    std::optional<DBBZRecord> company_bank;
    std::optional<DBBARecord> company_branch;
    std::optional<TBPGRecord> term;
    std::optional<DBAGRecord> agent;
};

OrderSources read_sources(const DBORRecord& head) {
    OrderSources sources;
    sources.currency = db::find_coded<TBVARecord>(CurrencyKey::by_code, head.currency);
    sources.customer_bank = db::find_coded<DBBARecord>(BankKey::by_code, head.customer_bank);
    sources.company_bank = db::find_coded<DBBZRecord>(CompanyBankKey::by_code, head.company_bank);
    if (sources.company_bank)
        sources.company_branch = db::find_coded<DBBARecord>(BankKey::by_code, sources.company_bank->branch);
    sources.term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, head.payment_term);
    sources.agent = db::find_coded<DBAGRecord>(AgentKey::by_code, head.agent);
    DBCFRecord customer{};
    const ErrorOr<RecordId> found = db::find(customer, PartyKey::by_code, head.customer);
    if (found.succeeded() && found.value() > 0)
        sources.customer = customer;
    else
        // The order prints with what its head holds of the customer.
        QRMAdd_Internal_Err(print_without_customer, found.failed() ? found.error() : ER_NOT_FOUND,
                            head.head.number.get());
    return sources;
}

/// The captions of the page that stand beside a value (the VAT numbers, the terms, the banks, the carrier): a value
/// left blank prints without its caption.
struct ValueCaption {
    FourCharCode caption;
    FourCharCode text;
    FourCharCode value;
};
constexpr ValueCaption value_captions[] = {
    {"LBCL"_cc, "ORLB"_cc, "BADE"_cc}, {"LABI"_cc, "ORLA"_cc, "BAAB"_cc}, {"LCAB"_cc, "ORLC"_cc, "BACA"_cc},
    {"LBAZ"_cc, "ORLN"_cc, "BZDE"_cc}, {"LIBA"_cc, "ORLI"_cc, "IBAN"_cc}, {"LVET"_cc, "ORLV"_cc, "ORVT"_cc},
    {"LFPI"_cc, "ORLF"_cc, "UTPI"_cc}, {"LSPI"_cc, "ORLF"_cc, "ORPI"_cc}, {"LPAG"_cc, "ORLP"_cc, "CPDE"_cc},
    {"LPOR"_cc, "ORLK"_cc, "ORPT"_cc}, {"LCON"_cc, "ORLE"_cc, "ORDC"_cc}, {"LREF"_cc, "ORLR"_cc, "ORRO"_cc},
    {"LAGE"_cc, "ORLG"_cc, "AGDE"_cc}, {"LVAL"_cc, "ORLU"_cc, "VADE"_cc}};

void put_value_captions(RecordDescriptor band) {
    for (const ValueCaption& each : value_captions) {
        const bool has_value = !value_by_code<Text<60>>(band, each.value).is_blank();
        put_text(band, each.caption, has_value ? program_text(each.text) : std::string());
    }
}

bool names_address(const Text<40>& name, const Text<40>& address) { return !name.is_blank() || !address.is_blank(); }

AmountPair charges_of(const CompanyRules& rules, const DBORRecord& head) {
    AmountPair total = head.packing_charges;
    for (const AmountPair* charge : {&head.transport_charges, &head.collection_charges, &head.sundry_charges})
        add_amount_pair(rules, *charge, total);
    return total;
}

/// What the header and the footer share: the fields of the order and of the records it names, then its own values.
void fill_page_band(RecordDescriptor band, const CustomerOrderToPrint& order, const OrderSources& sources,
                    const CustomerOrderTotals& totals, int copy, int copies) {
    const DBORRecord& head = order.head;
    const CompanyRules rules = company_rules();
    FVClearRecord(band);
    FVCopyMatchingFields(head, band);
    if (sources.customer)
        FVCopyMatchingFields(*sources.customer, band);
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (sources.customer_bank)
        FVCopyMatchingFields(*sources.customer_bank, band);
    if (sources.term)
        FVCopyMatchingFields(*sources.term, band);
    if (sources.agent)
        FVCopyMatchingFields(*sources.agent, band);
    if (sources.company_bank && sources.company_branch)
        fill_company_bank_fields(band, *sources.company_bank, *sources.company_branch);
    prn_fill_firm_fields(band);

    const TBUTRecord& company = session().company;
    put_text(band, "FTWN"_cc,
             order_town_line(company.postcode.trimmed(), company.town.trimmed(), company.province.trimmed()));
    put_text(band, "CTWN"_cc, order_town_line(head.postcode.trimmed(), head.town.trimmed(), head.province.trimmed()));
    put_text(band, "TITL"_cc, program_text("ORTL"_cc));
    if (names_address(head.destination_name, head.destination_address)) {
        put_text(band, "DSTT"_cc, program_text("ORDM"_cc));
        put_text(band, "DTWN"_cc,
                 order_town_line(head.destination_postcode.trimmed(), head.destination_town.trimmed(),
                                 head.destination_province.trimmed()));
    }
    const std::int32_t number = order.number != 0 ? order.number : head.progressive.get();
    put_text(band, "NUMD"_cc, number != 0 ? format_doc_number(12, number, head.suffix) : std::string());
    const TransportBy by = head.transport_by.get();
    put_text(band, "TRMI"_cc, by == TransportBy::Sender ? "X " : "");
    put_text(band, "TRDE"_cc, by == TransportBy::Recipient ? "X " : "");
    set_value_by_code(band, "TSPE"_cc, charges_of(rules, head));
    set_value_by_code(band, "NCOP"_cc, static_cast<std::int16_t>(copy));
    set_value_by_code(band, "TCOP"_cc, static_cast<std::int16_t>(copies));
    set_value_by_code(band, "TCOS"_cc, totals.cost);
    set_value_by_code(band, "TMAR"_cc, totals.margin);
    put_value_captions(band);
}

/// The currency of the amounts: an order in a foreign currency holds its values in that currency.
std::string currency_name(const DBORRecord& head, const OrderSources& sources) {
    if (head.currency.is_blank())
        return FVGetIndexVariable(IndexVariable::E) == 2 ? "EUR" : "ITL";
    if (sources.currency && !sources.currency->abbreviation.is_blank())
        return std::string(sources.currency->abbreviation.trimmed());
    return std::string(head.currency.trimmed());
}

/// The currency in which the company reads its margins.
AccountCurrency margin_currency() {
    return session().status.reference_currency.get() == AccountCurrency::Lire ? AccountCurrency::Lire
                                                                              : AccountCurrency::Euro;
}

bool customer_edition() {
    return (static_cast<std::uint16_t>(program_prefs().client_flags.get()) & customer_edition_flag) != 0;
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
    const CompanyRules rules = company_rules();
    FVClearRecord(band);
    FVCopyMatchingFields(row, band);
    if (article) {
        FVCopyMatchingFields(*article, band);
        set_value_by_code(band, "CAFO"_cc, active_supplier_article_code(*article));
    }
    if (sources.currency)
        FVCopyMatchingFields(*sources.currency, band);
    if (is_description_row(row.article)) {
        put_text(band, "ROCA"_cc, "");
        return;
    }
    if (customer_edition() && !grouped && !row.agreement.is_blank())
        put_text(band, "ACCL"_cc, agreement_customer(row));
    set_value_by_code(band, "IMLO"_cc, amounts.gross);
    set_value_by_code(band, "IMSC"_cc, amounts.discount);
    set_value_by_code(band, "IMPN"_cc, amounts.net);
    AmountPair unit_discount = row.unit_price;
    subtract_price_pair(rules, row.net_unit_price, unit_discount);
    set_value_by_code(band, "IMDU"_cc, unit_discount);
    set_value_by_code(band, "IMCO"_cc, amounts.cost);
    const AccountCurrency shown = margin_currency();
    set_value_by_code(band, "IMMA"_cc, calc_margin_percent(half_of(amounts.cost, shown), half_of(amounts.net, shown)));
}

/// The footer of the last page: the notes, the VAT summary and the totals, less the advances and the deposit.
void complete_footer(RecordDescriptor footer, const DBORRecord& head, const CustomerOrderTotals& totals,
                     const OrderSources& sources) {
    const CompanyRules rules = company_rules();
    const OrderFigures& figures = totals.figures;
    put_text(footer, "SEGU"_cc, "");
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
    put_text(footer, "TLIM"_cc, program_text("ORTI"_cc));
    put_text(footer, "TLIV"_cc, program_text("ORTV"_cc));
    put_text(footer, "TLTO"_cc, program_text("ORTT"_cc));
    set_value_by_code(footer, "TIMP"_cc, figures.taxable);
    set_value_by_code(footer, "TIVA"_cc, figures.vat);
    set_value_by_code(footer, "TTOT"_cc, figures.total);
    put_text(footer, "VALU"_cc, currency_name(head, sources));
    // The advance invoices already issued, and the deposit, are not to pay again.
    AmountPair advances = head.first_advance_taxable;
    for (const AmountPair* part : {&head.first_advance_vat, &head.second_advance_taxable, &head.second_advance_vat})
        add_amount_pair(rules, *part, advances);
    AmountPair to_pay = figures.total;
    subtract_amount_pair(rules, advances, to_pay);
    subtract_amount_pair(rules, head.deposit, to_pay);
    if (advances != AmountPair{}) {
        put_text(footer, "TLAC"_cc, program_text("ORTA"_cc));
        set_value_by_code(footer, "TACC"_cc, advances);
    }
    if (head.deposit != AmountPair{}) {
        put_text(footer, "TLCA"_cc, program_text("ORCZ"_cc));
        set_value_by_code(footer, "TCAP"_cc, head.deposit);
    }
    if (advances != AmountPair{} || head.deposit != AmountPair{}) {
        put_text(footer, "TLPA"_cc, program_text("ORTP"_cc));
        set_value_by_code(footer, "TPAG"_cc, to_pay);
    }
}

/// The company's choice to print equal rows of an order as one.
constexpr std::int16_t joins_equal_rows = 0x1;

bool groups_rows() { return (session().status.merges_customer_order_rows.get() & joins_equal_rows) != 0; }

void add_quantities(const CompanyRules& rules, const DBRORow& from, DBRORow& to) {
    for (const auto quantity : {&DBRORow::quantity, &DBRORow::fiscal_quantity, &DBRORow::document_quantity,
                                &DBRORow::delivered, &DBRORow::not_deliverable, &DBRORow::delivered_elsewhere})
        add_quantity(rules, from.*quantity, to.*quantity);
}

ReportRequest order_request(const TBTDRecord& type, const CustomerOrderPrintJob::Options& options) {
    return {.report = customer_order_print_report,
            .layout = customer_order_layout(type),
            .total = std::max(options.orders, 1),
            .printer_class = std::clamp(static_cast<int>(type.printer.get()), 1, 4),
            .preview_only = options.preview_only};
}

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
    : OrderPrintJob(order_request(type, options)) {}

bool prints_order_row(const DBRORow& row) {
    return has(row.flags.get(), OrderRowFlags::Printed) || !row.quantity.is_zero();
}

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
                                                         head.global_discount, charges_of(rules, head)));
    const AccountCurrency shown = margin_currency();
    totals.margin = calc_margin_percent(half_of(totals.cost, shown), half_of(totals.figures.taxable, shown));
    return totals;
}

std::vector<GroupedCustomerOrderRow> group_customer_order_rows(std::span<const DBRORow> rows,
                                                               std::span<const CustomerOrderRowAmounts> amounts) {
    const CompanyRules rules = company_rules();
    const auto same = [](const DBRORow& a, const DBRORow& b) {
        return a.article == b.article && a.description == b.description && a.unit == b.unit &&
               a.unit_price == b.unit_price && a.discount == b.discount;
    };
    std::vector<GroupedCustomerOrderRow> groups;
    for (std::size_t n = 0; n < rows.size() && n < amounts.size(); ++n) {
        const DBRORow& row = rows[n];
        if (!prints_order_row(row))
            continue;
        const auto group =
            std::ranges::find_if(groups, [&](const GroupedCustomerOrderRow& each) { return same(each.row, row); });
        if (group == groups.end()) {
            groups.push_back({.row = row, .amounts = amounts[n]});
            continue;
        }
        add_quantities(rules, row, group->row);
        add_amount_pair(rules, amounts[n].gross, group->amounts.gross);
        add_amount_pair(rules, amounts[n].discount, group->amounts.discount);
        add_amount_pair(rules, amounts[n].net, group->amounts.net);
        add_amount_pair(rules, amounts[n].cost, group->amounts.cost);
    }
    return groups;
}

ErrorCode print_customer_order(CustomerOrderPrintJob& print, const CustomerOrderToPrint& order, int copies) {
    prn_clamp_copies(copies);
    bool cancelled = false;
    for (int copy = 1; copy <= copies; ++copy) {
        // A copy cancelled in the engine does not keep the others from printing.
        if (!print.start_copy())
            return ER_PRINT_CANCELLED;
        const ErrorCode printed = print_customer_order_copy(print, order, copy, copies);
        if (printed == ER_PRINT_CANCELLED)
            cancelled = true;
        else if (printed.failed())
            return printed;
        (void)PMPrintPageFooter(print.report().job(), FooterFlag::None);
    }
    return cancelled || print.report().cancelled() ? ER_PRINT_CANCELLED : ok;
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
    put_text(footer, "ORNO"_cc, "");
    put_text(footer, "SEGU"_cc, program_text("ORSG"_cc));

    const bool grouped = groups_rows();
    std::vector<GroupedCustomerOrderRow> printed;
    if (grouped) {
        printed = group_customer_order_rows(order.rows, totals.rows);
    } else {
        for (std::size_t n = 0; n < order.rows.size(); ++n)
            if (prints_order_row(order.rows[n]))
                printed.push_back({.row = order.rows[n], .amounts = totals.rows[n]});
    }
    // The articles are read as the warehouse the goods leave from holds them.
    const Warehouse warehouse =
        head.exit_warehouse.is_blank() ? Warehouse::Reference : warehouse_from_code(head.exit_warehouse.view());
    for (const GroupedCustomerOrderRow& each : printed) {
        std::optional<DBMGRecord> article;
        if (!each.row.article.is_blank() && !is_description_row(each.row.article)) {
            DBMGRecord read{};
            const ErrorOr<RecordId> found = db::find(read, warehouse, ArticleKey::by_code, each.row.article);
            if (found.succeeded() && found.value() > 0)
                article = read;
        }
        fill_row_band(print.record(detail_band), each.row, each.amounts, article, sources, grouped);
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
    const bool cancelled = printed == ER_PRINT_CANCELLED || job.report().cancelled();
    const PrintOutcome outcome = job.finish();
    if (printed.failed() && !cancelled)
        report_error(document_figures_message(printed), customer_order_print_report);
    return !cancelled && printed.succeeded() && outcome == PrintOutcome::Completed;
}

void register_customer_order_print() { customer_order_parts_to_fill().print = print_customer_order_for_numbering; }
