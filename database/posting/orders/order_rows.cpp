#include "database/posting/orders/order_rows.h"

#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/orders/order_state.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/sales/dbdf.h"
#include "records/warehouse/dbmv.h"
#include "resources/orders/order_rules.h"

#include <cstring>
#include <span>
#include <vector>

namespace db {

namespace {

// The mark, then the number at load of each row sent, two bytes each.
constexpr std::string_view rows_mark = "ORROWS";

/// A movement row that names a row of the order.
struct MovementLink {
    RecordId id;
    DBRMRow row;
};

/// How the movements' links meet the rows of an order that is being stored.
struct LinkPlan {
    std::vector<int> origin;        ///< by row sent: the index of the stored row that it continues, -1 for a new one
    std::vector<Quantity> received; ///< by row sent: its received quantity, from the links and from elsewhere
    std::vector<std::pair<RecordId, std::int16_t>> repointed; ///< movement rows and the row number they must name
    std::vector<int> successor; ///< by stored row: the index of the row sent that continues it, -1 for none
};

/// The movement rows that name the order and one of its rows; a link to row 0 names none.
ErrorCode read_links(OrderKind kind, std::int32_t order, std::vector<MovementLink>& links) {
    Scan<DBRMRow> rows(StockMovementRowKey::by_order, order | kind.link_bit);
    for (const DBRMRow& row : rows)
        if (row.order_row.get() != 0)
            links.push_back({rows.id(), row});
    return rows.status();
}

/// The row that a link fulfils, as the movements and the order check match them: the one it names when that holds
/// the link's article, else the order's first row of the article. Rows are numbered by their place.
template <class Row>
std::optional<std::size_t> row_for(std::span<const Row> rows, std::int16_t number, const Text<16>& article) {
    if (number >= 1 && static_cast<std::size_t>(number) <= rows.size() && rows[number - 1].article == article)
        return static_cast<std::size_t>(number - 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].article == article)
            return i;
    return std::nullopt;
}

/// Which stored row each row sent continues. The window says it by the numbers at load; for a sender that does not,
/// a row continues the stored row of its place when both hold the same article, else the first stored row of its
/// article that no other row continues.
template <class Row>
std::vector<int> origins_of(std::span<const Row> stored, std::span<const Row> sent,
                            const std::optional<OrderRowsAtLoad>& at_load) {
    std::vector<int> origin(sent.size(), -1);
    std::vector<bool> taken(stored.size(), false);
    if (at_load) {
        for (std::size_t i = 0; i < sent.size() && i < at_load->numbers.size(); ++i) {
            const int number = at_load->numbers[i];
            // A number given twice continues its row once: the copy is a new row.
            if (number >= 1 && static_cast<std::size_t>(number) <= stored.size() && !taken[number - 1]) {
                origin[i] = number - 1;
                taken[number - 1] = true;
            }
        }
        return origin;
    }
    for (std::size_t i = 0; i < sent.size() && i < stored.size(); ++i)
        if (sent[i].article == stored[i].article) {
            origin[i] = static_cast<int>(i);
            taken[i] = true;
        }
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (origin[i] >= 0)
            continue;
        for (std::size_t j = 0; j < stored.size(); ++j)
            if (!taken[j] && stored[j].article == sent[i].article) {
                origin[i] = static_cast<int>(j);
                taken[j] = true;
                break;
            }
    }
    return origin;
}

/// Follows each link to the row that fulfils it now, and adds up what the rows received. A link that fulfilled a
/// stored row goes with that row to its new place, and refuses the store when the row is dropped or holds another
/// article; one that fulfilled none takes the row that matches it now, if any.
template <class Row>
ErrorCode plan_links(const CompanyRules& rules, std::span<const Row> stored, std::span<const Row> sent,
                     const std::optional<OrderRowsAtLoad>& at_load, std::span<const MovementLink> links,
                     LinkPlan& plan) {
    plan.origin = origins_of(stored, sent, at_load);
    plan.received.assign(sent.size(), Quantity{});
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (plan.origin[i] >= 0)
            plan.received[i] = stored[static_cast<std::size_t>(plan.origin[i])].delivered_elsewhere;
    std::vector<int>& successor = plan.successor;
    successor.assign(stored.size(), -1);
    for (std::size_t i = 0; i < sent.size(); ++i)
        if (plan.origin[i] >= 0)
            successor[static_cast<std::size_t>(plan.origin[i])] = static_cast<int>(i);

    for (const MovementLink& link : links) {
        const Text<16>& article = link.row.article;
        std::optional<std::size_t> target;
        if (const auto was = row_for(stored, link.row.order_row.get(), article)) {
            const int next = successor[*was];
            if (next < 0 || sent[static_cast<std::size_t>(next)].article != article)
                return msg::order_row_received;
            target = static_cast<std::size_t>(next);
        } else {
            target = row_for(sent, link.row.order_row.get(), article);
        }
        if (!target)
            continue;
        TRY(add_ordered_quantity(rules, link.row.quantity, plan.received[*target]));
        const auto number = static_cast<std::int16_t>(*target + 1);
        if (number != link.row.order_row.get())
            plan.repointed.emplace_back(link.id, number);
    }
    return ok;
}

template <class Head>
ErrorCode plan_order(const RuleContext& context, OrderKind kind, const WithRows<Head>* old, const WithRows<Head>& now,
                     LinkPlan& plan) {
    using Row = typename RowTypeOf<Head>::type;
    CompanyRules rules;
    TRY(load_company_rules(rules));
    std::vector<MovementLink> links;
    TRY(read_links(kind, now.record.head.number.get(), links));
    const std::span<const Row> stored = old ? std::span<const Row>(old->rows) : std::span<const Row>();
    return plan_links(rules, stored, std::span<const Row>(now.rows), carried_rows_at_load(context), links, plan);
}

/// What a kind of order copies from its head into every row, and keeps of the stored row that a row continues; each
/// kind has its own, declared before the templates that call it. The supplier order's window does not carry a row's
/// counter-account, nor the supplier's currency that a generated order gives its rows, which a save must not clear.
void complete_row(const DBAQRecord& head, const DBRARow* continued, DBRARow& row) {
    row.supplier = head.supplier;
    row.order_date = head.date;
    row.progressive = head.progressive;
    if (!continued)
        return;
    if (row.counter_account.is_blank())
        row.counter_account = continued->counter_account;
    if (row.currency.is_blank())
        row.currency = continued->currency;
}

/// The customer order's window does not carry what the document made from the row copies into its own row (a mark,
/// a number and a quantity that the imports and the builders give): a save that sends none keeps the stored ones.
void complete_row(const DBORRecord& head, const DBRORow* continued, DBRORow& row) {
    row.customer = head.customer;
    row.order_date = head.date;
    row.progressive = head.progressive;
    if (!continued)
        return;
    if (row.document_mark.get() == 0)
        row.document_mark = continued->document_mark;
    if (row.document_number.get() == 0)
        row.document_number = continued->document_number;
    if (row.document_quantity.is_zero())
        row.document_quantity = continued->document_quantity;
}

bool is_confirmed(OrderStateFlags state) { return has(state, OrderStateFlags::Confirmed); }

/// The low four marks of a row, which its sender chooses (the order windows keep only these).
constexpr auto senders_marks = static_cast<OrderRowFlags>(0xF);

/// The sender's marks of a row, with those that follow from the order and the row's quantities.
OrderRowFlags row_marks(OrderRowFlags sent, bool confirmed, bool descriptive, const Quantity& ordered,
                        const Quantity& received, const Quantity& not_deliverable) {
    OrderRowFlags marks = sent & senders_marks;
    if (confirmed)
        marks |= OrderRowFlags::Counted;
    if (descriptive)
        return marks | OrderRowFlags::Done;
    return row_state_from_quantities(marks, ordered, received, not_deliverable);
}

/// What the confirmed rows of an order have left to deliver, by article, added with a sign.
template <class Head>
ErrorCode add_open_rows(const CompanyRules& rules, OrderKind kind, const WithRows<Head>& order, int sign,
                        OrderedQuantityChanges& changes) {
    for (const auto& row : order.rows) {
        if (!has(row.flags.get(), OrderRowFlags::Counted) || is_descriptive_row(row.article))
            continue;
        const Quantity open = open_quantity(row.quantity, row.delivered, row.not_deliverable);
        if (open.is_zero())
            continue;
        OrderedQuantityChange& change = changes[row.article];
        TRY(add_ordered_quantity(rules, sign > 0 ? open : -open,
                                 kind.is_supplier ? change.on_order : change.committed));
    }
    return ok;
}

/// Points the document rows that name a row of the customer order at the row that continues it, as the movements'
/// links go: a document whose movement delivered the row, or one (an invoice of a delivery note) that has none.
/// A document row that names a row which is gone, or holds another article now, keeps what it names.
template <class Row>
ErrorCode repoint_document_rows(std::int32_t order, std::span<const Row> stored, std::span<const Row> sent,
                                const LinkPlan& plan) {
    std::vector<std::pair<RecordId, DBRIRow>> moved;
    Scan<DBRIRow> rows(FiscalDocumentRowKey::by_order, order);
    for (const DBRIRow& row : rows) {
        if (row.order_row.get() == 0)
            continue;
        const auto was = row_for(stored, row.order_row.get(), row.article);
        if (!was || plan.successor[*was] < 0)
            continue;
        const auto next = static_cast<std::size_t>(plan.successor[*was]);
        const auto number = static_cast<std::int16_t>(next + 1);
        if (sent[next].article != row.article || number == row.order_row.get())
            continue;
        DBRIRow repointed = row;
        repointed.order_row = number;
        moved.emplace_back(rows.id(), repointed);
    }
    TRY(rows.status());
    for (const auto& [id, row] : moved)
        TRY(put(row, id));
    return ok;
}

} // namespace

RequestOptions order_rows_at_load(const OrderRowsAtLoad& rows) {
    RequestOptions options = marked_options(rows_mark);
    for (const std::int16_t number : rows.numbers) {
        const Int16 packed(number);
        const ByteView view = bytes_of(packed);
        options.extra.insert(options.extra.end(), view.begin(), view.end());
    }
    return options;
}

std::optional<OrderRowsAtLoad> carried_rows_at_load(const RuleContext& context) {
    if (!text_of(context.extra).starts_with(rows_mark))
        return std::nullopt;
    ByteView bytes = context.extra.subspan(rows_mark.size());
    OrderRowsAtLoad rows;
    while (bytes.size() >= sizeof(Int16)) {
        Int16 number;
        std::memcpy(&number, bytes.data(), sizeof number);
        rows.numbers.push_back(number.get());
        bytes = bytes.subspan(sizeof number);
    }
    return rows;
}

template <class Head>
ErrorCode check_order_links(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                            const WithRows<Head>& now) {
    if (!old)
        return ok;
    LinkPlan plan;
    return plan_order(context, kind, old, now, plan);
}

template <class Head>
ErrorCode prepare_order_rows(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                             WithRows<Head>& now) {
    LinkPlan plan;
    TRY(plan_order(context, kind, old, now, plan));
    OrderStateFlags state = now.record.state.get() & OrderStateFlags::Confirmed;
    if (old)
        state |= old->record.state.get() & OrderStateFlags::Confirmed;
    now.record.state = state;
    const bool confirmed = is_confirmed(state);
    for (std::size_t i = 0; i < now.rows.size(); ++i) {
        auto& row = now.rows[i];
        const auto* continued = plan.origin[i] >= 0 ? &old->rows[static_cast<std::size_t>(plan.origin[i])] : nullptr;
        complete_row(now.record, continued, row);
        row.delivered_elsewhere = continued ? continued->delivered_elsewhere : Quantity{};
        row.delivered = plan.received[i];
        row.flags = row_marks(row.flags.get(), confirmed, is_descriptive_row(row.article), row.quantity, row.delivered,
                              row.not_deliverable);
    }
    set_state_from_rows(now.record, std::span<const typename RowTypeOf<Head>::type>(now.rows));
    return ok;
}

template <class Head>
ErrorCode post_order_rows(const RuleContext& context, OrderKind kind, const WithRows<Head>* old,
                          const WithRows<Head>* now) {
    CompanyRules rules;
    TRY(load_company_rules(rules));
    if (now) {
        LinkPlan plan;
        TRY(plan_order(context, kind, old, *now, plan));
        for (const auto& [id, number] : plan.repointed) {
            DBRMRow row;
            TRY(read(row, id));
            row.order_row = number;
            TRY(put(row, id));
        }
        using Row = typename RowTypeOf<Head>::type;
        if (!kind.is_supplier && old)
            TRY(repoint_document_rows(now->record.head.number.get(), std::span<const Row>(old->rows),
                                      std::span<const Row>(now->rows), plan));
    }
    OrderedQuantityChanges changes;
    if (old)
        TRY(add_open_rows(rules, kind, *old, -1, changes));
    if (now)
        TRY(add_open_rows(rules, kind, *now, 1, changes));
    return move_ordered_quantities(rules, changes);
}

template <class Head>
ErrorCode keep_order_with_movements(OrderKind kind, const WithRows<Head>& stored) {
    std::vector<MovementLink> links;
    TRY(read_links(kind, stored.record.head.number.get(), links));
    return links.empty() ? ok : msg::order_received_by_movements;
}

template ErrorCode check_order_links(const RuleContext&, OrderKind, const WithRows<DBAQRecord>*,
                                     const WithRows<DBAQRecord>&);
template ErrorCode prepare_order_rows(const RuleContext&, OrderKind, const WithRows<DBAQRecord>*,
                                      WithRows<DBAQRecord>&);
template ErrorCode post_order_rows(const RuleContext&, OrderKind, const WithRows<DBAQRecord>*,
                                   const WithRows<DBAQRecord>*);
template ErrorCode keep_order_with_movements(OrderKind, const WithRows<DBAQRecord>&);

template ErrorCode check_order_links(const RuleContext&, OrderKind, const WithRows<DBORRecord>*,
                                     const WithRows<DBORRecord>&);
template ErrorCode prepare_order_rows(const RuleContext&, OrderKind, const WithRows<DBORRecord>*,
                                      WithRows<DBORRecord>&);
template ErrorCode post_order_rows(const RuleContext&, OrderKind, const WithRows<DBORRecord>*,
                                   const WithRows<DBORRecord>*);
template ErrorCode keep_order_with_movements(OrderKind, const WithRows<DBORRecord>&);

} // namespace db
