// The documents and stock movements that the batch fulfilment and the imports make from customers' orders. Each is
// stored by its own request, checked first; the database's rules give it its movement, stock and delivered quantities.
#include "app/archives/business_tables.h"
#include "app/orders/builders/order_builders.h"
#include "app/sales/documents/document_head_rules.h"
#include "app/sales/documents/document_state.h"
#include "app/shell/session_area.h"
#include "database/database.h"
#include "database/request.h"
#include "records/core/tbva.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/causals.h"
#include "records/rules/document_records.h"
#include "records/rules/document_totals.h"
#include "records/tables/tbcm.h"
#include "records/tables/tbpg.h"
#include "records/tables/tbtd.h"
#include "records/warehouse/dbmg.h"

#include <algorithm>
#include <string>

namespace {

// Turns a customer's order and a list of rows into a fiscal document or a stock movement and
// stores it. The append functions first build the rows one at a time, and generate_from_order_rows
// then takes the path of the target. The document path fills a head from the order, recalculates
// its figures from the rows and stores it; the movement path fills a shorter head and completes it
// from the party and causal tables. Both end in check_and_insert. The session's fiscal year is
// shared state: it selects the document counter, the year flag of the heads and the year of the
// movement rows.
bool previous_year() { return session().fiscal_year == FiscalYear::Previous; }

/// Check first, which stores nothing when it refuses; then the store, whose warnings do not stop it.
template <class Record>
ErrorCode check_and_insert(db::Request<Record>& request, BuiltRecord* built) {
    // A warning also reports failed(), hence the second test: without it a mere warning would stop
    // the record from being stored.
    if (const ErrorCode checked = request.check_insert(); checked.failed() && !is_warning(checked))
        return checked;
    const ErrorCode stored = request.insert();
    if (stored.failed() && !is_warning(stored))
        return stored;
    // Filled only after a successful store, so a refusal leaves the caller's BuiltRecord as it
    // was. The number is read back from the request because the database's rules assign it on
    // storing.
    if (built)
        *built = {.id = request.id(), .number = request.record.head.number.get()};
    // A warning from the store is dropped here: the record exists, and returning the warning could
    // make a caller treat it as refused.
    return ok;
}

// The order keeps its two advances as flat fields, the document as two Deduction structures. The
// order's document_mark becomes due_split; the names differ but the value is carried over
// unchanged.
void copy_advances(const DBORRecord& order, DBDFRecord& head) {
    head.due_split = order.document_mark;
    Deduction& first = head.first_deduction;
    first.document = order.first_advance;
    first.number = order.first_advance_number;
    first.suffix = order.first_advance_suffix;
    first.date = order.first_advance_date;
    first.taxable = order.first_advance_taxable;
    first.vat_code = order.first_advance_vat_code;
    first.vat = order.first_advance_vat;
    Deduction& second = head.second_deduction;
    second.document = order.second_advance;
    second.number = order.second_advance_number;
    second.suffix = order.second_advance_suffix;
    second.date = order.second_advance_date;
    second.taxable = order.second_advance_taxable;
    second.vat_code = order.second_advance_vat_code;
    second.vat = order.second_advance_vat;
}

// Name and addresses come from the order rather than from the customer's record, so details that
// were entered for this order alone reach the document.
void copy_party(const DBORRecord& order, DBDFRecord& head) {
    head.customer = order.customer;
    head.name = order.name;
    head.name_2 = order.name_2;
    head.address = order.address;
    head.town = order.town;
    head.postcode = order.postcode;
    head.province = order.province;
    head.vat_number = order.vat_number;
    head.destination = order.destination;
    head.destination_name = order.destination_name;
    head.destination_name_2 = order.destination_name_2;
    head.destination_address = order.destination_address;
    head.destination_town = order.destination_town;
    head.destination_postcode = order.destination_postcode;
    head.destination_province = order.destination_province;
}

void copy_terms_and_transport(const DBORRecord& order, DBDFRecord& head) {
    head.global_discount = order.global_discount;
    head.charges_expenses = order.charges_expenses;
    head.agent = order.agent;
    head.price_list = order.price_list;
    head.reference = order.reference;
    head.groups_delivery_notes = order.groups_delivery_notes;
    head.to_invoice = order.notes_to_invoice;
    // complete_document_figures later looks up the payment term and the causal by the codes copied
    // here, so this copy has to come before the figures are worked out.
    head.payment_term = order.payment_term;
    head.customer_bank = order.customer_bank;
    head.company_bank = order.company_bank;
    head.goods_appearance = order.goods_appearance;
    head.packages = order.packages;
    head.carriage = order.carriage;
    head.weight = order.weight;
    // The order's volume is shorter than the document's: the rest stays blank.
    head.volume = Text<30>(order.volume.view());
    head.transport_by = order.transport_by;
    head.carrier = order.carrier;
    head.second_carrier = order.second_carrier;
    head.packing_charges = order.packing_charges;
    head.transport_charges = order.transport_charges;
    head.collection_charges = order.collection_charges;
    head.sundry_charges = order.sundry_charges;
    head.stamp_duty = order.stamp_duty;
    head.causal = order.causal;
    head.transport_reason = order.transport_reason;
    head.exit_warehouse = order.exit_warehouse;
    head.entry_warehouse = order.entry_warehouse;
    head.exit_deposit = order.exit_deposit;
    head.entry_deposit = order.entry_deposit;
    head.notes = order.notes;
    head.currency = order.currency;
    head.accounting_causal = order.accounting_causal;
    head.open_item_reference = order.public_reference;
}

// The total and instalments copied here describe the whole order. create_document_from_order
// replaces them with figures from the rows delivered; a caller using the head builder alone keeps
// the order's.
void copy_amounts(const DBORRecord& order, DBDFRecord& head) {
    head.deposit = order.deposit;
    head.cash_on_delivery = order.cash_on_delivery;
    head.total = order.total;
    head.credit_state = order.credit_state;
    head.is_intra_eu = order.is_intra_eu;
    // The document's array sets the bound, so the order must have at least as many instalments as
    // the document.
    for (std::size_t n = 0; n < head.instalments.size(); ++n)
        head.instalments[n] = {.due = order.instalments[n].due, .amount = order.instalments[n].amount};
    head.agreement = order.agreement;
    head.traceability = order.traceability;
}

// A blank or unknown type leaves kind, suffix and number as the head had them. Otherwise a number
// given by the caller is taken as it is, and 0 proposes the next one: with a last number of 41 in
// the session's year, the head gets 42.
void take_document_type(const Text<2>& code, std::int32_t number, DBDFRecord& head) {
    TBTDRecord type;
    if (code.is_blank() || db::value_or_reported(db::find(type, DocumentTypeKey::by_code, code)) == 0)
        return;
    head.kind = type.kind;
    head.suffix = type.suffix;
    // A proposal: the counter moves only when the document is printed definitively.
    head.number =
        number != 0 ? number : (previous_year() ? type.last_number_previous_year : type.last_number).get() + 1;
}

/// The fiscal quantity that delivering `delivered` of the row moves: in the article's own unit, as the row keeps it.
Quantity fiscal_share(const DBRORow& row, const Quantity& delivered) {
    // A zero quantity would be the divisor below. Where the two quantities are equal the units
    // move one for one, so no conversion is needed.
    if (row.quantity.is_zero() || row.fiscal_quantity == row.quantity)
        return delivered;
    // A full delivery returns the stored fiscal quantity itself, so no rounding can make it differ
    // from the order row.
    if (delivered == row.quantity)
        return row.fiscal_quantity;
    const CompanyRules rules = company_rules();
    Quantity share = delivered;
    // Multiplying before dividing keeps the rounding of the quotient to the last step. A row of 10
    // with a fiscal quantity of 25, delivered for 4, gives 4 × 25 = 100, then 100 / 10 = 10.
    mul_quantity(rules, row.fiscal_quantity, share);
    div_quantity(rules, row.quantity, share);
    return share;
}

// The remaining fields stay as value-initialised, so the row carries text but no quantity, price
// or link to an order row.
DBRIRow reference_row(const std::string& text) {
    DBRIRow row{};
    row.article = Text<16>("################");
    row.description = Text<40>(text);
    row.print_mask = 15;
    return row;
}

/// The figures of a document made of these rows, as the document window's save stores them.
ErrorCode complete_document_figures(DBDFRecord& head, std::vector<DBRIRow>& rows) {
    const CompanyRules rules = company_rules();
    std::vector<ArticleUnits> units;
    units.reserve(rows.size());
    for (const DBRIRow& row : rows) {
        ArticleUnits article_units;
        if (!is_description_row(row.article))
            if (const std::optional<DBMGRecord> article = db::find_coded(ArticleKey::by_code, row.article))
                article_units = {
                    .fiscal = article->unit, .second = article->second_unit, .factor = article->unit_factor};
        // Each row adds one entry, empty for a description row or an article not found, so that
        // units[n] always belongs to rows[n].
        units.push_back(article_units);
    }
    const std::optional<TBPGRecord> term = db::find_coded(PaymentTermKey::by_code, head.payment_term);
    const std::optional<TBCMRecord> causal = db::find_coded(StockCausalKey::by_code, head.causal);
    // A causal missing from the table counts as an ordinary one, not as charging VAT alone.
    const bool only_vat = causal && charges_vat_alone(*causal);
    const TBPGRecord* term_record = term ? &*term : nullptr;
    // The year comes from the head's flags, not from the session, so the flags must be set before
    // this function is called. It selects the currency the figures are worked out in.
    const FiscalYear year =
        has(head.flags.get(), DocumentFlags::PreviousYear) ? FiscalYear::Previous : FiscalYear::Current;
    // The order's total and instalments are its own: the document's come from the rows it has.
    DBDFRecord cleared = head;
    // Clearing a copy leaves the real head intact if the calculation fails.
    cleared.total = {};
    cleared.instalments = {};
    const ErrorOr<DocumentFigures> figures = compute_stored_document_figures(
        rules, document_summary_settings(), cleared, rows, term_record, only_vat, rules.currency_of(year), units);
    // Returning here comes before any write to the head or the rows, so a failure leaves both
    // unchanged.
    if (figures.failed())
        return document_figures_message(figures.error());
    const DocumentTotals& totals = figures.value().totals;
    DueDateCache due_dates{};
    (void)refresh_due_dates(rules, due_dates, head.date, term_record, totals.instalment_taxable(rules), totals.vat);
    // The head still holds the order's instalments. Clearing them keeps an old one from surviving
    // in a slot that the new figures do not fill.
    head.instalments = {};
    store_document_figures(figures.value(), due_dates, head);
    for (std::size_t n = 0; n < rows.size() && n < figures.value().rows.size(); ++n)
        store_row_figures(figures.value().rows[n], rows[n]);
    return ok;
}

} // namespace

ErrorCode genera_dbdf_from_rowlist(const DBDFRecord& head, std::span<const DBRIRow> rows, BuiltRecord* built) {
    db::Request<DBDFRecord> request;
    request.record = head;
    request.rows.assign(rows.begin(), rows.end());
    // The position in the list becomes the row number, replacing any the caller set; the link to
    // the order lies in other fields and is untouched. Numbers are 16 bits wide, so a list must
    // not exceed 32767 rows.
    for (std::size_t n = 0; n < request.rows.size(); ++n)
        request.rows[n].head.number = static_cast<std::int16_t>(n + 1);
    return check_and_insert(request, built);
}

ErrorCode genera_dbmv_from_rowlist(const DBMVRecord& head, std::span<const DBRMRow> rows, BuiltRecord* built) {
    db::Request<DBMVRecord> request;
    request.record = head;
    // An unknown party leaves the zone the caller gave. The lookups write to the request's copy,
    // so the caller's head does not change.
    if (const std::optional<DBCFRecord> party = db::find_coded(PartyKey::by_code, head.party))
        request.record.zone = party->zone;
    // A causal that is not in the table leaves the kind the caller gave.
    if (const std::optional<TBCMRecord> causal = db::find_coded(StockCausalKey::by_code, head.causal))
        if (const int kind = get_tbcm_kind(*causal); kind != 0)
            request.record.type = static_cast<MovementType>(classify_movement_kind(kind));
    request.rows.assign(rows.begin(), rows.end());
    for (std::size_t n = 0; n < request.rows.size(); ++n) {
        request.rows[n].head.number = static_cast<std::int16_t>(n + 1);
        // The rows are appended without a date, so this is where they get the movement's,
        // overwriting any the caller may have set.
        request.rows[n].date = head.date;
    }
    return check_and_insert(request, built);
}

// The lookups that find nothing leave their fields untouched, which is why the head must arrive
// cleared: a reused one would keep the previous order's zone, group or exchange value.
void build_dbdf_head_from_dbor(const DBORRecord& order, DBDFRecord& head, DayNumber document_date,
                               DayNumber transport_date, TimeOfDay transport_time, std::int32_t number,
                               DocumentFlags flags) {
    head.type = order.proposed_document_type;
    take_document_type(order.proposed_document_type, number, head);
    head.date = document_date;
    copy_party(order, head);
    copy_terms_and_transport(order, head);
    head.transport_date = transport_date;
    head.transport_time = transport_time;
    // The rates are those now in the currency table; the order supplies just the currency code.
    if (const std::optional<TBVARecord> currency = db::find_coded(CurrencyKey::by_code, order.currency))
        head.exchange_value = AmountPair{currency->lire_per_unit, currency->units_per_euro};
    if (const std::optional<DBCFRecord> customer = db::find_coded(PartyKey::by_code, order.customer)) {
        head.zone = customer->zone;
        head.customer_group = customer->group;
    }
    copy_advances(order, head);
    copy_amounts(order, head);
    // The year flag is added to the caller's flags rather than replacing them. The later
    // calculation of the figures relies on it to choose the currency.
    head.flags = previous_year() ? flags | DocumentFlags::PreviousYear : flags;
}

void build_dbri_row_from_dbro(const DBRORow& order_row, DBRIRow& row, const std::optional<Quantity>& quantity) {
    row.article = order_row.article;
    row.description = order_row.description;
    row.unit = order_row.unit;
    row.quantity = quantity ? *quantity : order_row.quantity;
    // A given quantity is used for both fields without converting units. append_dbri_row_from_dbro
    // corrects the fiscal one afterwards; any other caller passing a quantity must do so itself
    // where the units differ.
    row.fiscal_quantity = quantity ? *quantity : order_row.fiscal_quantity;
    row.unit_price = order_row.unit_price;
    row.discount = order_row.discount;
    row.vat_code = order_row.vat_code;
    row.counter_account = order_row.counter_account;
    row.order_mark = order_row.document_mark;
    row.order = order_row.head.master;
    row.order_row = order_row.head.number;
    // The names cross over: progressive fills order_document_number, while document_number fills
    // order_document_row further down. The movement rows use the same pairing.
    row.order_document_number = order_row.progressive;
    row.agent = order_row.agent;
    row.fixed_commission = order_row.fixed_commission;
    row.variable_commission = order_row.variable_commission;
    row.category = order_row.category;
    row.reference = order_row.reference;
    row.product_type = order_row.product_type;
    row.increase = order_row.increase;
    row.net_unit_value = order_row.net_unit_price;
    row.fiscal_unit_value = order_row.fiscal_unit_price;
    row.unit_value_with_vat = order_row.unit_price_with_vat;
    row.vat_rate = order_row.vat_rate;
    row.order_document_row = order_row.document_number;
    row.order_document_quantity = order_row.document_quantity;
    row.print_mask = 15;
    row.purchase_price = order_row.purchase_price;
    row.sale_price = order_row.sale_price;
    row.agreement = order_row.agreement;
    row.reference_cost = order_row.reference_cost;
}

void append_dbri_row_from_dbro(const DBORRecord& order, const DBRORow& order_row, const Quantity& delivered,
                               DocumentRowList& rows) {
    DBRIRow row{};
    build_dbri_row_from_dbro(order_row, row, delivered);
    // The order number and the fiscal quantity are set after the general copy, which writes both.
    // For a row of 10 with fiscal quantity 120, delivering 5 first gives a fiscal quantity of 5,
    // which then becomes 60.
    row.order = order.head.number;
    row.fiscal_quantity = fiscal_share(order_row, delivered);
    rows.push_back(row);
}

// The article's id comes from the caller, while the code comes from the order row. Row number and
// date are left for genera_dbmv_from_rowlist to set.
void append_dbrm_row_from_dbro(const DBORRecord& order, const DBRORow& order_row, const Quantity& delivered,
                               RecordId article_id, MovementRowList& rows) {
    DBRMRow row{};
    row.article = order_row.article;
    row.article_number = article_id;
    row.unit = order_row.unit;
    row.quantity = delivered;
    row.unit_value = order_row.unit_price;
    row.category = order_row.category;
    row.product_type = order_row.product_type;
    row.order = order.head.number;
    row.order_row = order_row.head.number;
    row.agent = order_row.agent;
    row.fixed_commission = order_row.fixed_commission;
    row.variable_commission = order_row.variable_commission;
    row.unit_value_with_vat = order_row.unit_price_with_vat;
    row.vat_code = order_row.vat_code;
    row.vat_rate = order_row.vat_rate;
    // What moves stock: the share of the row delivered now, not the whole order.
    row.fiscal_quantity = fiscal_share(order_row, delivered);
    row.fiscal_unit_value = order_row.fiscal_unit_price;
    row.order_document_number = order_row.progressive;
    row.order_document_row = order_row.document_number;
    row.order_document_quantity = order_row.document_quantity;
    // The head's year flag is also read from the session, at storing time, so the fiscal year must
    // not change between building the rows and storing them.
    row.year = session().fiscal_year;
    row.reference = order_row.reference;
    row.agreement = order_row.agreement;
    rows.push_back(row);
}

int append_order_reference_rows(const DBORRecord& order, DocumentRowList& rows) {
    const std::vector<std::string> texts = order_reference_texts(session().status.order_reference_row.get(), order);
    // The texts go at the end of the list as it stands, so they precede the order's rows only if
    // this is called before those are appended. No texts means no rows and a result of 0.
    for (const std::string& text : texts)
        rows.push_back(reference_row(text));
    return static_cast<int>(texts.size());
}

ErrorCode create_document_from_order(const DBORRecord& order, const GenerationDates& dates,
                                     std::span<const DBRIRow> rows, BuiltRecord* built) {
    DBDFRecord head{};
    build_dbdf_head_from_dbor(order, head, dates.document, dates.transport, dates.transport_time, 0, DocumentFlags{});
    // The calculation writes its figures into the rows, so it works on a copy and the caller's
    // list stays as it was.
    std::vector<DBRIRow> document_rows(rows.begin(), rows.end());
    // A failure in the figures returns here, before any request is made, so nothing is stored.
    TRY(complete_document_figures(head, document_rows));
    return genera_dbdf_from_rowlist(head, document_rows, built);
}

ErrorCode create_movement_from_order(const DBORRecord& order, const GenerationDates& dates,
                                     std::span<const DBRMRow> rows, BuiltRecord* built) {
    DBMVRecord head{};
    // A movement takes just the document date; the transport date and time are not used on this
    // path. Zone and type are left to genera_dbmv_from_rowlist, which looks them up.
    head.date = dates.document;
    head.causal = order.causal;
    head.exit_warehouse = order.exit_warehouse;
    head.entry_warehouse = order.entry_warehouse;
    head.exit_deposit = order.exit_deposit;
    head.entry_deposit = order.entry_deposit;
    head.party = order.customer;
    head.agent = order.agent;
    head.flags = previous_year() ? MovementFlags::PreviousYear : MovementFlags{};
    head.agreement = order.agreement;
    return genera_dbmv_from_rowlist(head, rows, built);
}

ErrorCode generate_from_order_rows(const DBORRecord& order, const GenerationDates& dates, GenerationTarget target,
                                   const OrderRowsToGenerate& rows, BuiltRecord* built) {
    // The list of the other target is ignored even when it is filled, so the caller must have
    // built the rows for the same target it passes here.
    return target == GenerationTarget::Document ? create_document_from_order(order, dates, rows.document, built)
                                                : create_movement_from_order(order, dates, rows.movement, built);
}
