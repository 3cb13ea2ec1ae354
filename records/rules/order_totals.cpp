/*
 * Computes an order's VAT summary, its taxable, VAT and grand total, and how much of it is
 * delivered or still to deliver, in quantity and value. Each row's cost is valued first, then the
 * summary is computed from all rows, then fulfilment from the rows with a code; the totals come
 * from the summary's lines. Values go through one helper that tests product and sum before adding
 * them, and an amount that fails these tests ends the computation with msg::amount_overflow
 * instead of partial figures.
 */
#include "records/rules/order_totals.h"

#include "records/rules/amounts.h"
#include "resources/ledger/journal.h"

#include <vector>

namespace {

/// Whether a result at these decimals still fits an amount.
bool fits_amount(const Decimal<16>& wide) {
    // The narrowed value is thrown away; only whether the resize succeeded matters.
    Amount narrow;
    return DNResize(wide, narrow).succeeded();
}

// The sum is made in the wider decimal, so a result too large for an amount shows up as a failed
// narrowing.
bool sum_fits(int decimals, const Amount& a, const Amount& b) {
    Decimal<16> wide = a;
    return DNAdd(decimals, Rounding::HalfUp, b, wide).succeeded() && fits_amount(wide);
}

bool product_fits(int decimals, const Amount& a, DecimalView b) {
    Decimal<16> wide = a;
    return DNMultiply(decimals, Rounding::HalfUp, b, wide).succeeded() && fits_amount(wide);
}

/// The value of a quantity at a net unit price; false when it does not fit an amount.
bool add_value(const CompanyRules& rules, const AmountPair& unit_price, const Quantity& quantity, AmountPair& total) {
    // Both halves of the pair are tested before anything is computed, and the sums again before
    // the addition, so `total` is unchanged when this returns false.
    if (!product_fits(rules.first.amounts, unit_price.first, quantity) ||
        !product_fits(rules.second.amounts, unit_price.second, quantity))
        return false;
    const AmountPair value = calc_pair_times_quantity(rules, quantity, unit_price);
    if (!sum_fits(rules.first.amounts, total.first, value.first) ||
        !sum_fits(rules.second.amounts, total.second, value.second))
        return false;
    add_amount_pair(rules, value, total);
    return true;
}

// Written-off quantities are added to the caller's `not_deliverable`, which must therefore start
// at zero.
ErrorOr<FulfilmentTotals> compute_fulfilment(const CompanyRules& rules, std::span<const OrderTotalsRow> rows,
                                             Quantity& not_deliverable) {
    FulfilmentTotals totals;
    for (const OrderTotalsRow& row : rows) {
        if (row.code.is_blank())
            continue;
        Quantity to_deliver = row.ordered;
        subtract_quantity(rules, row.delivered, to_deliver);
        subtract_quantity(rules, row.not_deliverable, to_deliver);
        // The floor is applied row by row, so that a surplus on one row does not hide a shortage
        // on another: 12 delivered of 10 and 0 of 5 leave 5 to deliver, not 3. The delivered value
        // still counts all 12.
        if (to_deliver.is_negative())
            to_deliver = Quantity{};
        add_quantity(rules, to_deliver, totals.to_deliver);
        add_quantity(rules, row.delivered, totals.delivered);
        add_quantity(rules, row.not_deliverable, not_deliverable);
        if (!add_value(rules, row.net_unit_price, to_deliver, totals.to_deliver_value) ||
            !add_value(rules, row.net_unit_price, row.delivered, totals.delivered_value))
            return msg::amount_overflow;
    }
    return totals;
}

} // namespace

ErrorOr<AmountPair> order_row_total(const CompanyRules& rules, const AmountPair& unit_price, const Quantity& quantity) {
    AmountPair total;
    if (!add_value(rules, unit_price, quantity, total))
        return msg::amount_overflow;
    return total;
}

ErrorOr<OrderFigures> compute_order_vat_summary(const CompanyRules& rules, const VatSummarySettings& settings,
                                                std::span<const OrderTotalsRow> rows,
                                                const DiscountText& global_discount, const AmountPair& charges,
                                                DeliveredValue delivered) {
    std::vector<VatSummaryRow> summary_rows;
    summary_rows.reserve(rows.size());
    for (const OrderTotalsRow& row : rows) {
        AmountPair cost;
        // A row with a blank code keeps a zero cost but is still passed on, so the summary
        // receives one entry for each order row.
        if (!row.code.is_blank() && !add_value(rules, row.unit_cost, row.ordered, cost))
            return msg::amount_overflow;
        summary_rows.push_back({.code = row.code, .rate = row.rate, .gross = row.gross, .net = row.net, .cost = cost});
    }
    OrderFigures figures;
    figures.summary = TRY_VALUE(
        compute_vat_summary(rules, settings, summary_rows, {.global_discount = global_discount, .charges = charges}));
    // Kept apart from the totals because it decides the delivered value at the end: with 8 of 10
    // delivered and 2 written off, nothing is left to deliver, yet the value stays the sum of the
    // rows.
    Quantity not_deliverable;
    figures.fulfilment = TRY_VALUE(compute_fulfilment(rules, rows, not_deliverable));
    for (const VatSummaryLine& line : figures.summary.lines) {
        // The first line with a blank code ends the list; lines after it are not added.
        if (line.code.is_blank())
            break;
        add_amount_pair(rules, line.taxable, figures.taxable);
        add_amount_pair(rules, line.vat, figures.vat);
    }
    figures.total = figures.taxable;
    add_amount_pair(rules, figures.vat, figures.total);
    // The test reads the two addends, not the total already summed, so it holds although it
    // follows the addition; on failure none of the figures are returned.
    if (!sum_fits(rules.first.amounts, figures.taxable.first, figures.vat.first) ||
        !sum_fits(rules.second.amounts, figures.taxable.second, figures.vat.second))
        return msg::amount_overflow;
    // Nothing left and nothing written off: the order is received at its taxable, its global discount and charges
    // included.
    if (delivered == DeliveredValue::TaxableWhenComplete && not_deliverable.is_zero() &&
        figures.fulfilment.to_deliver.is_zero())
        figures.fulfilment.delivered_value = figures.taxable;
    return figures;
}
