// The figures of an order, to a supplier or from a customer: the VAT summary of its rows with the charges on one
// line, its totals, and what of it is delivered and still to deliver.
//
// The order windows, the order prints and the lists take them from here, from plain values of their rows; nothing is
// read or shown. A failure is a message to show, and the figures it would have given are not given.
#pragma once

#include "records/rules/document_totals.h"

#include <span>

/// A row of an order as its figures need it. A row with a blank VAT code (a text row) stays outside them.
struct OrderTotalsRow {
    VatCode code;
    Percent rate;
    AmountPair gross;          ///< price times quantity
    AmountPair net;            ///< less the row's discount, with its increase
    AmountPair net_unit_price; ///< after the global discount, for one unit
    Quantity ordered;
    Quantity delivered;
    Quantity not_deliverable;
    AmountPair unit_cost; ///< the reference cost of one unit; zero where the order keeps none
};

/// What of an order is delivered (received, for an order to a supplier) and still to deliver, by quantity and by
/// value at the rows' net unit prices.
struct FulfilmentTotals {
    Quantity delivered;
    AmountPair delivered_value;
    Quantity to_deliver;
    AmountPair to_deliver_value;

    friend bool operator==(const FulfilmentTotals&, const FulfilmentTotals&) = default;
};

struct OrderFigures {
    VatSummary summary;
    FulfilmentTotals fulfilment;
    AmountPair taxable; ///< of the lines, with the charges
    AmountPair vat;
    AmountPair total; ///< taxable and VAT
};

/// A row's total, its net unit price times its quantity; msg::amount_overflow when it does not fit an amount.
ErrorOr<AmountPair> order_row_total(const CompanyRules& rules, const AmountPair& unit_price, const Quantity& quantity);

/// What an order with nothing left to deliver and nothing written off counts as delivered: its whole taxable, global
/// discount and charges included (an order to a supplier), or like any other its rows at their net unit prices (a
/// customer's order).
enum class DeliveredValue { TaxableWhenComplete, AtNetPrices };

/// The rows by VAT code, in the order the codes first appear, each line less the global discount, one of them with
/// the charges, and the VAT of each; what is delivered and to deliver; the rows' reference cost (`summary.cost`, each
/// row's unit cost times its ordered quantity). A row delivers at most its ordered quantity less what will not be
/// delivered. Fails with more_than_eight_vat_codes (an order holds at most eight), msg::charges_on_no_vat_line and
/// msg::amount_overflow.
ErrorOr<OrderFigures> compute_order_vat_summary(const CompanyRules& rules, const VatSummarySettings& settings,
                                                std::span<const OrderTotalsRow> rows,
                                                const DiscountText& global_discount, const AmountPair& charges,
                                                DeliveredValue delivered = DeliveredValue::TaxableWhenComplete);
