/*
 * Makes the rows of a new order from those of an existing one, either whole or with only what is
 * still to come.
 */
#include "records/rules/order_copies.h"

#include "records/rules/amounts.h"
#include "records/rules/document_totals.h"

// Ordered 10, delivered 7 and not deliverable 2 leave 1; delivering more than was ordered leaves
// zero, not a negative quantity.
Quantity still_to_receive(const CompanyRules& rules, const DBRARow& row) {
    Quantity rest = row.quantity;
    subtract_quantity(rules, row.delivered, rest);
    subtract_quantity(rules, row.not_deliverable, rest);
    return rest.is_negative() ? Quantity{} : rest;
}

std::vector<DBRARow> copied_order_rows(const CompanyRules& rules, std::span<const DBRARow> rows, bool residual) {
    std::vector<DBRARow> copy;
    copy.reserve(rows.size());
    for (const DBRARow& row : rows) {
        const bool goods = !row.article.is_blank() && !is_description_row(row.article);
        const Quantity rest = still_to_receive(rules, row);
        // Rows without an article and description rows stay in a residual copy, whatever their
        // quantity.
        if (residual && goods && rest.is_zero())
            continue;
        DBRARow copied = row;
        if (residual && goods)
            copied.quantity = rest;
        copied.delivered = Quantity{};
        copied.not_deliverable = Quantity{};
        copied.delivered_elsewhere = Quantity{};
        // Only the four low flag bits pass to the copy.
        copied.flags = static_cast<OrderRowFlags>(to_underlying(row.flags.get()) & 0xF);
        copy.push_back(copied);
    }
    return copy;
}
