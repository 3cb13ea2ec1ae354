// The head page of the window of the orders to suppliers: a new order's internal number, type, number, date and the
// company as the party to invoice and the place of delivery; the supplier with all that it brings, the invoicing
// party and the delivery address; the payment term and the global discount with the rows' amounts that follow; the
// warehouse causal, the carriers and who carries the goods; the charges and the framework agreement.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_head.h"
#include "app/orders/supplier/supplier_order_state.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/dictionary.h"
#include "app/shell/form_codes.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/qrm.h"
#include "framework/runtime/dates.h"
#include "records/rules/account_codes.h"
#include "records/rules/discounts.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbve.h"
#include "resources/orders/supplier_orders.h"
#include "resources/sales/document_head.h"

#include <array>

namespace {

constexpr FourCharCode orders = "DBAQ"_cc;

constexpr AddressFields supplier_address{"AQDY"_cc, "AQDS"_cc, "AQIN"_cc, "AQLO"_cc, "AQCP"_cc, "AQPR"_cc, "AQPI"_cc};
constexpr AddressFields invoicing_address{"AQFY"_cc, "AQFS"_cc, "AQFI"_cc, "AQFO"_cc, "AQFC"_cc, "AQFP"_cc, "AQPX"_cc};
constexpr AddressFields delivery_address{"AQRD"_cc, "AQRX"_cc, "AQID"_cc, "AQLD"_cc, "AQCD"_cc, "AQPD"_cc};

/// The company's own name and address, as the party to invoice and, unless it has a delivery address of its own,
/// as the place of delivery.
void show_company_addresses(FormView& head) {
    const TBUTRecord& company = session().company;
    show(head, "AQFY"_cc, company.name);
    show(head, "AQFI"_cc, company.address);
    show(head, "AQFO"_cc, company.town);
    show(head, "AQFC"_cc, company.postcode);
    show(head, "AQFP"_cc, company.province);
    show(head, "AQPX"_cc, company.vat_number);
    if (company.destination_name.is_blank()) {
        show(head, "AQRD"_cc, company.name);
        show(head, "AQID"_cc, company.address);
        show(head, "AQLD"_cc, company.town);
        show(head, "AQCD"_cc, company.postcode);
        show(head, "AQPD"_cc, company.province);
        return;
    }
    show(head, "AQRD"_cc, company.destination_name);
    show(head, "AQRX"_cc, company.destination_name_2);
    show(head, "AQID"_cc, company.destination_address);
    show(head, "AQLD"_cc, company.destination_town);
    show(head, "AQCD"_cc, company.destination_postcode);
    show(head, "AQPD"_cc, company.destination_province);
}

/// The warehouse causal's warehouses and deposit titles, when the causal exists.
void apply_supplier_order_warehouse_causal(FormView& head, const Text<4>& code) {
    const std::optional<TBCMRecord> causal = db::find_coded<TBCMRecord>(StockCausalKey::by_code, code);
    if (!causal)
        return;
    show(head, "AQME"_cc, causal->entry_warehouse);
    show(head, "AQMU"_cc, causal->exit_warehouse);
    show(head, "AQDE"_cc, causal->entry_deposit);
    show(head, "AQDU"_cc, causal->exit_deposit);
}

/// The global discount as typed or brought: remembered, and every row's amounts and the totals again.
void take_global_discount(SupplierOrderWindowState& state, const DiscountText& discount) {
    set_supplier_order_global_discount(state, discount);
    recompute_supplier_order_row_entries(state);
    (void)refresh_supplier_order_totals(state);
    refresh_supplier_order_row_detail(state, current_store_row(state));
}

/// The payment term into the state; a term with a discount fills an empty global discount.
void apply_supplier_order_payment_term(SupplierOrderWindowState& state, FormView& head, const Text<8>& code) {
    state.payment_term = db::find_coded<TBPGRecord>(PaymentTermKey::by_code, code);
    if (!state.payment_term || state.payment_term->discount.is_blank() ||
        !shown<DiscountText>(head, "AQCS"_cc).is_blank())
        return;
    show(head, "AQCS"_cc, state.payment_term->discount);
    take_global_discount(state, state.payment_term->discount);
}

bool supplier_order_has_rows(const SupplierOrderWindowState& state) {
    const int count = order_row_count(*state.archive);
    for (int row = 0; row < count; ++row)
        if (order_row_entry(*state.archive, row).in_use())
            return true;
    return false;
}

/// Every row with an article priced by the class again: a net price of the class takes the row's price, its
/// discount otherwise; without a class the rows lose their discounts.
void reprice_rows(SupplierOrderWindowState& state, const Text<6>& supplier, bool has_class) {
    const int count = order_row_count(*state.archive);
    for (int row = 0; row < count; ++row) {
        SupplierOrderRowEntry& entry = order_row_entry(*state.archive, row);
        if (!entry.in_use() || !entry.is_article())
            continue;
        reprice_row_by_class<SupplierOrderSide>(entry, supplier, has_class);
        (void)recompute_supplier_order_row_entry(state, entry);
    }
    redraw_order_rows(state);
    refresh_supplier_order_row_detail(state, current_store_row(state));
}

/// After the supplier changed: its discount class, and the rows repriced when the user agrees.
void apply_supplier_discount_class(SupplierOrderWindowState& state, const DBCFRecord& supplier) {
    apply_party_discount_class<SupplierOrderSide>(
        state, supplier, [&state] { return supplier_order_has_rows(state); },
        [&state, &supplier](bool has_class) { reprice_rows(state, supplier.code, has_class); });
}

ErrorCode supplier_chosen(SupplierOrderWindowState& state, FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "AQCF"_cc);
    if (code.is_blank()) {
        blank_address(head, supplier_address);
        return ok;
    }
    const std::optional<DBCFRecord> found = find_party(code);
    if (!found)
        return ok;
    const DBCFRecord& supplier = *found;
    state.supplier_vat_code = party_vat_code(supplier);
    show_party_address(head, supplier_address, supplier);
    show(head, "AQPG"_cc, supplier.payment_term);
    show(head, "AQCB"_cc, supplier.bank);
    show(head, "AQBA"_cc, supplier.company_bank);
    show(head, "AQVA"_cc, supplier.currency);
    const std::optional<TBSCRecord> discount = db::find_coded<TBSCRecord>(DiscountKey::by_code, supplier.discount);
    const DiscountText global = discount ? discount->expression : DiscountText();
    show(head, "AQCS"_cc, global);
    show(head, "AQAS"_cc, supplier.pays_charges);
    show(head, "AQST"_cc, supplier.transport_charges);
    show(head, "AQTC"_cc, supplier.delivery_term);
    if (state.dialog)
        (void)show_delivery_terms(supplier.delivery_term, *state.dialog, "FM01"_cc, "AQPT"_cc);
    if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, supplier.carrier)) {
        show(head, "AQVT"_cc, carrier->description);
        state.transport_by = TransportBy::Carrier;
    }
    show(head, "AQLS"_cc, supplier.price_list);
    show(head, "AQMT"_cc, supplier.transport_mode);
    sum_supplier_order_charges(state);
    // The supplier's discount reaches the rows' net prices as well as the totals.
    take_global_discount(state, global);
    apply_supplier_order_payment_term(state, head, supplier.payment_term);
    apply_supplier_discount_class(state, supplier);
    (void)refresh_supplier_order_totals(state);
    if (has(session().status.sales_checks.get(), SalesCheckFlags::TaxCodes))
        return check_cf_tax_codes(supplier);
    return ok;
}

ErrorCode party_chosen(FormView& head, FourCharCode field, const AddressFields& fields) {
    const Text<6> code = shown<Text<6>>(head, field);
    if (code.is_blank()) {
        blank_address(head, fields);
        return ok;
    }
    if (const std::optional<DBCFRecord> party = find_party(code))
        show_party_address(head, fields, *party);
    return ok;
}

constexpr TransportMarkFields transport_marks{"AQMI"_cc, "AQDD"_cc, "AQVT"_cc, "AQV2"_cc};

/// A mark of who carries the goods: the sender's or the recipient's "X", or a carrier's text.
ErrorCode mark_committed(SupplierOrderWindowState& state, FormView& head, FourCharCode field, TransportBy mark) {
    return commit_transport_mark(state.transport_by, head, transport_marks, field, mark);
}

/// "=" and a carrier's code in a carrier's text: the carrier's name in its place, once the carrier may take the
/// transport.
ErrorCode handle_supplier_order_carrier_text(SupplierOrderWindowState& state, FormView& head, FourCharCode field) {
    const Text<50> typed = shown<Text<50>>(head, field);
    if (typed[0] == '=') {
        const Text<2> code(typed.view().substr(1, 2));
        if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, code)) {
            const TransportAnswer answer =
                transport_after_mark(state.transport_by, TransportBy::Carrier, carrier->description.is_blank(), false);
            TRY(answer.answer);
            state.transport_by = answer.by;
            show(head, field, carrier->description);
            return field_answer::rerender;
        }
    }
    return mark_committed(state, head, field, TransportBy::Carrier);
}

ErrorCode charges_committed(SupplierOrderWindowState& state) {
    sum_supplier_order_charges(state);
    (void)refresh_supplier_order_totals(state);
    return ok;
}

ErrorCode agreement_committed(FormView& head) {
    return check_dbac_limits(shown<Text<16>>(head, "AQGS"_cc), shown<DayNumber>(head, "AQDT"_cc),
                             shown<Text<6>>(head, "AQCF"_cc), AgreementParty::Supplier)
        .answer;
}

void fill_page(SupplierOrderWindowState& state) {
    const int record = get_record_state(orders);
    if (record == record_state::new_record || record == record_state::duplicate) {
        start_supplier_order_head(state, record == record_state::duplicate);
        return;
    }
    sum_supplier_order_charges(state);
}

ErrorCode handle_supplier_order_head_field(SupplierOrderWindowState& state, FieldCall& call) {
    FormView& head = call.view;
    if (const std::optional<ErrorCode> common = record_page_event(call, orders))
        return *common;
    if (call.n == field_event::reformatted) {
        fill_page(state);
        return ok;
    }
    if (call.n < 0)
        return ok;
    switch (call.code) {
        case "AQTX"_cc: return propose_supplier_order_number(state, shown<Text<2>>(head, "AQTX"_cc));
        case "AQCF"_cc: return supplier_chosen(state, head);
        case "AQFF"_cc: return party_chosen(head, "AQFF"_cc, invoicing_address);
        case "AQKD"_cc: return party_chosen(head, "AQKD"_cc, delivery_address);
        case "AQPG"_cc: apply_supplier_order_payment_term(state, head, shown<Text<8>>(head, "AQPG"_cc)); return ok;
        case "AQCS"_cc:
            return commit_global_discount(head, call.code,
                                          [&](const DiscountText& taken) { take_global_discount(state, taken); });
        case "AQCA"_cc: apply_supplier_order_warehouse_causal(head, shown<Text<4>>(head, "AQCA"_cc)); return ok;
        case "AQMI"_cc: return mark_committed(state, head, "AQMI"_cc, TransportBy::Sender);
        case "AQDD"_cc: return mark_committed(state, head, "AQDD"_cc, TransportBy::Recipient);
        case "AQVT"_cc: return handle_supplier_order_carrier_text(state, head, "AQVT"_cc);
        case "AQV2"_cc: return handle_supplier_order_carrier_text(state, head, "AQV2"_cc);
        case "AQTC"_cc:
            if (state.dialog)
                (void)show_delivery_terms(shown<Text<4>>(head, "AQTC"_cc), *state.dialog, "FM01"_cc, "AQPT"_cc);
            return ok;
        case "AQSI"_cc:
        case "AQST"_cc:
        case "AQSN"_cc:
        case "AQSV"_cc: return charges_committed(state);
        case "AQGS"_cc: return agreement_committed(head);
        default: return ok;
    }
}

} // namespace

ErrorCode propose_supplier_order_number(SupplierOrderWindowState& state, const Text<2>& code) {
    FormView* head = order_head_form(state);
    const std::optional<TBTDRecord> type = db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, code);
    if (!type)
        return msg::order_type_missing;
    if (type->kind.get() != DocumentKind::SupplierOrder)
        return msg::order_type_not_supplier_order;
    state.type = type;
    if (!head)
        return ok;
    show(*head, "AQNP"_cc, Int32(proposed_order_number(*type)));
    show(*head, "AQSU"_cc, type->suffix);
    show(*head, "AQCA"_cc, type->stock_causal);
    apply_supplier_order_warehouse_causal(*head, type->stock_causal);
    return ok;
}

void start_supplier_order_head(SupplierOrderWindowState& state, bool duplicate) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    // The internal number is the database's; the window shows the next one as a proposal.
    show(*head, "AQNI"_cc, Int32(next_status_number(&SystemStatus::last_supplier_order)));
    if (duplicate) {
        sum_supplier_order_charges(state);
        return;
    }
    Text<2> type = shown<Text<2>>(*head, "AQTX"_cc);
    if (type.is_blank()) {
        // The first type of the orders to suppliers, as the list of types shows them.
        TBTDRecord first;
        db::Scan<TBTDRecord> types(DocumentTypeKey::by_code);
        for (const TBTDRecord& candidate : types)
            if (candidate.kind.get() == DocumentKind::SupplierOrder) {
                first = candidate;
                break;
            }
        (void)types.status();
        type = first.code;
    }
    if (!type.is_blank() && propose_supplier_order_number(state, type).succeeded())
        show(*head, "AQTX"_cc, type);
    show(*head, "AQDT"_cc, state.today.is_set() ? state.today : DTToday());
    show_company_addresses(*head);
    sum_supplier_order_charges(state);
}

FieldProc supplier_order_head_field_proc(SupplierOrderWindowState& state) {
    ArchiveDesc* archive = state.archive;
    return [archive](FieldCall& call) -> ErrorCode {
        if (!archive)
            return ok;
        return handle_supplier_order_head_field(supplier_order_state(*archive), call);
    };
}

void show_invoicing_vat_number(const SupplierOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    const Text<6> code = shown<Text<6>>(*head, "AQFF"_cc);
    if (!code.is_blank()) {
        const std::optional<DBCFRecord> party = find_party(code);
        show(*head, "AQPX"_cc, party ? party->vat_number : Text<12>());
        return;
    }
    const TBUTRecord& company = session().company;
    const bool company_invoiced = shown<Text<40>>(*head, "AQFY"_cc) == company.name;
    show(*head, "AQPX"_cc, company_invoiced ? company.vat_number : Text<12>());
}
