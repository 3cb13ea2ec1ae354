// A customer's order brought into the open document, by its number typed in the head or from the orders' fulfilment
// window: its head fills a head that has no customer yet, a head of the same customer is compared with it first, and
// its rows with something left to deliver become rows of the document, after the rows that name the order.
#include "app/archives/business_tables.h"
#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/sales/documents/document_head_parts.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/shell/dictionary.h"
#include "app/shell/messages.h"
#include "app/shell/program_prefs.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/order_fill.h"
#include "database/database.h"
#include "records/core/tbva.h"
#include "records/rules/account_codes.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/company_rules.h"
#include "records/rules/fulfilment_list.h"
#include "resources/sales/document_head.h"
#include "resources/warehouse/order_fill.h"

#include <algorithm>
#include <vector>

namespace {

/// Which rows go and how much each brings: those of the fulfilment's choice, which hears what each brought, or from
/// the first row what is left to deliver.
struct RowsToBring {
    // Null means no choice was made, so the order's rows are all considered, each for what remains
    // of it. An empty vector is different: it chooses no row and nothing is brought.
    const std::vector<PulledRow>* chosen = nullptr;
    // Gets one entry per row actually placed, with the quantity that went in; null when the caller
    // does not need to know.
    std::vector<PulledRow>* brought = nullptr;
};

// Searches by the order row's own number, not by its position in the list. The pointer returned
// points into the caller's vector, so that vector must not change while it is in use; null says
// the row was not chosen.
const PulledRow* chosen_row(const std::vector<PulledRow>& chosen, std::int16_t number) {
    const auto found = std::ranges::find(chosen, number, &PulledRow::row);
    return found == chosen.end() ? nullptr : &*found;
}

/// The kind the document has once the order's head is in: that of the type the order proposes, when it gives one.
DocumentKind kind_with_order(const DocumentWindowState& state, const DBORRecord& order) {
    // The same conditions under which copy_order_head takes over the proposed type, so the two
    // must change together. Nothing in the state is altered here, which lets the causals be
    // checked before the head is touched.
    if (has(state.flags, DocumentFlags::Definitive) || !fulfils_into_document(order) ||
        order.proposed_document_type.is_blank())
        return state.kind();
    TBTDRecord type;
    // A proposed code that finds no type leaves the document's present kind to decide.
    if (db::value_or_reported(db::find(type, DocumentTypeKey::by_code, order.proposed_document_type)) == 0)
        return state.kind();
    return type.kind.get();
}

// Order matters here: the proposed type goes first because preview_document_number puts the type's
// causals in DFCA and DFCN and takes them into the state. The order's own causals, shown and taken
// further down, must replace them.
void copy_order_head(DocumentWindowState& state, FormView& head, const DBORRecord& order) {
    // The preview runs only when the three conditions before it hold, and DFTX changes only when
    // the preview succeeds. If the type's causals do not suit its kind, the type chosen before
    // remains and the rest of the order's head is still copied.
    if (!has(state.flags, DocumentFlags::Definitive) && fulfils_into_document(order) &&
        !order.proposed_document_type.is_blank() &&
        preview_document_number(state, order.proposed_document_type).succeeded())
        show(head, "DFTX"_cc, order.proposed_document_type);
    show(head, "DFCC"_cc, order.customer);
    show(head, "DFDY"_cc, order.name);
    show(head, "DFDS"_cc, order.name_2);
    show(head, "DFIN"_cc, order.address);
    show(head, "DFLO"_cc, order.town);
    show(head, "DFCP"_cc, order.postcode);
    show(head, "DFPR"_cc, order.province);
    show(head, "DFPI"_cc, order.vat_number);
    show(head, "DFKD"_cc, order.destination);
    show(head, "DFDD"_cc, order.destination_name);
    show(head, "DFDX"_cc, order.destination_name_2);
    show(head, "DFDI"_cc, order.destination_address);
    show(head, "DFDL"_cc, order.destination_town);
    show(head, "DFCD"_cc, order.destination_postcode);
    show(head, "DFPD"_cc, order.destination_province);
    show(head, "DFCA"_cc, order.causal);
    show(head, "DFCT"_cc, order.transport_reason);
    show(head, "DFMU"_cc, order.exit_warehouse);
    show(head, "DFME"_cc, order.entry_warehouse);
    show(head, "DFDU"_cc, order.exit_deposit);
    show(head, "DFDE"_cc, order.entry_deposit);
    show(head, "DFAG"_cc, order.agent);
    show(head, "DFRF"_cc, order.reference);
    show(head, "DFPG"_cc, order.payment_term);
    apply_payment_terms(state, order.payment_term);
    show(head, "DFCB"_cc, order.customer_bank);
    show(head, "DFBA"_cc, order.company_bank);
    show(head, "DFLS"_cc, order.price_list);
    show(head, "DFVA"_cc, order.currency);
    TBVARecord currency;
    // A blank currency is not looked up. Without a record the exchange figures are shown as an
    // empty pair, so that those of an earlier currency do not stay beside the order's code.
    const bool found = !order.currency.is_blank() &&
                       db::value_or_reported(db::find(currency, CurrencyKey::by_code, order.currency)) != 0;
    show(head, "DFUC"_cc, found ? AmountPair{currency.lire_per_unit, currency.units_per_euro} : AmountPair{});
    show(head, "DFSC"_cc, order.global_discount);
    remember_global_discount(state, order.global_discount);
    show(head, "DFAS"_cc, order.charges_expenses);
    show(head, "DFRG"_cc, order.groups_delivery_notes);
    show(head, "DFBF"_cc, order.notes_to_invoice);
    state.transport_by = order.transport_by.get();
    show_transport_by(head, state.transport_by);
    // With any other transport, DFVT and DFV2 are not written here, while the two carriers of DFVE
    // and DFVV are copied in every case.
    if (state.transport_by == TransportBy::Carrier) {
        show(head, "DFVT"_cc, order.carrier);
        show(head, "DFV2"_cc, order.second_carrier);
    }
    show(head, "DFVE"_cc, order.carrier_1);
    show(head, "DFVV"_cc, order.carrier_2);
    show(head, "DFPT"_cc, order.carriage);
    show(head, "DFTC"_cc, order.delivery_term);
    show(head, "DFAE"_cc, order.goods_appearance);
    show(head, "DFNC"_cc, order.packages);
    show(head, "DFPS"_cc, order.weight);
    show(head, "DFVO"_cc, Text<30>(order.volume.view()));
    show(head, "DFSI"_cc, order.packing_charges);
    show(head, "DFST"_cc, order.transport_charges);
    show(head, "DFSN"_cc, order.collection_charges);
    show(head, "DFSV"_cc, order.sundry_charges);
    // Called once the four charges above are in the head: it receives only the state, not the
    // order, so they must be in place first.
    sum_document_charges(state, true);
    show(head, "DFNO"_cc, order.notes);
    show(head, "DFCN"_cc, order.accounting_causal);
    show(head, "DFAD"_cc, order.public_reference);
    show(head, "DFIC"_cc, order.is_intra_eu);
    show(head, "DFMT"_cc, order.transport_mode);
    show(head, "DFVP"_cc, order.previous_years_note);
    show(head, "DFGS"_cc, order.agreement);
    show(head, "DFA1"_cc, order.reference_1);
    show(head, "DFA2"_cc, order.reference_2);
    show(head, "DFTR"_cc, order.traceability);
    show(head, "DFN1"_cc, order.first_advance);
    show(head, "DFF1"_cc, order.first_advance_number);
    show(head, "DFU1"_cc, order.first_advance_suffix);
    show(head, "DFD1"_cc, order.first_advance_date);
    show(head, "DFM1"_cc, order.first_advance_taxable);
    show(head, "DFC1"_cc, order.first_advance_vat_code);
    show(head, "DFX1"_cc, order.first_advance_vat);
    show(head, "DFN2"_cc, order.second_advance);
    show(head, "DFF2"_cc, order.second_advance_number);
    show(head, "DFU2"_cc, order.second_advance_suffix);
    show(head, "DFD2"_cc, order.second_advance_date);
    show(head, "DFM2"_cc, order.second_advance_taxable);
    show(head, "DFC2"_cc, order.second_advance_vat_code);
    show(head, "DFX2"_cc, order.second_advance_vat);
    show(head, "DFCU"_cc, order.office_code);
    if (is_customer_edition())
        show(head, "DFDC"_cc, order.expected_delivery);
    (void)take_stock_causal(state, order.causal);
    (void)take_accounting_causal(state, order.accounting_causal);
    DBCFRecord customer;
    // A customer code without a record leaves the head with just what the order gave it.
    if (db::value_or_reported(db::find(customer, PartyKey::by_code, order.customer)) != 0)
        take_customer(state, customer);
    // Both figures are worked out from the state alone, so they come last, after the advances, the
    // charges and the customer are in.
    show_deduction_totals(state);
    recompute_credit_state(state);
}

/// The message of the head's fields that differ from the order, each by the order's own description of it.
std::string differences_message(const std::vector<FourCharCode>& codes) {
    // The box text is built in three parts: the opening ORDF, one line per differing field, and
    // the closing ODF2.
    std::string text = program_text("ORDF"_cc);
    DictionaryCards* cards = dictionary_cards();
    for (const FourCharCode code : codes) {
        DictionaryCards::Card card;
        if (cards && cards->read(FieldPath{FieldKey(code)}, card).succeeded() && !card.title.empty())
            text += card.title + "\n";
        else
            text += "???\n";
    }
    return text + program_text("ODF2"_cc);
}

/// The head from the order when the document has no customer; else whether the user goes on after being told how the
/// order differs. An order whose causals do not suit the document is refused before anything is taken.
ErrorOr<bool> take_order_head(DocumentWindowState& state, FormView& head, const DBORRecord& order) {
    const Text<6> customer = shown<Text<6>>(head, "DFCC"_cc);
    // A code of fewer than two characters counts as no customer: an empty field or "7" lets the
    // order fill the head, while "12" leads to the comparison below.
    if (customer.trimmed().size() < 2) {
        // Checked against the kind the document is about to have, not the present one: an order
        // proposing a delivery note type is judged as a delivery note even while the head still
        // shows another kind. A failure returns with the head untouched.
        TRY(check_document_causals(kind_with_order(state, order), order.causal, order.accounting_causal));
        // Only when the session asks for tax code checks, and only for a customer that is found.
        // The answer 1 to the message stops the order before the head is filled; any other answer
        // goes on.
        if (has(session().status.sales_checks.get(), SalesCheckFlags::TaxCodes)) {
            DBCFRecord party;
            if (db::value_or_reported(db::find(party, PartyKey::by_code, order.customer)) != 0)
                if (const ErrorCode check = check_cf_tax_codes(party); check.failed())
                    if (show_message_by_code(check) == 1)
                        return false;
        }
        copy_order_head(state, head, order);
        return true;
    }
    // Answer 1 stops here. Otherwise the rows are brought under the head's present customer, and
    // the field by field comparison is skipped.
    if (customer != order.customer)
        return show_message_by_code(msg::order_of_another_customer) != 1;
    const HeadTransport transport{.sender = !shown<Text<2>>(head, "DFMI"_cc).is_blank(),
                                  .recipient = !shown<Text<2>>(head, "DFDN"_cc).is_blank()};
    const std::vector<FourCharCode> codes = order_head_differences(shown_head(state), transport, order);
    if (codes.empty())
        return true;
    // Only the answer 0 goes on, unlike the messages above, where only 1 stops. The head is not
    // changed in either case: the differences are told, not applied.
    return show_message_box(differences_message(codes), 1, ButtonSet::Warning) == 0;
}

// A zero factor rules the second unit out, so the division in deliverable never has a zero
// divisor. Equal codes for both units count as the first unit, and no conversion is made.
bool is_second_unit(const DBMGRecord& article, const Text<4>& unit) {
    return !article.second_unit.is_blank() && unit == article.second_unit && article.second_unit != article.unit &&
           !article.unit_factor.is_zero();
}

// With a factor of 12, 3 of the second unit become 36 of the article's; a quantity in any other
// unit comes back as it was. The parameter is a copy, so the caller's quantity stays unchanged.
Quantity in_article_unit(const CompanyRules& rules, const DBMGRecord& article, const Text<4>& unit, Quantity quantity) {
    if (is_second_unit(article, unit))
        mul_quantity(rules, article.unit_factor, quantity);
    return quantity;
}

/// What the document's rows hold of the article already, in its own unit.
Quantity quantity_in_document(DocumentWindowState& state, const Text<16>& article) {
    const CompanyRules rules = company_rules();
    Quantity sum;
    const int rows = end_of_used_rows(*state.archive);
    for (int row = 0; row < rows; ++row) {
        const DocumentRowEntry& entry = document_row(*state.archive, row);
        if (entry.is_article() && entry.shown.rica == article)
            add_quantity(rules, entry.fiscal_quantity, sum);
    }
    return sum;
}

/// The quantity that may go where the company delivers only what its stock holds under the order's title; none when
/// nothing may.
std::optional<Quantity> deliverable(DocumentWindowState& state, const DBORRecord& order, const DBMGRecord& article,
                                    const Text<4>& unit, const Quantity& wanted) {
    // Without the session's stock check, or for an article not kept in stock, the wanted quantity
    // goes through with no look at the stock.
    if ((session().status.checks_stock_on_fulfilment.get() & 1) == 0 || article.is_stocked.get() != YesNo::Yes)
        return wanted;
    const CompanyRules rules = company_rules();
    // A blank deposit stands for slot 0. A code that cannot be decoded gives no slot, which the
    // next lines turn into a stock of zero.
    const std::optional<int> slot =
        order.exit_deposit.is_blank() ? std::optional<int>(0) : decode_two_char_number(order.exit_deposit);
    const int year = session().fiscal_year == FiscalYear::Previous ? 1 : 0;
    // Slots run from 0 to 39; anything outside counts as zero stock, so the row is not brought
    // rather than read past the array.
    Quantity available = slot && *slot >= 0 && *slot < 40 ? article.stock[year].latest.in_deposit[*slot] : Quantity{};
    // Rows of this same order already placed count too, since each row is written before the next
    // is examined. With 10 in stock, a first row that took 6 leaves 4 for a second row of the same
    // article.
    subtract_quantity(rules, quantity_in_document(state, article.code), available);
    if (!available.is_positive())
        return std::nullopt;
    // Only the comparison is made in the article's unit; what is returned stays in the unit of the
    // order row.
    if (in_article_unit(rules, article, unit, wanted) <= available)
        return wanted;
    // An order that does not accept partial fulfilment leaves the whole row behind when the stock
    // falls short.
    if (order.partial_fulfilment.get() != YesNo::Yes)
        return std::nullopt;
    // The stock left is turned back into the row's unit. With 30 available, a factor of 12 and 3
    // wanted (36), the part is 30 / 12 = 2.5.
    Quantity part = available;
    if (is_second_unit(article, unit))
        div_quantity(rules, article.unit_factor, part);
    // The division can bring a small remainder down to zero, and then nothing goes.
    return part.is_positive() ? std::optional<Quantity>(part) : std::nullopt;
}

/// The next row of the store with a blank code, the store grown when it has none.
std::optional<int> next_free_row(DocumentWindowState& state) {
    // The search starts at row 0, so a blank row between used ones is filled before the store
    // grows. The store needs row + 1 rows because rows count from 0.
    const int row = first_blank_row(*state.archive, 0);
    if (!ensure_document_rows(state, row + 1))
        return std::nullopt;
    return row;
}

void put_reference_rows(DocumentWindowState& state, const DBORRecord& order) {
    // Bringing the same order again straight afterwards does not repeat its reference rows. Only
    // the last order is remembered, so an order brought in between makes them appear again.
    if (order.head.number.get() == state.last_referenced_order)
        return;
    const std::vector<std::string> texts = order_reference_texts(session().status.order_reference_row.get(), order);
    if (texts.empty())
        return;
    for (const std::string& text : texts)
        if (const std::optional<int> row = next_free_row(state))
            set_text_row(state, *row, text);
    state.last_referenced_order = order.head.number.get();
}

void put_order_row(DocumentWindowState& state, int index, const DBORRecord& order, const DBRORow& row,
                   const Quantity& quantity, const DBMGRecord* article, RecordId article_id, bool lots) {
    // The row may hold remains of earlier contents, and take_order_row does not set every field.
    clear_doc_row_entry(state, index);
    DocumentRowEntry& entry = document_row(*state.archive, index);
    take_order_row(entry, order, row, quantity);
    if (!article)
        return;
    // The article's units, stock and figures as a row typed with it gets them; then the order row's own values.
    complete_doc_row_from_article(state, index, *article, article_id);
    // Taken a second time because completing from the article may replace the description, price,
    // discount and the like. The article's revenue account survives this when the order row names
    // none.
    take_order_row(entry, order, row, quantity);
    entry.loaded_article_id = -1;
    entry.lot_flag = static_cast<std::int32_t>(article->has_lots.get());
    // Set before the totals below, which are computed on the entry. A blank VAT code means a rate
    // of zero, without a lookup.
    entry.vat_rate = row.vat_code.is_blank() ? Percent{} : get_vat_rate(row.vat_code);
    (void)row_totals_with_global_discount(state, entry);
    set_new_row_lot_mark(state, index, lots);
    compute_row_availability(state, index);
}

/// The order's rows that have something to bring, from the row given; the number of rows brought, or the failure to
/// read them.
ErrorCode bring_order_rows(DocumentWindowState& state, const DBORRecord& order, const RowsToBring& rows_to_bring) {
    std::vector<DBRORow> rows;
    // All rows are read before any is placed, so a failed read leaves the document's rows as they
    // were, although the head may already be filled.
    TRY(db::read_rows(rows, order.head.number.get()));
    const CompanyRules rules = company_rules();
    const DayNumber date = document_date(state);
    const bool lots = document_lots_active(state, date);
    const Warehouse warehouse = warehouse_of_code(order.exit_warehouse);
    int brought = 0;
    for (const DBRORow& row : rows) {
        Quantity quantity = row.quantity;
        if (rows_to_bring.chosen) {
            const PulledRow* chosen = chosen_row(*rows_to_bring.chosen, row.head.number.get());
            if (!chosen)
                continue;
            // The chosen quantity is used as it stands; what was delivered is not subtracted from
            // it again.
            quantity = chosen->quantity;
        } else {
            // Ordered 10, delivered 4 and 1 not deliverable leave 5. A row delivered beyond its
            // order goes negative and is dropped by the test below.
            subtract_quantity(rules, row.delivered, quantity);
            subtract_quantity(rules, row.not_deliverable, quantity);
        }
        const bool marked = (static_cast<std::uint32_t>(row.flags.get()) & 0x6) != 0;
        const bool text = row.article[0] == '#';
        // Two conditions must both hold. The row must have an ordered quantity or one of the two
        // flag bits, and it must be a text row or have a positive quantity to bring. So a text row
        // with quantity 0 comes only when flagged, and an article row with nothing left does not
        // come even then.
        if (!(marked || !row.quantity.is_zero()) || !(text || quantity.is_positive()))
            continue;
        DBMGRecord article;
        RecordId article_id = 0;
        if (!text) {
            // Looked up in the warehouse the order leaves from. A row whose article is not found
            // there is passed over, and the others still go.
            article_id = db::value_or_reported(db::find(article, warehouse, ArticleKey::by_code, row.article));
            if (article_id == 0)
                continue;
            const std::optional<Quantity> limited = deliverable(state, order, article, row.unit, quantity);
            if (!limited)
                continue;
            quantity = *limited;
        }
        // Waits for the first row that really goes, so an order with nothing to bring leaves no
        // reference rows behind.
        if (brought == 0)
            put_reference_rows(state, order);
        // Asked for only after the reference rows are written, since they take the first blank
        // rows themselves.
        const std::optional<int> index = next_free_row(state);
        // Without room the loop ends, but the rows already placed stay and are counted.
        if (!index)
            break;
        put_order_row(state, *index, order, row, quantity, text ? nullptr : &article, article_id, lots);
        // The quantity reported is the one after the stock limit, so the fulfilment list learns
        // what went and not what was asked.
        if (rows_to_bring.brought)
            rows_to_bring.brought->push_back({row.head.number.get(), quantity});
        ++brought;
    }
    // A count, 0 or more, carried as a successful code; bring_order looks only at whether it
    // failed.
    return brought;
}

/// The rows page follows the rows brought onto a page after the one shown.
void show_page_of_last_row(DocumentWindowState& state, int rows_before) {
    ArchiveDesc& archive = *state.archive;
    const int end = end_of_used_rows(archive);
    // Rows that only filled gaps before the former end do not move the page.
    if (end <= rows_before || end == 0)
        return;
    // Pages count from 0 here, from the last used row. If a page had 10 rows, an end of 21 would
    // give (21 - 1) / 10 = 2, passed on below as page 3.
    const int page = (end - 1) / document_page_rows;
    if (page == archive.window.current_page)
        return;
    if (const OpenRecordWindow open = open_record_window(archive); open.dialog)
        go_to_rows_page(archive, open.window, *open.dialog, page + 1);
}

ErrorCode bring_order(DocumentWindowState& state, const DBORRecord& order, const RowsToBring& rows) {
    FormView* head = document_head_form(state);
    if (!head || !state.archive)
        return ok;
    const ErrorOr<bool> taken = take_order_head(state, *head, order);
    if (taken.failed())
        return taken.error();
    // The user's refusal is no failure: the document stays as it was and the caller gets ok.
    if (!taken.value())
        return ok;
    // Taken before the rows go in, as the mark against which show_page_of_last_row decides whether
    // to move.
    const int before = end_of_used_rows(*state.archive);
    const ErrorCode brought = bring_order_rows(state, order, rows);
    // The refresh runs even when bringing the rows failed, because the head may have changed by
    // then. The result is looked at only afterwards.
    redraw_doc_rows(state);
    show_page_of_last_row(state, before);
    refresh_row_figures(state, current_store_row(state));
    refresh_doc_totals_and_payment(state);
    enable_due_dates_button(state);
    recompute_credit_state(state);
    // A storage failure is answered as a refused field; other failures pass through with their own
    // code.
    if (brought.failed())
        return is_engine_failure(brought) ? ErrorCode(field_answer::refused) : brought;
    return ok;
}

} // namespace

// Run twice on an entry by put_order_row, so it must give the same result each time: it assigns
// values and never adds to what is there.
void take_order_row(DocumentRowEntry& entry, const DBORRecord& order, const DBRORow& row, const Quantity& quantity) {
    entry.shown.rica = row.article;
    entry.shown.ride = row.description;
    entry.shown.rium = row.unit;
    entry.shown.riqt = quantity;
    entry.shown.ripu = row.unit_price;
    entry.shown.risc = row.discount;
    entry.shown.rici = row.vat_code;
    // The order number and row number tie the document row to the order row it came from.
    entry.shown.rino = order.head.number;
    entry.shown.riro = row.head.number;
    entry.shown.risl = document_lot_none;
    entry.agent = row.agent;
    // An order row that names no revenue account keeps the article's, as a typed row has it.
    if (!row.counter_account.is_blank())
        entry.counter_account = row.counter_account;
    entry.category = row.category;
    entry.product_type = row.product_type;
    entry.reference = row.reference;
    entry.markup = row.increase;
    entry.fixed_commission = row.fixed_commission;
    entry.variable_commission = row.variable_commission;
    entry.order_mark = row.document_mark;
    // The document row keeps the order's progressive number at 126 and the row's document number at 242.
    entry.order_document_number = row.progressive;
    entry.order_document_row = row.document_number;
    entry.order_document_quantity = row.document_quantity;
    entry.purchase_price = row.purchase_price;
    entry.sale_price = row.sale_price;
    entry.agreement = row.agreement;
    entry.reference_cost = row.reference_cost;
    // The flags are built from scratch, so any others the entry had are dropped, including those
    // set while it was completed from the article.
    DocumentRowFlags flags = DocumentRowFlags::InUse;
    if (!row.vat_code.is_blank())
        flags = flags | DocumentRowFlags::HasVatCode;
    entry.flags = flags;
}

ErrorCode bring_order_by_number(DocumentWindowState& state, std::int32_t number) {
    OrderToFill order;
    const ErrorCode found = find_order_to_fill(MovementType::Unload, number, order);
    // An order number that no order has does nothing.
    if (found == msg::order_not_found)
        return ok;
    // The same translation of storage failures as at the end of bring_order.
    if (found.failed())
        return is_engine_failure(found) ? ErrorCode(field_answer::refused) : found;
    // The empty choice brings what each row still has to deliver. Here order.customer is the
    // customer order's record, not a customer code.
    return bring_order(state, order.customer, {});
}

ErrorCode bring_order_from_fulfilment(DocumentWindowState& state, std::span<FulfilmentEntry> list, std::size_t chosen) {
    // An index past the end of the list, or an empty list, does nothing.
    if (chosen >= list.size())
        return ok;
    DBORRecord order;
    const std::int32_t number = list[chosen].order;
    const RecordId id = TRY_VALUE(db::find(order, CustomerOrderKey::by_number, number));
    // The list may name an order that is no longer stored; that too ends quietly.
    if (id == 0)
        return ok;
    std::vector<DBRORow> rows;
    TRY(db::read_rows(rows, number));
    // The list's choice is worked out against the rows as stored now. Both vectors are handed over
    // by address, so they have to live until bring_order returns.
    const std::vector<PulledRow> to_bring = fulfilment_rows_to_pull(list, chosen, rows, FulfilmentTarget::Document);
    std::vector<PulledRow> brought;
    const ErrorCode result = bring_order(state, order, {.chosen = &to_bring, .brought = &brought});
    // Marked whatever the result, because rows placed before a stop are in the document. When the
    // user declined or nothing fitted, the vector is empty.
    mark_fulfilment_pull(company_rules(), list, number, brought);
    return result;
}
