#include "app/warehouse/movements/order_fill.h"

#include "app/archives/form_values.h"
#include "app/archives/record_window_access.h"
#include "app/archives/row_pages.h"
#include "app/shell/messages.h"
#include "app/shell/session_area.h"
#include "app/warehouse/movements/movement_state.h"
#include "database/database.h"
#include "records/core/tbva.h"
#include "records/ledger/dbcf.h"
#include "records/rules/amounts.h"
#include "records/rules/codes.h"
#include "records/rules/document_totals.h"
#include "records/rules/fulfilment_list.h"
#include "records/rules/rounding.h"
#include "resources/warehouse/order_fill.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool is_open(OrderStateFlags state) {
    return has(state, OrderStateFlags::Confirmed) && !has(state, OrderStateFlags::Fulfilled);
}

/// By key 1, or by key 2 when the company recalls orders by their progressive number. An order that is not confirmed
/// gives way, unless orders are recalled by their internal number, to the first other one of its progressive number
/// that is confirmed and open.
template <class Head>
ErrorCode find_order(std::int32_t number, OrderRecall recall, Head& head) {
    using Key = typename Head::Key;
    const RecordId id = recall == OrderRecall::ByProgressiveNumber
                            ? TRY_VALUE(db::find(head, Key::by_progressive, number))
                            : TRY_VALUE(db::find(head, Key::by_number, number));
    if (id == 0)
        return msg::order_not_found;
    if (recall != OrderRecall::ByInternalNumber && !has(head.state.get(), OrderStateFlags::Confirmed)) {
        db::Scan<Head> same(Key::by_progressive, head.progressive.get());
        std::optional<Head> other;
        for (const Head& candidate : same)
            if (same.id() != id && is_open(candidate.state.get())) {
                other = candidate;
                break;
            }
        TRY(same.status());
        if (!other)
            return msg::order_not_confirmed;
        head = *other;
    }
    if (!has(head.state.get(), OrderStateFlags::Confirmed))
        return msg::order_not_confirmed;
    return has(head.state.get(), OrderStateFlags::Fulfilled) ? msg::order_already_fulfilled : ok;
}

/// What either order's row gives a movement row.
struct OrderRowValues {
    std::int16_t number;
    const Text<16>& article;
    const Text<4>& unit;
    Quantity to_deliver;
    AmountPair price;
    const Text<4>& vat_code;
    const Percent& vat_rate;
    AmountPair price_with_vat;
    const Text<30>& reference;
    const Text<16>& agreement;
};

template <class Row>
OrderRowValues values_of(const CompanyRules& rules, const Row& row) {
    Quantity open = row.quantity;
    subtract_quantity(rules, row.delivered, open);
    subtract_quantity(rules, row.not_deliverable, open);
    return {row.head.number.get(),   row.article,   row.unit,     open, row.net_unit_price, row.vat_code, row.vat_rate,
            row.unit_price_with_vat, row.reference, row.agreement};
}

/// Prices in the order's currency are brought to the company's two: the first times the currency's value in lire,
/// the second divided by its rate to the euro. A currency that the table lacks converts nothing.
struct PriceConversion {
    std::optional<TBVARecord> currency;

    static PriceConversion of(const Text<2>& code) {
        PriceConversion conversion;
        TBVARecord record;
        if (!code.is_blank() && db::value_or_reported(db::find(record, CurrencyKey::by_code, code)) != 0)
            conversion.currency = record;
        return conversion;
    }

    AmountPair operator()(const CompanyRules& rules, AmountPair price) const {
        if (!currency)
            return price;
        mul_amount_cur(rules, currency->lire_per_unit, price.first);
        if (!currency->units_per_euro.is_zero())
            div_amount_cur(rules, currency->units_per_euro, price.second);
        return price;
    }
};

/// The first entry with a blank code; when every one is taken, the first of a page added to the store.
std::optional<int> free_entry(MovementWindowState& state) {
    ArchiveDesc& archive = *state.archive;
    const int count = row_entry_count(archive);
    for (int row = 0; row < count; ++row)
        if (row_entry(archive, row).shown.rmca.is_blank())
            return row;
    if (!state.dialog)
        return std::nullopt;
    change_rows_page(archive, state.window, *state.dialog, RowsPageCommand::Add);
    return row_entry_count(archive) > count ? std::optional<int>(count) : std::nullopt;
}

/// Whether a quantity in that unit is in the article's second unit, which holds its factor of the article's own.
bool is_second_unit(const DBMGRecord& article, const Text<4>& unit) {
    return !article.second_unit.is_blank() && unit == article.second_unit && article.second_unit != article.unit &&
           !article.unit_factor.is_zero();
}

/// In the article's own unit: a quantity in its second unit counts that many times its factor.
Quantity fiscal_quantity(const CompanyRules& rules, const DBMGRecord& article, const Text<4>& unit,
                         const Quantity& quantity) {
    Quantity fiscal = quantity;
    if (is_second_unit(article, unit))
        mul_quantity(rules, article.unit_factor, fiscal);
    return fiscal;
}

/// A quantity in the article's own unit, back in the row's unit: cut down to the company's decimals, so that it never
/// stands for more than it was.
Quantity quantity_in_unit(const CompanyRules& rules, const DBMGRecord& article, const Text<4>& unit,
                          const Quantity& fiscal) {
    if (!is_second_unit(article, unit))
        return fiscal;
    return to_quantity(cut_quotient(rules.quantity_decimals, fiscal, article.unit_factor));
}

struct RowContext {
    std::int32_t order;
    Text<4> agent;
    PriceConversion conversion;
    bool lots;
    CompanyRules rules;
};

void put_entry(MovementWindowState& state, int index, const RowContext& context, const DBMGRecord& article,
               RecordId article_id, const OrderRowValues& row, const Quantity& quantity) {
    clear_row_entry(state, index);
    MovementRowEntry& entry = row_entry(*state.archive, index);
    const CompanyRules& rules = context.rules;
    entry.shown.rmca = article.code;
    entry.shown.rmde = article.description;
    entry.shown.rmum = row.unit;
    entry.shown.rmno = context.order;
    entry.order_row = row.number;
    entry.shown.rmqt = quantity;
    entry.shown.rmva = context.conversion(rules, row.price);
    entry.vat_code = row.vat_code;
    entry.vat_rate = row.vat_rate;
    entry.value_with_vat = context.conversion(rules, row.price_with_vat);
    entry.fiscal_quantity = fiscal_quantity(rules, article, row.unit, quantity);
    entry.conversion_factor = article.unit_factor;
    entry.article_unit = article.unit;
    entry.second_unit = article.second_unit;
    entry.reference = row.reference;
    entry.agent = context.agent;
    entry.category = article.category;
    entry.product_type = article.product_type;
    entry.shown.rmvt = calc_pair_times_quantity(rules, quantity, entry.shown.rmva);
    entry.total_with_vat = calc_pair_times_quantity(rules, quantity, entry.value_with_vat);
    entry.alternative_code = article.alternative_code;
    entry.agreement = row.agreement;
    entry.article_id = static_cast<std::int32_t>(article_id);
    entry.lot_flag = static_cast<std::int32_t>(article.has_lots.get());
    reset_row_lots(state, index);
    init_lot_mark(state, index, context.lots);
}

/// A customer's order delivers no more than the stock of its exit title, less what the movement takes of it already,
/// when the company checks the stock of the articles that it keeps in its warehouse. The stock is in the article's
/// unit, the quantity wanted and the one given in the row's. None when nothing can go.
std::optional<Quantity> deliverable(ArchiveDesc& archive, const CompanyRules& rules, const DBORRecord& order,
                                    const DBMGRecord& article, const Text<4>& unit, const Quantity& wanted) {
    if ((session().status.checks_stock_on_fulfilment.get() & 1) == 0 || article.is_stocked.get() != YesNo::Yes)
        return wanted;
    const std::optional<int> slot =
        order.exit_deposit.is_blank() ? std::optional<int>(0) : decode_two_char_number(order.exit_deposit);
    const int year = session().fiscal_year == FiscalYear::Previous ? 1 : 0;
    const auto& in_deposit = article.stock[year].latest.in_deposit;
    // A title that names no slot of the article's block holds nothing of it.
    Quantity available =
        slot && *slot >= 0 && *slot < static_cast<int>(in_deposit.size()) ? in_deposit[*slot] : Quantity{};
    subtract_quantity(rules, sum_article_quantity_in_rows(archive, article.code), available);
    if (!available.is_positive())
        return std::nullopt;
    if (fiscal_quantity(rules, article, unit, wanted) <= available)
        return wanted;
    if (order.partial_fulfilment.get() != YesNo::Yes)
        return std::nullopt;
    const Quantity part = quantity_in_unit(rules, article, unit, available);
    return part.is_positive() ? std::optional<Quantity>(part) : std::nullopt;
}

/// The rows that the fulfilment window chose, with the quantity of each, and what the movement took of them.
struct ChosenRows {
    const std::vector<PulledRow>* chosen = nullptr;
    std::vector<PulledRow>* taken = nullptr;
};

template <class Head, class Row>
ErrorCode add_order_rows(MovementWindowState& state, const Head& order, const RowContext& context,
                         const Text<2>& warehouse, const DBORRecord* stock_limit, ChosenRows pick = {}) {
    std::vector<Row> rows;
    TRY(db::read_rows(rows, order.head.number.get()));
    int added = 0;
    for (const Row& stored : rows) {
        OrderRowValues row = values_of(context.rules, stored);
        if (pick.chosen) {
            const auto chosen = std::ranges::find(*pick.chosen, row.number, &PulledRow::row);
            if (chosen == pick.chosen->end())
                continue;
            row.to_deliver = chosen->quantity;
        }
        if (is_description_row(row.article) || !row.to_deliver.is_positive())
            continue;
        DBMGRecord article;
        const RecordId id =
            db::value_or_reported(db::find(article, warehouse_of(warehouse), ArticleKey::by_code, row.article));
        if (id == 0)
            continue;
        const std::optional<Quantity> quantity =
            stock_limit ? deliverable(*state.archive, context.rules, *stock_limit, article, row.unit, row.to_deliver)
                        : std::optional<Quantity>(row.to_deliver);
        if (!quantity)
            continue;
        const std::optional<int> index = free_entry(state);
        if (!index)
            break;
        put_entry(state, *index, context, article, id, row, *quantity);
        if (pick.taken)
            pick.taken->push_back({row.number, *quantity});
        ++added;
    }
    return added;
}

const Text<6>& party_of(const OrderToFill& order) {
    return order.is_supplier ? order.supplier.supplier : order.customer.customer;
}

/// Types 1 and 2 take the order's party, causal, warehouse and title into a movement that names no party yet; one
/// that names another asks first. False when the user chose to stop.
bool fill_head(FormView& head, const OrderToFill& order, MovementType type) {
    const DBORRecord& customer = order.customer;
    if (type == MovementType::Load || type == MovementType::Unload) {
        const auto party = shown<Text<6>>(head, "MVCF"_cc);
        if (party.is_blank()) {
            show(head, "MVCF"_cc, party_of(order));
            if (type == MovementType::Load) {
                show(head, "MVCS"_cc, order.supplier.causal);
                show(head, "MVME"_cc, order.supplier.entry_warehouse);
                show(head, "MVDE"_cc, order.supplier.entry_deposit);
            } else {
                show(head, "MVCS"_cc, customer.causal);
                show(head, "MVMU"_cc, customer.exit_warehouse);
                show(head, "MVDU"_cc, customer.exit_deposit);
            }
            return true;
        }
        return party == party_of(order) || show_message_by_code(msg::order_of_another_party) != 1;
    }
    show(head, "MVCS"_cc, customer.causal);
    if (type == MovementType::DepositTransfer) {
        // The one warehouse of a transfer between titles.
        show(head, "MVMA"_cc, customer.entry_warehouse);
        show(head, "MVME"_cc, customer.entry_warehouse);
    } else {
        show(head, "MVME"_cc, customer.entry_warehouse);
        show(head, "MVMU"_cc, customer.exit_warehouse);
    }
    show(head, "MVDE"_cc, customer.entry_deposit);
    show(head, "MVDU"_cc, customer.exit_deposit);
    return true;
}

/// The terms that a movement takes from its order whether or not its rows could be added.
void fill_terms(FormView& head, const OrderToFill& order) {
    if (order.is_supplier) {
        const DBAQRecord& supplier = order.supplier;
        show(head, "MVMT"_cc, supplier.transport_mode);
        show(head, "MVTC"_cc, supplier.delivery_term);
        show(head, "MVPG"_cc, supplier.payment_term);
        show(head, "MVST"_cc, supplier.transport_charges);
        DBCFRecord party;
        const bool found = db::value_or_reported(db::find(party, PartyKey::by_code, supplier.supplier)) != 0;
        const auto country = static_cast<int>(found ? party.iso_country.get() : IsoCountry{});
        const bool is_italian = country == 0 || country == static_cast<int>(IsoCountry::IT);
        show(head, "MVIC"_cc, Stored<YesNo>(is_italian ? YesNo::No : YesNo::Yes));
        return;
    }
    const DBORRecord& customer = order.customer;
    show(head, "MVMT"_cc, customer.transport_mode);
    show(head, "MVTC"_cc, customer.delivery_term);
    show(head, "MVPG"_cc, customer.payment_term);
    show(head, "MVST"_cc, customer.transport_charges);
    show(head, "MVIC"_cc, customer.is_intra_eu);
    show(head, "MVKD"_cc, customer.destination);
}

RowContext row_context(MovementWindowState& state, std::int32_t order, const Text<4>& agent, const Text<2>& currency,
                       DayNumber movement_date) {
    return {order, agent, PriceConversion::of(currency), lots_active(state, movement_date), company_rules()};
}

} // namespace

ErrorCode find_order_to_fill(MovementType type, std::int32_t number, OrderToFill& order) {
    const SystemStatus& status = session().status;
    order.is_supplier = type == MovementType::Load;
    return order.is_supplier ? find_order(number, status.supplier_order_recall.get(), order.supplier)
                             : find_order(number, status.customer_order_recall.get(), order.customer);
}

Quantity sum_article_quantity_in_rows(ArchiveDesc& archive, const Text<16>& article) {
    const CompanyRules rules = company_rules();
    Quantity sum;
    for (int row = 0; row < row_entry_count(archive); ++row) {
        const MovementRowEntry& entry = row_entry(archive, row);
        if (entry.shown.rmca.is_blank())
            break;
        if (entry.shown.rmca == article)
            add_quantity(rules, entry.fiscal_quantity, sum);
    }
    return sum;
}

ErrorCode add_customer_order_rows(MovementWindowState& state, const DBORRecord& order, DayNumber movement_date) {
    const RowContext context = row_context(state, order.head.number.get(), order.agent, order.currency, movement_date);
    return add_order_rows<DBORRecord, DBRORow>(state, order, context, order.exit_warehouse, &order);
}

ErrorCode add_supplier_order_rows(MovementWindowState& state, const DBAQRecord& order, DayNumber movement_date) {
    const RowContext context = row_context(state, order.head.number.get(), Text<4>(), order.currency, movement_date);
    return add_order_rows<DBAQRecord, DBRARow>(state, order, context, order.exit_warehouse, nullptr);
}

ErrorCode fill_movement_from_order(MovementWindowState& state, std::int32_t number) {
    if (!state.archive)
        return ok;
    const MovementType type = state.type();
    OrderToFill order;
    // As for the rows below: a failure of the engine has been shown by the database, and is not shown again.
    if (const ErrorCode found = find_order_to_fill(type, number, order); found.failed())
        return is_engine_failure(found) ? ErrorCode(field_answer::refused) : found;
    const RecordWindowPages pages{state.archive};
    FormView* head = pages.page("FM01"_cc);
    if (!head)
        return ok;
    const Text<4>& causal = order.is_supplier ? order.supplier.causal : order.customer.causal;
    ErrorCode result = check_causal_class(state, causal, type);
    if (result.succeeded()) {
        if (!fill_head(*head, order, type))
            return ok;
        const auto date = shown<DayNumber>(*head, "MVDT"_cc);
        const ErrorCode added = order.is_supplier ? add_supplier_order_rows(state, order.supplier, date)
                                                  : add_customer_order_rows(state, order.customer, date);
        // Rows that could not be read are that failure, not an order with nothing left to deliver. The database shows
        // a failure of its engine itself, and the field is then refused without a second message.
        if (added.failed())
            result = is_engine_failure(added) ? ErrorCode(field_answer::refused) : added;
        else if (added == 0)
            (void)show_message_by_code(msg::order_nothing_to_deliver);
        // Each head field was drawn as it was set, and the rows page is drawn as it is loaded. The detail page, with
        // the totals, is drawn now when it is the page on show; a form hidden draws nothing until it shows again.
        if (state.dialog)
            load_rows_page(*state.archive, state.window, *state.dialog, false);
        show_row_detail(state, 0, true);
        show_movement_totals(state, true);
    }
    fill_terms(*head, order);
    return result;
}

ErrorCode fill_movement_from_fulfilment(MovementWindowState& state, std::span<FulfilmentEntry> list,
                                        std::size_t chosen) {
    if (!state.archive || chosen >= list.size())
        return ok;
    const std::int32_t number = list[chosen].order;
    OrderToFill order;
    // An order that is gone since the list was made adds nothing.
    if (TRY_VALUE(db::find(order.customer, CustomerOrderKey::by_number, number)) == 0)
        return ok;
    const RecordWindowPages pages{state.archive};
    FormView* head = pages.page("FM01"_cc);
    if (!head)
        return ok;
    const MovementType type = state.type();
    // The head takes the order only when the causal suits the movement; the rows are added all the same.
    if (check_causal_class(state, order.customer.causal, type).succeeded())
        (void)fill_head(*head, order, type);
    std::vector<DBRORow> rows;
    TRY(db::read_rows(rows, number));
    const std::vector<PulledRow> to_add = fulfilment_rows_to_pull(list, chosen, rows, FulfilmentTarget::Movement);
    std::vector<PulledRow> taken;
    const DBORRecord& customer = order.customer;
    const RowContext context =
        row_context(state, number, customer.agent, customer.currency, shown<DayNumber>(*head, "MVDT"_cc));
    const ErrorCode added = add_order_rows<DBORRecord, DBRORow>(state, customer, context, customer.exit_warehouse,
                                                                &customer, {.chosen = &to_add, .taken = &taken});
    mark_fulfilment_pull(context.rules, list, number, taken);
    if (added.failed())
        return is_engine_failure(added) ? ErrorCode(field_answer::refused) : added;
    if (added == 0)
        (void)show_message_by_code(msg::order_nothing_to_deliver);
    if (state.dialog)
        load_rows_page(*state.archive, state.window, *state.dialog, false);
    show_row_detail(state, 0, true);
    show_movement_totals(state, true);
    return ok;
}
