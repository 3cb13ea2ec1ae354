// The amounts of a row's entry in the windows of both kinds of order: what the rules of document rows give its price,
// quantity, discount and increase under the order's global discount.
#pragma once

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
