// The pages of the window of the offers to customers: the head with its numbers, customer, addresses, global
// discount, charges and who carries the goods; the rows, whose codes are taken as typed when no article has them; and
// the detail of the current row with the offer's totals, which come from the VAT summary of the orders.
#include "app/archives/archive_windows.h"
#include "app/archives/articles.h"
#include "app/archives/business_tables.h"
#include "app/archives/discounts.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/orders/offers/offer_state.h"
#include "app/orders/order_article_rows.h"
#include "app/orders/order_head.h"
#include "app/orders/order_row_amounts.h"
#include "app/orders/order_vat_summary.h"
#include "app/shell/form_codes.h"
#include "app/shell/popup_lists.h"
#include "app/shell/session_area.h"
#include "app/warehouse/articles/agreements.h"
#include "app/warehouse/articles/article_state.h"
#include "database/database.h"
#include "framework/runtime/dates.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/discounts.h"
#include "records/rules/offer_revisions.h"
#include "records/rules/order_rows.h"
#include "records/rules/stock.h"
#include "records/tables/tbsc.h"
#include "records/tables/tbve.h"
#include "resources/archives/lookups.h"
#include "resources/warehouse/messages.h"

#include <array>
#include <vector>

namespace {

constexpr FourCharCode offers = "DBOF"_cc;

constexpr AddressFields customer_address{"OFDY"_cc, "OFDS"_cc, "OFIN"_cc, "OFLO"_cc, "OFCP"_cc, "OFPR"_cc, "OFPI"_cc};
constexpr AddressFields destination{"OFRD"_cc, "OFRX"_cc, "OFID"_cc, "OFLD"_cc, "OFCD"_cc, "OFPD"_cc};

/// Who carries the goods is marked by the sender's and the recipient's "X" or by a carrier's text; "Modalità di invio"
/// is only how the offer is sent, and keeps its text.
constexpr TransportMarkFields transport_marks{"OFMX"_cc, "OFTD"_cc, "OFVT"_cc, "OFV2"_cc};

// The head page

/// Where the letter goes: the customer's correspondence address when it has one, else its name and address.
void show_correspondence(FormView& head, const DBCFRecord& party) {
    const bool mail = !party.mail_name.is_blank();
    show(head, "OFCE"_cc, mail ? party.mail_name : party.name);
    show(head, "OFCX"_cc, mail ? party.mail_name_2 : party.name_2);
    show(head, "OFCI"_cc, mail ? party.mail_address : party.address);
    show(head, "OFCL"_cc, mail ? party.mail_town : party.town);
    show(head, "OFCY"_cc, mail ? party.mail_postcode : party.postcode);
    show(head, "OFCZ"_cc, mail ? party.mail_province : party.province);
}

void show_delivery_term(OfferWindowState& state, const Text<4>& code) {
    if (DialogObject* dialog = state.archive ? open_record_window(*state.archive).dialog : nullptr)
        (void)show_delivery_terms(code, *dialog, "FM01"_cc, "OFPT"_cc, "OFCT"_cc);
}

/// The global discount as typed or brought: remembered, and every row's amounts and the totals again.
void take_global_discount(OfferWindowState& state, const DiscountText& discount) {
    state.global_discount = discount;
    recompute_offer_row_entries(state);
    refresh_offer_detail(state);
}

/// The customer's carrier carries the goods, unless a mark already gives them to the sender or the recipient.
void take_customer_carrier(OfferWindowState& state, FormView& head, const Text<2>& code) {
    const std::optional<TBVERecord> carrier =
        code.is_blank() ? std::nullopt : db::find_coded<TBVERecord>(CarrierKey::by_code, code);
    if (!carrier)
        return;
    show(head, "OFVE"_cc, carrier->code);
    show(head, "OFVT"_cc, carrier->description);
    if (state.transport_by == TransportBy::None)
        state.transport_by = TransportBy::Carrier;
}

ErrorCode customer_chosen(OfferWindowState& state, FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "OFCF"_cc);
    if (code.is_blank()) {
        blank_address(head, customer_address);
        (void)FMSetFieldAndUpdate(head, "OFKD"_cc, nullptr);
        blank_address(head, destination);
        return ok;
    }
    const std::optional<DBCFRecord> found = find_party(code);
    if (!found)
        return ok;
    const DBCFRecord& customer = *found;
    show_party_address(head, customer_address, customer);
    show(head, "OFAG"_cc, customer.agent);
    show(head, "OFPG"_cc, customer.payment_term);
    show(head, "OFVA"_cc, customer.currency);
    const std::optional<TBSCRecord> discount =
        customer.discount.is_blank() ? std::nullopt
                                     : db::find_coded<TBSCRecord>(DiscountKey::by_code, customer.discount);
    const DiscountText global = discount ? DiscountText(discount->expression.view()) : DiscountText();
    show(head, "OFCS"_cc, global);
    show(head, "OFAS"_cc, customer.pays_charges);
    const TransportChargeMode mode = session().status.transport_charge_mode.get();
    if (mode == TransportChargeMode{} || mode == TransportChargeMode::PerCustomer)
        show(head, "OFST"_cc, customer.transport_charges);
    show(head, "OFTC"_cc, customer.delivery_term);
    show_delivery_term(state, customer.delivery_term);
    take_customer_carrier(state, head, customer.carrier);
    show(head, "OFLS"_cc, customer.price_list);
    show(head, "OFAT"_cc, Text<80>(customer.contact.view()));
    show_correspondence(head, customer);
    if (shown<Text<6>>(head, "OFKD"_cc).is_blank()) {
        show(head, "OFKD"_cc, customer.code);
        show_delivery_address(head, destination, customer);
    }
    show(head, "OFMT"_cc, customer.transport_mode);
    sum_offer_expenses(state);
    take_global_discount(state, global);
    return ok;
}

ErrorCode destination_chosen(FormView& head) {
    const Text<6> code = shown<Text<6>>(head, "OFKD"_cc);
    if (code.is_blank()) {
        blank_address(head, destination);
        return ok;
    }
    // A code that no customer has fills nothing, as the lookup of a customer does.
    if (const std::optional<DBCFRecord> party = find_party(code)) {
        show_party_address(head, destination, *party);
    }
    return ok;
}

ErrorCode expenses_committed(OfferWindowState& state) {
    sum_offer_expenses(state);
    refresh_offer_detail(state);
    return ok;
}

/// A carrier's code names its carrier in the text beside it, which then carries the goods; a blank code blanks it.
ErrorCode carrier_code_committed(OfferWindowState& state, FormView& head, FourCharCode code_field, FourCharCode text) {
    const Text<2> code = shown<Text<2>>(head, code_field);
    if (code.is_blank())
        show(head, text, Text<50>());
    else if (const std::optional<TBVERecord> carrier = db::find_coded<TBVERecord>(CarrierKey::by_code, code))
        show(head, text, carrier->description);
    return commit_transport_mark(state.transport_by, head, transport_marks, text, TransportBy::Carrier);
}

/// The whole page shown: a new offer's proposals, a copy's new numbers, and what follows a stored one's values.
void fill_page(OfferWindowState& state, FormView& head) {
    const int record = get_record_state(offers);
    if (record == record_state::new_record || record == record_state::duplicate) {
        // The internal number is the database's; the window shows the next one as a proposal.
        show(head, "OFNI"_cc, Int32(next_offer_internal_number()));
        if (record == record_state::new_record) {
            show(head, "OFOX"_cc, Int16(1));
            show(head, "OFTX"_cc, Int16(1));
            propose_offer_number(head, 1);
            const DayNumber today = state.today.is_set() ? state.today : DTToday();
            show(head, "OFDT"_cc, today);
            show(head, "OFDR"_cc, today);
            show(head, "OFRR"_cc, today);
            show(head, "OFSO"_cc, Stored<OfferState>(OfferState::Open));
        }
        show(head, "OFUR"_cc, Stored<YesNo>(YesNo::Yes));
        show(head, "OFRE"_cc, Text<16>(next_revision_code(std::nullopt, RevisionStep::Next, Text<16>{}.size())));
    } else if (const DBOFRecord* stored = state.archive ? state.archive->record_as<DBOFRecord>() : nullptr) {
        show(head, "OFTX"_cc,
             Int16(static_cast<std::int16_t>(std::max(find_code_in_list("l_tp"_cc, stored->document_type.view()), 0))));
    }
    sum_offer_expenses(state);
    set_offer_actions_field_option(state);
}

ErrorCode handle_offer_head_field(OfferWindowState& state, FieldCall& call) {
    FormView& head = call.view;
    if (const std::optional<ErrorCode> common = record_page_event(call, offers))
        return *common;
    if (call.n == field_event::reformatted) {
        fill_page(state, head);
        return ok;
    }
    if (call.n < 0)
        return ok;
    switch (call.code) {
        case "OFTX"_cc: propose_offer_number(head, shown<Int16>(head, "OFTX"_cc).get()); return ok;
        case "OFCF"_cc: return customer_chosen(state, head);
        case "OFKD"_cc: return destination_chosen(head);
        case "OFSI"_cc:
        case "OFST"_cc:
        case "OFSN"_cc:
        case "OFSV"_cc: return expenses_committed(state);
        case "OFCS"_cc:
            return commit_global_discount(head, call.code,
                                          [&](const DiscountText& taken) { take_global_discount(state, taken); });
        case "OFE1"_cc: set_offer_actions_field_option(state); return ok;
        case "OFMX"_cc:
            return commit_transport_mark(state.transport_by, head, transport_marks, call.code, TransportBy::Sender);
        case "OFTD"_cc:
            return commit_transport_mark(state.transport_by, head, transport_marks, call.code, TransportBy::Recipient);
        case "OFVT"_cc:
        case "OFV2"_cc:
            return commit_transport_mark(state.transport_by, head, transport_marks, call.code, TransportBy::Carrier);
        case "OFTC"_cc: show_delivery_term(state, shown<Text<4>>(head, "OFTC"_cc)); return ok;
        case "OFVE"_cc: return carrier_code_committed(state, head, "OFVE"_cc, "OFVT"_cc);
        case "OFVV"_cc: return carrier_code_committed(state, head, "OFVV"_cc, "OFV2"_cc);
        default: return ok;
    }
}

// The rows page

void clear_article_figures(OfferRowEntry& entry) {
    const OfferRowEntry cleared;
    entry.alternative_code = cleared.alternative_code;
    entry.stock = entry.available = entry.on_customer_orders = entry.on_supplier_orders = Quantity{};
    entry.minimum_quantity = Quantity{};
    entry.article_id = 0;
}

/// A code typed: left alone when it marks a descriptive row or no article has it; else the row takes the article's
/// own code, followed to the one that a linked article stands for, and its record id. Nothing else of the article
/// comes into the row: the user writes the offer's description, price and VAT.
ErrorCode article_typed(OfferWindowState& state, FieldCall& call, int row) {
    (void)QRMUpdate_Local_Systatus(session().status);
    OfferRowEntry& entry = offer_row_entry(state, row);
    Text<16> code = entry.shown.ryca;
    entry.flags = entry.flags.get() | OrderEntryFlags::InUse;
    if (code[0] == '#')
        return ok;
    if (code.is_blank()) {
        clear_article_figures(entry);
        if (repeats_order_articles())
            FMSetFieldReply(call.view, 0);
        return ok;
    }
    DBMGRecord article;
    if (!find_dbmg_by_any_code(code, article)) {
        // A code of the user's own: the row is not any article's, and keeps nothing of one typed before.
        clear_article_figures(entry);
        return ok;
    }
    // A ring of linked articles, or one whose article is gone, is refused: it would be followed for ever.
    TRY(follow_primary_articles(code, article));
    const RecordId id = db::value_or_reported(db::find(article, ArticleKey::by_code, article.code));
    if (id < 1)
        return msg::code_not_found;
    entry.shown.ryca = article.code;
    take_offer_article_figures(state, entry, article, id);
    if (repeats_order_articles() &&
        (article.type.get() == ArticleType::Standard || article.type.get() == ArticleType{})) {
        Quantity ordered = entry.shown.ryqt;
        add_quantity(company_rules(), one_order_unit(), ordered);
        entry.shown.ryqt = ordered;
        (void)recompute_offer_row_entry(state, row);
        FMSetFieldReply(call.view, offer_row_fields);
    }
    return ok;
}

/// A VAT code typed gives the row its rate; a blank one leaves the row outside the VAT summary.
void vat_code_typed(OfferWindowState& state, int row) {
    OfferRowEntry& entry = offer_row_entry(state, row);
    const Text<4> code = entry.shown.ryci;
    entry.vat_rate = code.is_blank() ? Percent{} : get_vat_rate(code);
    entry.flags = code.is_blank() ? entry.flags.get() & ~OrderEntryFlags::HasVatCode
                                  : entry.flags.get() | OrderEntryFlags::HasVatCode;
}

ErrorCode figure_typed(OfferWindowState& state, int row) {
    OfferRowEntry& entry = offer_row_entry(state, row);
    const OfferRowEntry before = entry;
    if (const ErrorCode amounts = recompute_offer_row_entry(state, row); amounts.failed()) {
        // The field keeps what was typed, to be corrected.
        const OfferRowsRow typed = entry.shown;
        entry = before;
        entry.shown = typed;
        return amounts;
    }
    entry.quantity = entry.shown.ryqt;
    return ok;
}

ErrorCode discount_typed(OfferWindowState& state, int row, bool& rewritten) {
    OfferRowEntry& entry = offer_row_entry(state, row);
    Amount value;
    DiscountText looked_up;
    const ErrorCode parsed = parse_discount_expression(entry.shown.rysc.view(), value, &looked_up);
    TRY(parsed);
    rewritten = parsed.value() == discount_kind::percentage_from_table.value();
    if (rewritten)
        entry.shown.rysc = DiscountText(looked_up.view());
    return figure_typed(state, row);
}

ErrorCode handle_offer_row_field(OfferWindowState& state, FieldCall& call) {
    if (!state.archive)
        return ok;
    if (call.n == field_event::entered) {
        const int row = std::max(call.selection[0] - 1, 0) / offer_row_fields;
        if (row < offer_rows && row != state.current_row) {
            state.current_row = row;
            refresh_offer_detail(state);
        }
        return ok;
    }
    if (const std::optional<ErrorCode> common = record_page_event(call, offers))
        return *common;
    OfferRowsForm* form = call.form<OfferRowsForm>();
    const int row = (call.n - 1) / offer_row_fields;
    if (call.n <= 0 || !form || row >= offer_rows)
        return ok;
    // What was typed goes into the row's entry, which the rest works on and gives back to the page.
    offer_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
    state.current_row = row;
    ErrorCode answer = ok;
    bool rewritten = false;
    switch (call.code) {
        case "RYCA"_cc: answer = article_typed(state, call, row); break;
        case "RYQT"_cc:
        case "RYPU"_cc: answer = figure_typed(state, row); break;
        case "RYSC"_cc: answer = discount_typed(state, row, rewritten); break;
        case "RYCI"_cc:
            vat_code_typed(state, row);
            answer = figure_typed(state, row);
            break;
        default: break;
    }
    if (answer.failed()) {
        // A refused field keeps its text; the row keeps its last good figures.
        offer_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
        return answer;
    }
    form->rows[static_cast<std::size_t>(row)] = offer_row_entry(state, row).shown;
    for (int field = 1; field <= offer_row_fields; ++field)
        if (field != call.n - row * offer_row_fields)
            (void)call.view.update_field(row * offer_row_fields + field);
    refresh_offer_detail(state);
    // A discount that the table of discounts wrote out is shown as it now reads.
    return rewritten ? ErrorCode(field_answer::rerender) : ok;
}

OrderTotalsRow totals_row(const OfferRowEntry& entry) {
    if (!entry.in_use() || !entry.has_vat_code() || entry.is_blank())
        return {};
    return {.code = entry.shown.ryci,
            .rate = entry.vat_rate,
            .gross = entry.gross,
            .net = entry.net,
            .net_unit_price = entry.net_unit_price,
            .ordered = entry.shown.ryqt};
}

} // namespace

FieldProc offer_head_field_proc(OfferWindowState& state) {
    OfferWindowState* shared = &state;
    return [shared](FieldCall& call) { return handle_offer_head_field(*shared, call); };
}

FieldProc offer_rows_field_proc(OfferWindowState& state) {
    OfferWindowState* shared = &state;
    return [shared](FieldCall& call) { return handle_offer_row_field(*shared, call); };
}

ErrorCode recompute_offer_row_entry(OfferWindowState& state, int row) {
    OfferRowEntry& entry = offer_row_entry(state, row);
    const DocumentRowInput input{.article = entry.shown.ryca,
                                 .unit = entry.shown.ryum,
                                 .quantity = entry.shown.ryqt,
                                 .price = entry.shown.rypu,
                                 .discount = entry.shown.rysc,
                                 .vat_code = entry.shown.ryci,
                                 .vat_rate = entry.vat_rate};
    return compute_order_entry_amounts(company_rules(), input, state.global_discount.view(), entry);
}

void recompute_offer_row_entries(OfferWindowState& state) {
    for (int row = 0; row < offer_rows; ++row)
        // A row whose amounts no longer fit keeps those it had; the save refuses it.
        if (!offer_row_entry(state, row).is_blank())
            (void)recompute_offer_row_entry(state, row);
}

ErrorOr<OrderFigures> compute_offer_figures(const OfferWindowState& state) {
    std::vector<OrderTotalsRow> rows;
    rows.reserve(state.entries.size());
    for (const OfferRowEntry& entry : state.entries)
        rows.push_back(totals_row(entry));
    AmountPair charges;
    if (const FormView* head = offer_head_form(state))
        charges = shown<AmountPair>(*head, "OFTS"_cc);
    return compute_order_vat_summary(company_rules(), order_vat_summary_settings(), rows, state.global_discount,
                                     charges, DeliveredValue::AtNetPrices);
}

void refresh_offer_detail(OfferWindowState& state) {
    FormView* detail = offer_detail_form(state);
    if (!detail)
        return;
    const OfferRowEntry& entry = offer_row_entry(state, state.current_row);
    const RowAvailability figures =
        compute_row_availability(company_rules(), entry.stock, entry.on_customer_orders, entry.on_supplier_orders);
    show(*detail, "RYAL"_cc, entry.alternative_code);
    show(*detail, "RYAG"_cc, entry.agent);
    show(*detail, "RYRI"_cc, entry.reference);
    show(*detail, "RYGS"_cc, entry.agreement);
    show(*detail, "OFD5"_cc, entry.gross);
    show(*detail, "OFD7"_cc, entry.net);
    show(*detail, "OFD8"_cc, entry.stock);
    show(*detail, "OFD9"_cc, entry.available);
    show(*detail, "OFD0"_cc, entry.on_customer_orders);
    show(*detail, "OFE1"_cc, entry.on_supplier_orders);
    show(*detail, "OFE2"_cc, entry.article_id.get() > 0 ? figures.future : Quantity{});
    // Figures that cannot be computed show as none; the save says why and refuses the offer.
    const ErrorOr<OrderFigures> totals = compute_offer_figures(state);
    const OrderFigures shown_totals = totals.succeeded() ? totals.value() : OrderFigures{};
    show(*detail, "RYTI"_cc, shown_totals.taxable);
    show(*detail, "RYTV"_cc, shown_totals.vat);
    show(*detail, "RYTF"_cc, shown_totals.total);
}

void redraw_offer_rows_page(OfferWindowState& state) {
    FormView* rows = offer_rows_form(state);
    if (!rows)
        return;
    if (OfferRowsForm* form = rows->form<OfferRowsForm>())
        for (int row = 0; row < offer_rows; ++row)
            form->rows[static_cast<std::size_t>(row)] = offer_row_entry(state, row).shown;
    rows->redraw_all();
}

void take_offer_rows_from_page(OfferWindowState& state) {
    FormView* rows = offer_rows_form(state);
    if (!rows)
        return;
    if (const OfferRowsForm* form = rows->form<OfferRowsForm>())
        for (int row = 0; row < offer_rows; ++row)
            offer_row_entry(state, row).shown = form->rows[static_cast<std::size_t>(row)];
}

void take_offer_article_figures(OfferWindowState& state, OfferRowEntry& entry, const DBMGRecord& article, RecordId id) {
    const CompanyRules rules = company_rules();
    const ProgressiveBlock& block = article.stock[working_year()].latest;
    entry.stock = compute_stock_quantity(rules, block);
    // What can be sold: the titles of goods available or of no state, from the first to the thirtieth.
    entry.available = sum_qty_by_deposit_class(rules, state.deposit_classes, block.in_deposit, 1, 30)[1];
    entry.alternative_code = article.alternative_code;
    entry.on_customer_orders = article.ordered_by_customers;
    entry.on_supplier_orders = article.ordered_from_suppliers;
    entry.minimum_quantity = article.minimum_order;
    entry.article_id = static_cast<std::int32_t>(id);
}
