// The amounts of a row's entry in the windows of both kinds of order: what the rules of document rows give its price,
// quantity, discount and increase under the order's global discount, read from the entry's page row by the fields
// that each kind names.
#pragma once

#include "app/orders/order_entries.h"
#include "records/rules/document_totals.h"

#include <string_view>

/// The entry's gross, discount, net and net unit price from the row as `input` gives it; a failure (an amount too
/// large) keeps those it had.
template <class Entry>
ErrorCode compute_order_entry_amounts(const CompanyRules& rules, const DocumentRowInput& input,
                                      std::string_view global_discount, Entry& entry) {
    const ErrorOr<DocumentRowFigures> figures = compute_document_row(rules, input, global_discount);
    if (figures.failed())
        return figures.error();
    entry.gross = figures.value().totals.gross;
    entry.discount = figures.value().totals.discount;
    entry.net = figures.value().totals.net;
    entry.net_unit_price = figures.value().totals.unit;
    return ok;
}

/// The entry's gross, discount, net and net unit price from its page row's price, quantity and discount and its
/// increase, under `global_discount`. A failure (an amount too large) keeps the amounts it had.
template <class Side>
ErrorCode compute_order_row_amounts(const CompanyRules& rules, typename Side::Entry& entry,
                                    std::string_view global_discount) {
    constexpr auto page = Side::page;
    const DocumentRowInput input{.article = entry.shown.*page.code,
                                 .unit = entry.shown.*page.unit,
                                 .quantity = entry.shown.*page.quantity,
                                 .price = entry.shown.*page.price,
                                 .discount = entry.shown.*page.discount,
                                 .markup = entry.increase,
                                 .vat_code = entry.vat_code,
                                 .vat_rate = entry.vat_rate};
    return compute_order_entry_amounts(rules, input, global_discount, entry);
}
