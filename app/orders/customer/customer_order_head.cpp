// The head page of the window of the orders from customers: a new order's internal number, type, number and date;
// the customer with all that it brings, and the place of delivery; the agent of the rows; the payment term with the
// instalments and the charges; the global discount with the rows' amounts that follow; the warehouse causal, the
// carriers and who carries the goods; the advance invoices; the review; and the customer's credit.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/customer/customer_order_state.h"
#include "app/orders/order_class_prices.h"
#include "app/orders/order_head.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/dictionary.h"
#include "app/shell/field_options.h"
#include "app/shell/form_codes.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/instalments.h"
#include "records/sales/dbag.h"
#include "records/sales/dbdf.h"
#include "records/tables/tbcc.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbve.h"
#include "resources/archives/lookups.h"
#include "resources/orders/customer_orders.h"
#include "resources/orders/order_rows.h"
#include "resources/sales/document_head.h"

#include <array>

namespace {

// Drives the head page of a customer order. Events reach handle_order_head_field, which handles
// the credit state and the common record events first, then the filling of the page, and last the
// field that was committed. Most values live in the form itself and are read with shown and
// written with show, while the window state keeps the type, the payment term, the transport mark
// and the row entries. Changes run downwards: discounts and expenses first, then the rows or sums
// that use them, then the totals. The functions outside the namespace find the head page
// themselves.
constexpr FourCharCode orders = "DBOR"_cc;

constexpr AddressFields customer_address{"ORDY"_cc, "ORDS"_cc, "ORIN"_cc, "ORLO"_cc, "ORCP"_cc, "ORPR"_cc, "ORPI"_cc};
// The delivery address names six fields where the customer's names seven, leaving the last member
// at its default.
constexpr AddressFields delivery{"ORRD"_cc, "ORRX"_cc, "ORID"_cc, "ORLD"_cc, "ORCD"_cc, "ORPD"_cc};
/// The customer edition's references of the place of delivery.
constexpr std::array<FourCharCode, 4> delivery_references = {"ORA1"_cc, "ORTK"_cc, "ORNO"_cc, "ORA2"_cc};

bool status_checks(SalesCheckFlags flag) { return has(session().status.sales_checks.get(), flag); }

// add_amount_pair adds into its last argument, so the sum starts as a copy of the first amount and
// both inputs stay unchanged.
AmountPair pair_sum(const CompanyRules& rules, const AmountPair& a, const AmountPair& b) {
    AmountPair sum = a;
    add_amount_pair(rules, b, sum);
    return sum;
}

/// The warehouse causal's warehouses, deposit titles, transport reason and "to invoice" mark. With a proposed
/// document type, only a causal that suits the type's kind fills them (msg::causal_does_not_fit_document otherwise).
ErrorCode apply_order_warehouse_causal(FormView& head, const Text<4>& code, const TBTDRecord* document_type) {
    const std::optional<TBCMRecord> causal =
        code.is_blank() ? std::nullopt : db::find_coded<TBCMRecord>(StockCausalKey::by_code, code);
    // A blank or unknown code is no error here: the fields keep what they show.
    if (!causal)
        return ok;
    // The check stands before the first field is written, so a refused causal leaves the page as
    // it was. A null type skips it.
    if (document_type)
        TRY(check_causal_for_doc_type(document_type->kind.get(), *causal, false));
    show(head, "ORCT"_cc, causal->transport_reason);
    show(head, "ORME"_cc, causal->entry_warehouse);
    show(head, "ORMU"_cc, causal->exit_warehouse);
    show(head, "ORDE"_cc, causal->entry_deposit);
    show(head, "ORDU"_cc, causal->exit_deposit);
    show(head, "ORBF"_cc, causal->is_to_invoice);
    return ok;
}

/// The document type that the order proposes for its fulfilment, when it is fulfilled into a document.
std::optional<TBTDRecord> proposed_document_type(FormView& head) {
    // A value of 1 means fulfilment without a document, so a type code still standing in ORDX is
    // ignored.
    if (shown<Int16>(head, "ORTE"_cc).get() == 1)
        return std::nullopt;
    const Text<2> code = shown<Text<2>>(head, "ORDX"_cc);
    return code.is_blank() ? std::nullopt : db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, code);
}

/// The totals, then the instalments under the head's payment term, shown.
void refresh_all(CustomerOrderWindowState& state) { refresh_order_totals_and_instalments(state); }

/// The global discount as typed or brought: remembered, and every row's amounts and the totals again.
void take_global_discount(CustomerOrderWindowState& state, const DiscountText& discount) {
    // The discount must be in the state before the rows are recomputed, and the rows must be done
    // before the totals that add them up.
    set_order_global_discount(state, discount);
    recompute_order_row_entries(state);
    refresh_all(state);
    refresh_order_row_detail(state, current_order_row(state));
}

/// Every row with an article priced by the class again: a net price of the class takes the row's price, its
/// discount otherwise; without a class the rows lose their discounts.
void reprice_rows(CustomerOrderWindowState& state, const Text<6>& customer, bool has_class) {
    // Values still only on the page are taken into the entries first; otherwise the repricing
    // would work on old values and the redraw below would overwrite what was typed.
    take_order_rows_from_page(state);
    for (int row = 0; row < customer_order_rows; ++row) {
        CustomerOrderRowEntry& entry = order_row_entry(state, row);
        if (entry.is_blank())
            continue;
        // The class changes the price or discount, and the recompute that follows brings the
        // amounts into line. Its answer is ignored, so one row that fails does not stop the
        // others.
        reprice_row_by_class<CustomerOrderSide>(entry, customer, has_class);
        (void)recompute_order_row_entry(state, row);
    }
    redraw_order_rows_page(state);
    refresh_order_row_detail(state, current_order_row(state));
}

/// After the customer changed: its discount class, and the rows repriced unless the user declines.
void apply_customer_discount_class(CustomerOrderWindowState& state, const DBCFRecord& customer) {
    // The first function tells whether there are rows to reprice, the second reprices them. Both
    // capture by reference, so they may be used only while this call lasts.
    apply_party_discount_class<CustomerOrderSide>(
        state, customer, [&state] { return order_has_rows(state); },
        [&state, &customer](bool has_class) { reprice_rows(state, customer.code, has_class); });
}

/// The payment term into the state, with its instalments, collection charges and the bar's buttons.
void apply_order_payment_term(CustomerOrderWindowState& state, const Text<8>& code) {
    // Stored before anything else because show_order_collection_charges reads the term from the
    // state. An unknown code leaves no term, just as a blank one does.
    state.payment_term = code.is_blank() ? std::nullopt : db::find_coded<TBPGRecord>(PaymentTermKey::by_code, code);
    (void)compute_order_instalments(state, code);
    show_order_collection_charges(state);
    set_order_extra_buttons_state(state);
    show_order_instalments(state);
}

ErrorCode customer_chosen(CustomerOrderWindowState& state, FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "ORCF"_cc);
    // Clearing the customer empties both addresses and the delivery code. The terms, bank,
    // discount and rows that an earlier customer brought stay as they are.
    if (code.is_blank()) {
        blank_address(head, customer_address);
        (void)FMSetFieldAndUpdate(head, "ORKD"_cc, nullptr);
        blank_address(head, delivery);
        if (is_customer_edition())
            state.customer_reference = Text<10>();
        return ok;
    }
    const std::optional<DBCFRecord> found = find_party(code);
    // An unknown code changes nothing on the page and is not refused here.
    if (!found)
        return ok;
    const DBCFRecord& customer = *found;
    // With this check on, the agent comes from the place of delivery, so the customer's agent is
    // shown only where the customer is also that place.
    const bool agent_of_delivery = status_checks(SalesCheckFlags::AgentOfDestination);
    state.customer_vat_code = party_vat_code(customer);
    show_party_address(head, customer_address, customer);
    if (!agent_of_delivery)
        show(head, "ORAG"_cc, customer.agent);
    show(head, "ORPG"_cc, customer.payment_term);
    show(head, "ORCB"_cc, customer.bank);
    show(head, "ORBA"_cc, customer.company_bank);
    show(head, "ORVA"_cc, customer.currency);
    show(head, "ORCU"_cc, customer.invoice_office);
    const std::optional<TBSCRecord> discount =
        customer.discount.is_blank() ? std::nullopt
                                     : db::find_coded<TBSCRecord>(DiscountKey::by_code, customer.discount);
    // A customer without a discount, or with a code not found, gives an empty one, which removes
    // the discount of the customer chosen before.
    const DiscountText global = discount ? discount->expression : DiscountText();
    show(head, "ORCS"_cc, global);
    // Must be on the page before the payment term is applied, because the collection charges are
    // computed from this field.
    show(head, "ORAS"_cc, customer.pays_charges);
    show(head, "ORRG"_cc, customer.groups_delivery_notes);
    const TransportChargeMode mode = session().status.transport_charge_mode.get();
    // In the other modes the transport charge already on the page is kept.
    if (to_underlying(mode) == 0 || mode == TransportChargeMode::PerCustomer)
        show(head, "ORST"_cc, customer.transport_charges);
    show(head, "ORTC"_cc, customer.delivery_term);
    if (state.dialog)
        (void)show_delivery_terms(customer.delivery_term, *state.dialog, "FM01"_cc, "ORPT"_cc);
    // Only a carrier that is found changes the transport mark; without one, the mark and the
    // carrier's text stay as they were.
    if (const std::optional<TBVERecord> carrier =
            customer.carrier.is_blank() ? std::nullopt
                                        : db::find_coded<TBVERecord>(CarrierKey::by_code, customer.carrier)) {
        show(head, "ORVT"_cc, carrier->description);
        state.transport_by = TransportBy::Carrier;
    }
    show(head, "ORLS"_cc, customer.price_list);
    // A delivery place already chosen survives a change of customer. Only a blank one is filled
    // with the customer's own code and address.
    if (shown<Text<6>>(head, "ORKD"_cc).is_blank()) {
        show(head, "ORKD"_cc, customer.code);
        if (agent_of_delivery)
            show(head, "ORAG"_cc, customer.agent);
        show_delivery_address(head, delivery, customer);
    }
    // The customer may have brought a new transport charge, so the expenses are summed before the
    // totals are refreshed.
    sum_order_expenses(state);
    // The customer's discount reaches the rows' net prices as well as the totals.
    set_order_global_discount(state, global);
    // Needed although a repricing may follow, since the user can decline that one and the rows
    // must carry the new global discount all the same.
    recompute_order_row_entries(state);
    (void)refresh_order_totals(state);
    // Applying the term rewrites the collection charges and the sum of expenses, and the discount
    // class may reprice rows. Both come after the first refresh of the totals, hence the second
    // one below.
    apply_order_payment_term(state, customer.payment_term);
    apply_customer_discount_class(state, customer);
    (void)refresh_order_totals(state);
    // Placed after the last refresh because the credit state is computed from the order's total.
    // Passing the record spares reading the customer again.
    set_order_credit_state(state, &customer);
    if (is_customer_edition())
        state.customer_reference = customer.counterpart_account;
    show(head, "ORMT"_cc, customer.transport_mode);
    show(head, "ORTC"_cc, customer.delivery_term);
    // The tax code check comes last, so its answer reaches the user with the page already filled.
    if (status_checks(SalesCheckFlags::TaxCodes))
        return check_cf_tax_codes(customer);
    return ok;
}

ErrorCode delivery_chosen(FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "ORKD"_cc);
    // A blank place clears the address, and its references too in the customer edition, but leaves
    // the agent.
    if (code.is_blank()) {
        blank_address(head, delivery);
        if (is_customer_edition())
            blank_fields(head, delivery_references);
        return ok;
    }
    // A code that no customer has fills nothing, as the lookup of a customer does.
    const std::optional<DBCFRecord> party = find_party(code);
    if (!party)
        return ok;
    show_delivery_address(head, delivery, *party);
    if (status_checks(SalesCheckFlags::AgentOfDestination))
        show(head, "ORAG"_cc, party->agent);
    if (is_customer_edition()) {
        show(head, "ORA1"_cc, party->contact);
        show(head, "ORTK"_cc, party->contact_telephone);
        show(head, "ORNO"_cc, party->contact_email);
        show(head, "ORA2"_cc, Text<40>(party->note.view()));
    }
    return ok;
}

/// A new agent goes to every row that has none; by the agents' commission modes their commissions follow.
ErrorCode agent_committed(CustomerOrderWindowState& state, FormView& head) {
    const Text<4> agent = shown<Text<4>>(head, "ORAG"_cc);
    // A blank or unknown agent is accepted without touching the rows.
    if (agent.is_blank() || !db::find_coded<DBAGRecord>(AgentKey::by_code, agent))
        return ok;
    const CommissionMode mode = session().status.commission_mode.get();
    const bool recompute = mode == CommissionMode::PerAgent || mode == CommissionMode::PerAgentWithCategory;
    for (CustomerOrderRowEntry& entry : state.entries) {
        // Rows that already have an agent keep it. With three rows in use whose agents are blank,
        // B and blank, the first and third take the new one.
        if (!entry.in_use() || !entry.agent.is_blank())
            continue;
        entry.agent = agent;
        // In the other commission modes the row receives the agent but its commission is not
        // recomputed.
        if (recompute)
            compute_order_row_commission(state, entry, nullptr);
    }
    refresh_order_row_detail(state, current_order_row(state));
    return ok;
}

ErrorCode causal_committed(FormView& head) {
    const std::optional<TBTDRecord> type = proposed_document_type(head);
    // No type can mean that no document is proposed, or that the code was not found. Only the
    // second is an error, so ORTE and ORDX are read again to tell them apart.
    if (shown<Int16>(head, "ORTE"_cc).get() != 1 && !shown<Text<2>>(head, "ORDX"_cc).is_blank() && !type)
        return msg::code_not_found;
    return apply_order_warehouse_causal(head, shown<Text<4>>(head, "ORCA"_cc), type ? &*type : nullptr);
}

ErrorCode payment_committed(CustomerOrderWindowState& state, FormView& head) {
    const Text<8> term = shown<Text<8>>(head, "ORPG"_cc);
    // The term is checked against the customer before it is applied, so a refused one leaves the
    // state's term, the instalments and the charges alone.
    TRY(check_tbpg_for_dbcf(term, shown<Text<6>>(head, "ORCF"_cc)));
    apply_order_payment_term(state, term);
    return ok;
}

ErrorCode expenses_committed(CustomerOrderWindowState& state) {
    // The expenses go first because the totals are refreshed from their result.
    sum_order_expenses(state);
    refresh_all(state);
    return ok;
}

/// An advance invoice by its internal number: its number, suffix, date, taxable amount, VAT code and VAT.
ErrorCode advance_committed(CustomerOrderWindowState& state, FormView& head, bool second) {
    const std::int32_t number = shown<Int32>(head, second ? "ORN2"_cc : "ORN1"_cc).get();
    // Zero looks up no invoice and leaves the other advance fields as they are; the totals below
    // are still refreshed.
    if (number != 0) {
        DBDFRecord invoice;
        // A result of zero or less covers both an invoice not found and a read that failed. Either
        // way the answer comes before any field is written.
        if (db::value_or_reported(db::find(invoice, FiscalDocumentKey::by_number, Int32(number))) <= 0)
            return msg::code_not_found;
        show(head, second ? "ORF2"_cc : "ORF1"_cc, invoice.number);
        show(head, second ? "ORU2"_cc : "ORU1"_cc, invoice.suffix);
        show(head, second ? "ORD2"_cc : "ORD1"_cc, invoice.date);
        show(head, second ? "ORM2"_cc : "ORM1"_cc, invoice.first_vat_taxable);
        show(head, second ? "ORC2"_cc : "ORC1"_cc, invoice.first_vat_code);
        show(head, second ? "ORX2"_cc : "ORX1"_cc, invoice.first_vat);
    }
    show_order_advance_totals(state);
    (void)refresh_order_totals(state);
    return ok;
}

// For amounts corrected by hand: the invoice is not read again, so the typed taxable amount or VAT
// stands.
ErrorCode advance_amount_committed(CustomerOrderWindowState& state) {
    show_order_advance_totals(state);
    (void)refresh_order_totals(state);
    return ok;
}

// ORMI is the sender's mark and ORTD the recipient's, while ORVT and ORV2 hold the texts of the
// two carriers.
constexpr TransportMarkFields transport_marks{"ORMI"_cc, "ORTD"_cc, "ORVT"_cc, "ORV2"_cc};

/// A mark of who carries the goods: the sender's or the recipient's "X", or a carrier's text.
ErrorCode mark_committed(CustomerOrderWindowState& state, FormView& head, FourCharCode field, TransportBy mark) {
    return commit_transport_mark(state.transport_by, head, transport_marks, field, mark);
}

/// "=" and a carrier's code in a carrier's text: the carrier's name in its place and its code beside it, once the
/// carrier may take the transport.
ErrorCode handle_order_carrier_text(CustomerOrderWindowState& state, FormView& head, FourCharCode text,
                                    FourCharCode code_field) {
    const Text<50> typed = shown<Text<50>>(head, text);
    // The two characters after the sign are the code, so "=07" looks up carrier 07. When no
    // carrier has it, the text goes on to be treated as an ordinary typed one.
    if (typed[0] == '=') {
        const Text<2> code(typed.view().substr(1, 2));
        if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, code)) {
            // The change of transport is decided before anything is written; a refusal returns
            // with the mark, the text and the code unchanged.
            const TransportAnswer answer =
                transport_after_mark(state.transport_by, TransportBy::Carrier, carrier->description.is_blank(), false);
            TRY(answer.answer);
            state.transport_by = answer.by;
            show(head, text, carrier->description);
            show(head, code_field, carrier->code);
            // The typed text has been replaced by the carrier's name, so the answer asks for the
            // field to be drawn again.
            return field_answer::rerender;
        }
    }
    return mark_committed(state, head, text, TransportBy::Carrier);
}

ErrorCode carrier_code_committed(CustomerOrderWindowState& state, FormView& head, FourCharCode code_field,
                                 FourCharCode text) {
    const Text<2> code = shown<Text<2>>(head, code_field);
    // A blank code empties the text and a known one shows the carrier's name; an unknown code
    // leaves the text alone.
    if (code.is_blank())
        show(head, text, Text<50>());
    else if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, code))
        show(head, text, carrier->description);
    // From here the code follows the path of a typed text, so the transport mark is settled by the
    // same rules.
    return handle_order_carrier_text(state, head, text, code_field);
}

ErrorCode agreement_committed(CustomerOrderWindowState& state, FormView& head) {
    const AgreementCheck check = check_dbac_limits(shown<Text<16>>(head, "ORGS"_cc), shown<DayNumber>(head, "ORDT"_cc),
                                                   shown<Text<6>>(head, "ORCF"_cc), AgreementParty::Customer);
    // The commission category is kept only when the check succeeds; otherwise the answer is
    // returned and the earlier class remains.
    if (check.answer.succeeded())
        state.agreement_class = check.commission_category;
    return check.answer;
}

/// The first type of the fiscal documents that an order is fulfilled into, as the list of types shows them.
Text<2> first_document_type() {
    db::Scan<TBTDRecord> types(DocumentTypeKey::by_code);
    Text<2> first;
    for (const TBTDRecord& candidate : types) {
        const DocumentKind kind = candidate.kind.get();
        // The test relies on the order of the DocumentKind values and includes both ends. The scan
        // runs by code and stops at the first match; with no match the result is blank.
        if (kind >= DocumentKind::DeliveryNote && kind <= DocumentKind::InvoiceReceipt) {
            first = candidate.code;
            break;
        }
    }
    (void)types.status();
    return first;
}

/// The whole page shown: a new order's proposals, and a stored one's fields that follow its values.
void fill_page(CustomerOrderWindowState& state, FormView& head) {
    const int record = get_record_state(orders);
    // A duplicate gets a new internal number like a new order, but keeps its copied head values
    // and only has its credit state computed again.
    if (record == record_state::new_record || record == record_state::duplicate) {
        // The internal number is the database's; the window shows the next one as a proposal.
        show(head, "ORNI"_cc, Int32(next_order_internal_number()));
        if (record == record_state::new_record) {
            Text<2> type = shown<Text<2>>(head, "ORTX"_cc);
            if (type.is_blank())
                type = first_customer_order_type();
            // The document proposed for the fulfilment is the first of the fiscal documents' types.
            if (shown<Text<2>>(head, "ORDX"_cc).is_blank())
                show(head, "ORDX"_cc, first_document_type());
            // When the proposal fails, the type is not written to the page, but the other defaults
            // below are.
            if (!type.is_blank() && propose_order_number(state, type).succeeded()) {
                show(head, "ORTX"_cc, type);
                show(head, "ORIC"_cc, Stored<YesNo>(YesNo::No));
            }
            show(head, "ORGO"_cc, Stored<YesNo>(YesNo::Yes));
            show(head, "OREP"_cc, Stored<YesNo>(YesNo::Yes));
            show(head, "ORGP"_cc, Stored<YesNo>(YesNo::No));
            // The day held in the state takes precedence; the system's day is used only when that
            // one is not set.
            show(head, "ORDT"_cc, state.today.is_set() ? state.today : DTToday());
            show(head, "ORTE"_cc, Int16(2));
            // Passes back the document type now on the page, so the call sets the field's option
            // without changing its value.
            set_proposed_document_field_option(state, 2, shown<Text<2>>(head, "ORDX"_cc));
            show(head, "ORSF"_cc, Stored<OrderCreditState>(OrderCreditState::WithinCredit));
        } else {
            // Null makes the function read the customer from the page, where the duplicate's code
            // already stands.
            set_order_credit_state(state, nullptr);
        }
    } else {
        // A stored order keeps its values; only the options of the fields that depend on them are
        // set.
        set_order_pa_document_field_option(state, shown<Text<4>>(head, "ORCN"_cc));
    }
    sum_order_expenses(state);
    set_order_actions_field_option(state);
}

ErrorCode handle_order_head_field(CustomerOrderWindowState& state, FieldCall& call) {
    FormView& head = call.view;
    // Comes before the common events, which may end the handling at once and would then leave the
    // credit state out of date.
    if (call.n == field_event::leaving || call.n == field_event::selection)
        set_order_credit_state(state, nullptr);
    if (const std::optional<ErrorCode> common = record_page_event(call, orders))
        return *common;
    if (call.n == field_event::reformatted) {
        fill_page(state, head);
        return ok;
    }
    // The negative events not handled above stop here; zero and positive ones go on to the field's
    // own handler.
    if (call.n < 0)
        return ok;
    switch (call.code) {
        case "ORCF"_cc: return customer_chosen(state, head);
        case "ORKD"_cc: return delivery_chosen(head);
        case "ORAG"_cc: return agent_committed(state, head);
        case "ORTX"_cc: return propose_order_number(state, shown<Text<2>>(head, "ORTX"_cc));
        case "ORCA"_cc: return causal_committed(head);
        // With a value of 1 the first type is looked up but not shown; the field is only
        // protected.
        case "ORTE"_cc:
            // Fulfilled into a document again, the order proposes the first type of the documents.
            set_proposed_document_field_option(state, shown<Int16>(head, "ORTE"_cc).get(), first_document_type());
            return ok;
        case "ORCN"_cc: set_order_pa_document_field_option(state, shown<Text<4>>(head, "ORCN"_cc)); return ok;
        case "ORPG"_cc: return payment_committed(state, head);
        case "ORCS"_cc:
            return commit_global_discount(head, call.code,
                                          [&](const DiscountText& taken) { take_global_discount(state, taken); });
        case "ORGS"_cc: return agreement_committed(state, head);
        case "ORAS"_cc:
            // Who pays the charges affects the collection charges, so they are computed again
            // before the totals.
            show_order_collection_charges(state);
            (void)refresh_order_totals(state);
            return ok;
        // A collection charge typed into ORSN is summed as typed. It lasts until the customer, the
        // payment term or ORAS changes, when show_order_collection_charges writes over it.
        case "ORSI"_cc:
        case "ORST"_cc:
        case "ORSN"_cc:
        case "ORSV"_cc: return expenses_committed(state);
        case "ORN1"_cc: return advance_committed(state, head, false);
        case "ORN2"_cc: return advance_committed(state, head, true);
        case "ORM1"_cc:
        case "ORM2"_cc:
        case "ORX1"_cc:
        case "ORX2"_cc: return advance_amount_committed(state);
        case "ORVE"_cc: return carrier_code_committed(state, head, "ORVE"_cc, "ORVT"_cc);
        case "ORVV"_cc: return carrier_code_committed(state, head, "ORVV"_cc, "ORV2"_cc);
        case "ORVT"_cc: return handle_order_carrier_text(state, head, "ORVT"_cc, "ORVE"_cc);
        case "ORV2"_cc: return handle_order_carrier_text(state, head, "ORV2"_cc, "ORVV"_cc);
        case "ORMI"_cc: return mark_committed(state, head, "ORMI"_cc, TransportBy::Sender);
        case "ORTD"_cc: return mark_committed(state, head, "ORTD"_cc, TransportBy::Recipient);
        case "ORTC"_cc:
            if (state.dialog)
                (void)show_delivery_terms(shown<Text<4>>(head, "ORTC"_cc), *state.dialog, "FM01"_cc, "ORPT"_cc);
            return ok;
        case "ORE1"_cc: set_order_actions_field_option(state); return ok;
        default: return ok;
    }
}

} // namespace

// Blank when no type has that kind, in which case fill_page proposes neither a type nor an order
// number.
Text<2> first_customer_order_type() {
    // The first type of the orders from customers, as the list of types shows them.
    db::Scan<TBTDRecord> types(DocumentTypeKey::by_code);
    Text<2> first;
    for (const TBTDRecord& candidate : types)
        if (candidate.kind.get() == DocumentKind::CustomerOrder) {
            first = candidate.code;
            break;
        }
    (void)types.status();
    return first;
}

void show_order_advance_totals(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    const CompanyRules rules = company_rules();
    // A taxable amount of 100 with VAT of 22 shows 122; each advance has its own total.
    show(*head, "ORT1"_cc, pair_sum(rules, shown<AmountPair>(*head, "ORM1"_cc), shown<AmountPair>(*head, "ORX1"_cc)));
    show(*head, "ORT2"_cc, pair_sum(rules, shown<AmountPair>(*head, "ORM2"_cc), shown<AmountPair>(*head, "ORX2"_cc)));
}

void sum_order_expenses(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    const CompanyRules rules = company_rules();
    // The sum starts from ORSI and the loop adds the other three: 10, 5, 2 and 0 show 17.
    AmountPair total = shown<AmountPair>(*head, "ORSI"_cc);
    for (const FourCharCode field : {"ORST"_cc, "ORSN"_cc, "ORSV"_cc})
        add_amount_pair(rules, shown<AmountPair>(*head, field), total);
    show(*head, "ORTS"_cc, total);
    // The detail page repeats the total, and is skipped when there is none.
    if (FormView* detail = order_detail_form(state))
        show(*detail, "ORTS"_cc, total);
}

void show_order_collection_charges(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    // Stays empty without a term or when no charge is computed. It is shown all the same, which
    // clears the charge of an earlier term.
    AmountPair charges;
    if (state.payment_term) {
        const TBPGRecord& term = *state.payment_term;
        if (const std::optional<AmountPair> computed =
                calc_collection_charges(company_rules(), term.kind.get(), term.instalment_count.get(),
                                        shown<Stored<YesNo>>(*head, "ORAS"_cc).get()))
            charges = *computed;
    }
    show(*head, "ORSN"_cc, charges);
    // ORSN is one of the summed expenses, so their sum follows at once; refreshing the order's
    // totals is left to the caller.
    sum_order_expenses(state);
}

void set_order_actions_field_option(CustomerOrderWindowState& state) {
    FormView* head = order_head_form(state);
    if (!head || !state.dialog)
        return;
    // The corrective actions belong to a review that did not pass.
    const bool passed_or_none = shown<Stored<YesNo>>(*head, "ORE1"_cc).get() != YesNo::No;
    // The field opens only when the review says No; with any other value it is protected and
    // hatched.
    set_field_options(*state.dialog, "FM01"_cc, "ORAC"_cc, SlotFlags::Protected | SlotFlags::Hatched, passed_or_none);
}

void set_order_pa_document_field_option(CustomerOrderWindowState& state, const Text<4>& causal) {
    // A blank causal, like an unknown one below, leaves the field's option as it was last set.
    if (!state.dialog || causal.is_blank())
        return;
    const std::optional<TBCCRecord> found = db::find_coded<TBCCRecord>(AccountingCausalKey::by_code, causal);
    if (!found)
        return;
    // Handling values from 3 upwards open the field, so 2 keeps it protected and 3 makes it
    // editable.
    const bool editable = to_underlying(found->open_item_handling.get()) >= 3;
    set_field_options(*state.dialog, "FM01"_cc, "ORAD"_cc, SlotFlags::Protected | SlotFlags::Hatched, !editable);
}

void set_order_credit_state(CustomerOrderWindowState& state, const DBCFRecord* customer) {
    FormView* head = order_head_form(state);
    if (!head)
        return;
    // Declared outside the block because the customer pointer may point into it until the credit
    // state has been computed.
    std::optional<DBCFRecord> read;
    if (!customer) {
        read = find_party(shown<Text<6>>(*head, "ORCF"_cc));
        customer = read ? &*read : nullptr;
    }
    const auto current = shown<Stored<OrderCreditState>>(*head, "ORSF"_cc).get();
    AmountPair total;
    // When the figures cannot be computed, the total keeps its default and the credit state is
    // worked out from that.
    if (const ErrorOr<OrderFigures> figures = compute_customer_order_figures(state); figures.succeeded())
        total = figures.value().total;
    const bool second_currency = session().status.reference_currency.get() != AccountCurrency::Lire;
    const OrderCreditState computed = compute_credit_state(company_rules(), current, customer, total, second_currency);
    show(*head, "ORSF"_cc, Stored<OrderCreditState>(computed));
}

void set_proposed_document_field_option(CustomerOrderWindowState& state, std::int16_t fulfilment_kind,
                                        const Text<2>& document_type) {
    FormView* head = order_head_form(state);
    if (!head || !state.dialog)
        return;
    // An order fulfilled into a stock movement proposes no document.
    set_field_options(*state.dialog, "FM01"_cc, "ORDX"_cc, SlotFlags::Protected, fulfilment_kind == 1);
    // Only kind 2 writes the code. Kind 1 protects the field but leaves its code standing, and
    // proposed_document_type then ignores it.
    if (fulfilment_kind == 2)
        show(*head, "ORDX"_cc, document_type);
}

ErrorCode propose_order_number(CustomerOrderWindowState& state, const Text<2>& code) {
    const std::optional<TBTDRecord> type =
        code.is_blank() ? std::nullopt : db::find_coded<TBTDRecord>(DocumentTypeKey::by_code, code);
    if (!type)
        return msg::customer_order_type_missing;
    // Both refusals come before the state is changed, so a wrong code leaves the previous type in
    // force.
    if (type->kind.get() != DocumentKind::CustomerOrder)
        return msg::order_type_not_customer_order;
    // Kept even when there is no head page to show the proposals on.
    state.type = type;
    FormView* head = order_head_form(state);
    if (!head)
        return ok;
    show(*head, "ORNP"_cc, Int32(proposed_order_number(*type)));
    show(*head, "ORSU"_cc, type->suffix);
    show(*head, "ORCA"_cc, type->stock_causal);
    // The document type is the one on the page at this moment. If the causal does not suit it, the
    // warehouse fields are left alone and the proposal still succeeds.
    const std::optional<TBTDRecord> document = proposed_document_type(*head);
    (void)apply_order_warehouse_causal(*head, type->stock_causal, document ? &*document : nullptr);
    show(*head, "ORCN"_cc, type->accounting_causal);
    set_order_pa_document_field_option(state, type->accounting_causal);
    return ok;
}

FieldProc customer_order_head_field_proc(CustomerOrderWindowState& state) {
    // The returned function keeps the archive and not the state, which it looks up again at each
    // call. It therefore does not depend on this reference, but the archive must outlive it.
    ArchiveDesc* archive = state.archive;
    return [archive](FieldCall& call) -> ErrorCode {
        // Without an archive there is no state to reach, so the event is accepted and nothing is
        // done.
        if (!archive)
            return ok;
        return handle_order_head_field(customer_order_state(*archive), call);
    };
}
