// The order rows that stock movements fulfil. A movement row names an order and one of its rows; whatever the
// movement's direction, its quantity counts as delivered on that row. The row's marks, its order's state and the
// quantity that the article has committed to customers or on order from suppliers follow, in the request's own
// transaction.
#include "database/database.h"
#include "database/posting/company.h"
#include "database/posting/orders/order_state.h"
#include "database/posting/warehouse/movement_parts.h"
#include "database/read_batch.h"
#include "records/orders/dbaq.h"
#include "records/orders/dbor.h"
#include "records/rules/company_rules.h"
#include "records/rules/movement_orders.h"
#include "records/warehouse/dbmg.h"
#include "resources/warehouse/movements.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace db {

namespace {

struct Link {
    bool is_supplier;
    std::int32_t order;
    std::int16_t row;
};

/// A row that names an order and a row of it; a link to row 0 is none.
std::optional<Link> link_of(const DBRMRow& row) {
    const std::int32_t order = row.order.get();
    if (order == 0 || row.order_row.get() == 0)
        return std::nullopt;
    return Link{(order & supplier_order_bit) != 0, order & ~supplier_order_bit, row.order_row.get()};
}

/// An order as the links found it, and what the movement moves in its rows.
template <class Head, class Row>
struct LinkedOrder {
    Head head{};
    std::vector<std::pair<RecordId, Row>> rows; ///< in the order of their numbers
    std::map<std::size_t, Quantity> moved;      ///< by index in `rows`: the change of the delivered quantity

    /// The row that takes a link: the one it names when that holds the article, else the order's first row of the
    /// article, as the order check matches them.
    std::optional<std::size_t> row_for(std::int16_t number, const Text<16>& article) const {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].second.head.number.get() == number && rows[i].second.article == article)
                return i;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].second.article == article)
                return i;
        return std::nullopt;
    }
};

using CustomerOrder = LinkedOrder<DBORRecord, DBRORow>;
using SupplierOrder = LinkedOrder<DBAQRecord, DBRARow>;

ErrorCode add_to(const CompanyRules& rules, const Quantity& operand, Quantity& target) {
    return add_ordered_quantity(rules, operand, target);
}

/// The orders that the movements' rows name, each with its rows, read once for all of them.
class OrderLinks {
public:
    ErrorCode load(std::initializer_list<const WholeMovement*> movements);
    bool empty() const { return customers_.empty() && suppliers_.empty(); }

    /// The changes of the delivered quantities that a movement brings (sign 1) or takes back (-1).
    ErrorCode move(const CompanyRules& rules, const WholeMovement& movement, int sign);

    /// Points each link of the movement at the row that takes it.
    void point(WholeMovement& movement) const;

    /// The rows and heads that changed, order by order in the order of their keys, then the articles.
    ErrorCode write(const CompanyRules& rules);

private:
    template <class Order>
    static ErrorCode read_rows_of(std::int32_t number, Order& order);
    template <class Order>
    ErrorCode write_order(const CompanyRules& rules, RecordId id, Order& order, bool is_supplier);

    std::map<std::int32_t, CustomerOrder> customers_;
    std::map<std::int32_t, SupplierOrder> suppliers_;
    OrderedQuantityChanges articles_;
};

template <class Order>
ErrorCode OrderLinks::read_rows_of(std::int32_t number, Order& order) {
    using Row = typename decltype(order.rows)::value_type::second_type;
    Scan<Row> rows(Row::Key::by_master, number);
    for (const Row& row : rows)
        order.rows.emplace_back(rows.id(), row);
    return rows.status();
}

ErrorCode OrderLinks::load(std::initializer_list<const WholeMovement*> movements) {
    std::map<std::int32_t, bool> customers, suppliers;
    for (const WholeMovement* movement : movements)
        if (movement)
            for (const DBRMRow& row : movement->rows)
                if (const std::optional<Link> link = link_of(row))
                    (link->is_supplier ? suppliers : customers)[link->order] = true;
    if (customers.empty() && suppliers.empty())
        return ok;

    ReadBatch heads;
    for (const auto& [number, _] : customers)
        heads.find(CustomerOrderKey::by_number, number);
    for (const auto& [number, _] : suppliers)
        heads.find(SupplierOrderKey::by_number, number);
    TRY(heads.wait());

    for (const auto& [number, _] : customers) {
        CustomerOrder order;
        if (TRY_VALUE(find(order.head, CustomerOrderKey::by_number, number)) == 0)
            continue;
        TRY(read_rows_of(number, order));
        customers_.emplace(number, std::move(order));
    }
    for (const auto& [number, _] : suppliers) {
        SupplierOrder order;
        if (TRY_VALUE(find(order.head, SupplierOrderKey::by_number, number)) == 0)
            continue;
        TRY(read_rows_of(number, order));
        suppliers_.emplace(number, std::move(order));
    }
    return ok;
}

ErrorCode OrderLinks::move(const CompanyRules& rules, const WholeMovement& movement, int sign) {
    const auto add = [&](auto& orders, const Link& link, const DBRMRow& row) -> ErrorCode {
        const auto order = orders.find(link.order);
        if (order == orders.end())
            return ok;
        const auto index = order->second.row_for(link.row, row.article);
        if (!index)
            return ok;
        const Quantity quantity = sign > 0 ? row.quantity : -row.quantity;
        return add_to(rules, quantity, order->second.moved[*index]);
    };
    for (const DBRMRow& row : movement.rows)
        if (const std::optional<Link> link = link_of(row))
            TRY(link->is_supplier ? add(suppliers_, *link, row) : add(customers_, *link, row));
    return ok;
}

void OrderLinks::point(WholeMovement& movement) const {
    const auto repoint = [](const auto& orders, const Link& link, DBRMRow& row) {
        const auto order = orders.find(link.order);
        if (order == orders.end())
            return;
        if (const auto index = order->second.row_for(link.row, row.article))
            row.order_row = order->second.rows[*index].second.head.number.get();
    };
    for (DBRMRow& row : movement.rows)
        if (const std::optional<Link> link = link_of(row))
            link->is_supplier ? repoint(suppliers_, *link, row) : repoint(customers_, *link, row);
}

template <class Order>
ErrorCode OrderLinks::write_order(const CompanyRules& rules, RecordId id, Order& order, bool is_supplier) {
    std::vector<std::size_t> changed;
    for (auto& [index, delta] : order.moved) {
        if (delta.is_zero())
            continue;
        auto& row = order.rows[index].second;
        const Quantity open_before = open_quantity(row.quantity, row.delivered, row.not_deliverable);
        TRY(add_to(rules, delta, row.delivered));
        row.flags = row_state_from_quantities(row.flags.get(), row.quantity, row.delivered, row.not_deliverable);
        if (has(row.flags.get(), OrderRowFlags::Counted)) {
            Quantity change = open_quantity(row.quantity, row.delivered, row.not_deliverable);
            TRY(add_to(rules, -open_before, change));
            OrderedQuantityChange& article = articles_[row.article];
            TRY(add_to(rules, change, is_supplier ? article.on_order : article.committed));
        }
        changed.push_back(index);
    }
    if (changed.empty())
        return ok;
    using Row = typename decltype(order.rows)::value_type::second_type;
    std::vector<Row> rows;
    for (const auto& [row_id, row] : order.rows)
        rows.push_back(row);
    set_state_from_rows(order.head, std::span<const Row>(rows));
    TRY(put(order.head, id));
    for (const std::size_t index : changed)
        TRY(put(order.rows[index].second, order.rows[index].first));
    return ok;
}

ErrorCode OrderLinks::write(const CompanyRules& rules) {
    for (auto& [number, order] : customers_)
        TRY(write_order(rules, number, order, false));
    for (auto& [number, order] : suppliers_)
        TRY(write_order(rules, number, order, true));
    return move_ordered_quantities(rules, articles_);
}

} // namespace

ErrorCode point_order_links(WholeMovement& now) {
    OrderLinks links;
    TRY(links.load({&now}));
    links.point(now);
    return ok;
}

ErrorCode post_order_links(const RuleContext&, const WholeMovement* old, const WholeMovement* now) {
    OrderLinks links;
    TRY(links.load({old, now}));
    if (links.empty())
        return ok;
    CompanyRules rules;
    TRY(load_company_rules(rules));
    if (old)
        TRY(links.move(rules, *old, -1));
    if (now)
        TRY(links.move(rules, *now, 1));
    return links.write(rules);
}

} // namespace db
